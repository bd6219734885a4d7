# The two set-up commands: `make play` starts the game in a window, `make test` runs every test.
# `make fuzz` fuzzes every target for FUZZ_SECONDS seconds each, FUZZ_JOBS (4) at a time (corpus
# and crashes kept in build/asan/fuzz-corpus/); `make review` draws the review boards into build/asan/review/.
# `make monkey` plays the seeded monkey over many seeds (SEEDS=200 FIRST=1 FRAMES=10000 JOBS=5;
# FAULT=mixed, or another fault of fake_services, puts every online service at a faulty server).
.PHONY: play test build bench format deps fuzz review monkey

FUZZ_SECONDS ?= 300
FUZZ_JOBS ?= 4
SEEDS ?= 200
FIRST ?= 1
FRAMES ?= 10000
JOBS ?= 5
FAULT ?=

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release

play: build
	./build/release/plimmets

test: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

fuzz: deps
	cmake --preset asan
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) cmake --build build/asan --target fuzz

review: deps
	cmake --preset asan
	cmake --build build/asan --target review

monkey: deps
	cmake --preset asan
	cmake --build --preset asan --target plimmets_monkey
	SEEDS=$(SEEDS) FIRST=$(FIRST) FRAMES=$(FRAMES) JOBS=$(JOBS) FAULT=$(FAULT) bash scripts/monkey.sh

bench: build
	./build/release/bench/plimmets_bench

format:
	find engine qvlibrary game tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i
