# The two set-up commands: `make play` starts the game in a window, `make test` runs every test.
.PHONY: play test build bench format deps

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

bench: build
	./build/release/bench/plimmets_bench

format:
	find engine qvlibrary game tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i
