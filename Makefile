# The two commands a newcomer needs, over the CMake presets:
#   make run   builds zop alone and starts it on the sample issue in issue/
#   make test  installs what the tests need where it is missing (the lists
#              build and test of tests/install_test_tools.sh), builds
#              everything and runs every test
#   make web   builds the browser edition into build/web (Emscripten);
#              serve that folder, e.g. python3 -m http.server -d build/web
#   make bench builds a release build with the benchmarks and runs them
#              against less (BENCH_ARGS=--quick for a short smoke run)
.PHONY: run test test-tools test-sanitize build clean bench bench-web web

JOBS ?= $(shell nproc)

build:
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	build/release/zop issue

test-tools:
	bash tests/install_test_tools.sh build test

test: test-tools
	cmake --preset test
	cmake --build --preset test -j $(JOBS)
	ctest --preset test -j $(JOBS)

test-sanitize: test-tools
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# make web builds the browser edition into build/web (cmake/make_web.sh).
web:
	JOBS=$(JOBS) bash cmake/make_web.sh build/web-cmake build/web

BENCH_ARGS ?=

bench:
	bash tests/install_test_tools.sh build bench
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOP_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build build/bench -j $(JOBS)
	build/bench/bench/zop_pty_bench $(BENCH_ARGS) build/bench/zop

# make bench-web runs the page's bench: this page, the pages of earlier
# commits (EARLIER: 67e98c6, the page before the screen's text layer, which
# the goals name, and db45480, the first with it) and a bare canvas page
# side by side in headless Chromium, ROUNDS rounds (bench/web_page_bench.sh).
EARLIER ?= 67e98c6 db45480
ROUNDS ?= 5
bench-web: test-tools
	JOBS=$(JOBS) bash bench/web_page_bench.sh . build/page-bench $(ROUNDS) $(EARLIER)

# make deb builds the hardened Debian package into build/deb, with the flags
# of dpkg-buildflags (cmake/make_deb.sh).
.PHONY: deb
deb:
	JOBS=$(JOBS) bash cmake/make_deb.sh build/deb

clean:
	rm -rf build
