# Fuzz targets (clang's libFuzzer), one call each:
#
#   plimmets_fuzz_target(Json SOURCES JsonFuzz.cpp LIBS engine_core SEEDS json-seeds [RUNS 200000] [MAX_LEN 4096])
#
# NAME is the component the target feeds; the test is "<NAME>.Fuzz" and the executable
# fuzz_<NAME>. SOURCES and SEEDS are relative to this folder; SEEDS is a committed folder of inputs.
#
# The main tree may be built by any compiler, so the targets live in a tree of their own that clang
# builds beside it (<build>/fuzz), with coverage on every library they link. The main tree:
# - runs each target under CTest for RUNS runs from the fixed seed 1, starting from a fresh copy of
#   the committed seeds only (never a corpus kept in the build folder), so CI does not flip;
# - offers `fuzz`, which fuzzes every target for $FUZZ_SECONDS seconds (default 300), $FUZZ_JOBS
#   (default 4) at a time, each on a corpus kept in <build>/fuzz-corpus/<NAME>, crashes beside it.

set(PLIMMETS_FUZZ_RUNNER ${CMAKE_CURRENT_LIST_DIR}/run-fuzz.sh)

if(PLIMMETS_FUZZ_BUILD)
  add_custom_target(fuzzers)
  function(plimmets_fuzz_target name)
    cmake_parse_arguments(F "" "SEEDS;RUNS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
    list(TRANSFORM F_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    add_executable(fuzz_${name} ${F_SOURCES})
    target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers fuzz_${name})
  endfunction()
  return()
endif()

find_program(PLIMMETS_CLANG NAMES clang clang-14)
find_program(PLIMMETS_CLANGXX NAMES clang++ clang++-14)
if(NOT PLIMMETS_CLANG OR NOT PLIMMETS_CLANGXX)
  message(STATUS "clang not found: fuzz targets are not built")
  function(plimmets_fuzz_target)
  endfunction()
  return()
endif()

set(PLIMMETS_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
# The fuzz tree builds beside the main one; keep the machine shared.
# Half the machine: the clang tree builds while the main tree's last targets still do.
cmake_host_system_information(RESULT _fuzz_cores QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR _fuzz_jobs "${_fuzz_cores} / 2")
if(_fuzz_jobs LESS 2)
  set(_fuzz_jobs 2)
endif()
set(PLIMMETS_FUZZ_JOBS ${_fuzz_jobs} CACHE STRING "Parallel jobs of the clang tree that builds the fuzz targets")
include(ExternalProject)
ExternalProject_Add(fuzz_tree
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${PLIMMETS_FUZZ_DIR}
  CMAKE_ARGS -DCMAKE_C_COMPILER=${PLIMMETS_CLANG} -DCMAKE_CXX_COMPILER=${PLIMMETS_CLANGXX}
             -DCMAKE_BUILD_TYPE=Debug -DPLIMMETS_FUZZ_BUILD=ON -DPLIMMETS_TESTS=OFF -DPLIMMETS_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target fuzzers -j ${PLIMMETS_FUZZ_JOBS}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)

# `fuzz` runs every target for $FUZZ_SECONDS seconds, $FUZZ_JOBS (default 4) at a time, from the
# list that the calls below write.
set(PLIMMETS_FUZZ_LIST ${CMAKE_BINARY_DIR}/fuzz-targets.txt)
file(WRITE ${PLIMMETS_FUZZ_LIST} "")
add_custom_target(fuzz
  COMMAND bash ${PLIMMETS_FUZZ_RUNNER} all ${PLIMMETS_FUZZ_LIST} ${CMAKE_BINARY_DIR}/fuzz-corpus
  COMMENT "Fuzzing every target for \$FUZZ_SECONDS seconds each, \$FUZZ_JOBS at a time"
  DEPENDS fuzz_tree
  USES_TERMINAL
  VERBATIM)

function(plimmets_fuzz_target name)
  cmake_parse_arguments(F "" "SEEDS;RUNS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 100000)
  endif()
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 4096)
  endif()
  set(fuzzer ${PLIMMETS_FUZZ_DIR}/tests/fuzz/fuzz_${name})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/${F_SEEDS})
  add_test(NAME ${name}.Fuzz COMMAND bash ${PLIMMETS_FUZZ_RUNNER} ci ${fuzzer} ${seeds} ${F_RUNS} ${F_MAX_LEN})
  set_tests_properties(${name}.Fuzz PROPERTIES TIMEOUT 600)
  file(APPEND ${PLIMMETS_FUZZ_LIST} "${name} ${fuzzer} ${seeds} ${F_MAX_LEN}\n")
endfunction()
