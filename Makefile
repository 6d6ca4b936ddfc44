# The two commands a newcomer needs, over the CMake presets:
#   make run   builds zop and starts it on the sample issue in issue/
#   make test  builds everything and runs every test
#   make bench builds a release build with the benchmarks and runs them
#              against less (BENCH_ARGS=--quick for a short smoke run)
.PHONY: run test test-sanitize build clean bench

JOBS ?= $(shell nproc)

build:
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	cd issue && ../build/release/zop

test: build
	ctest --preset release -j $(JOBS)

test-sanitize:
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

BENCH_ARGS ?=

bench:
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOP_BENCH=ON -DZOP_TESTS=OFF
	cmake --build build/bench -j $(JOBS)
	build/bench/bench/zop_pty_bench $(BENCH_ARGS) build/bench/zop

clean:
	rm -rf build
