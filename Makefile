# Front door: `make play` plays, `make test` runs the whole suite (dev and asan presets).
PRESETS ?= dev asan
JOBS ?= $(shell nproc)
STAMP := build/.deps-installed

.PHONY: all deps build play test format clean $(addprefix test-,$(PRESETS))

all: build

$(STAMP): tools/deb-packages.txt tools/install-deps.sh
	@tools/install-deps.sh
	@mkdir -p build && touch $@

deps: $(STAMP)

build/%/CMakeCache.txt: $(STAMP) CMakePresets.json
	cmake --preset $*

build: build/dev/CMakeCache.txt
	cmake --build --preset dev -j $(JOBS)

play: build
	./build/dev/tidelark $(ARGS)

# One test-<preset> target per preset: build, then run every test.
define preset_test
test-$(1): build/$(1)/CMakeCache.txt
	cmake --build --preset $(1) -j $(JOBS)
	ctest --preset $(1) -j $(JOBS)
endef
$(foreach p,$(PRESETS),$(eval $(call preset_test,$(p))))

test: $(addprefix test-,$(PRESETS))

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
