# Front door: `make play` plays, `make test` runs the whole suite (dev and asan presets).
PRESETS ?= dev asan
JOBS ?= $(shell nproc)
STAMP := build/.deps-installed

.PHONY: all deps build play test test-dev test-asan format clean

all: build

$(STAMP): tools/deb-packages.txt tools/install-deps.sh
	@tools/install-deps.sh
	@mkdir -p build && touch $@

deps: $(STAMP)

build/%/CMakeCache.txt: $(STAMP) CMakePresets.json
	cmake --preset $* >/dev/null

build: build/dev/CMakeCache.txt
	cmake --build --preset dev -j $(JOBS)

play: build
	./build/dev/tidelark $(ARGS)

test-%: build/%/CMakeCache.txt
	cmake --build --preset $* -j $(JOBS)
	ctest --preset $* -j $(JOBS)

test: $(addprefix test-,$(PRESETS))

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
