# The two commands a newcomer needs, over the CMake presets:
#   make run   builds zop and starts it on the sample issue in issue/
#   make test  builds everything and runs every test
.PHONY: run test test-sanitize build clean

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

clean:
	rm -rf build
