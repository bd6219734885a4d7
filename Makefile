# The two set-up commands: `make play` starts the game in a window, `make test` runs every test.
.PHONY: play test build bench format deps fuzz-ads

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

# A million inputs for each fuzz target of the ad components (CTest runs them only briefly).
fuzz-ads: deps
	cmake --preset asan
	cmake --build --preset asan --target fuzz_ads_long

bench: build
	./build/release/bench/plimmets_bench

format:
	find engine qvlibrary game tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i
