# Front door: `make play` plays, `make test` runs the whole suite (dev and asan presets);
# `make web` builds the browser site into build/web/site, `make play-web` serves it locally.
PRESETS ?= dev asan
JOBS ?= $(shell nproc)
STAMP := build/.deps-installed

.PHONY: all deps build play test format clean web play-web board $(addprefix test-,$(PRESETS))

all: build

$(STAMP): tools/deb-packages.txt tools/install-deps.sh tests/web/package-lock.json
	@tools/install-deps.sh
	@mkdir -p build && touch $@

deps: $(STAMP)

build/%/CMakeCache.txt: $(STAMP) CMakePresets.json
	cmake --preset $*

build: build/dev/CMakeCache.txt
	cmake --build --preset dev -j $(JOBS)

play: build
	./build/dev/tidelark $(ARGS)

# The board server at http://127.0.0.1:8090/, on SQLite in board.db here unless BOARD_DB says
# otherwise (BOARD_DB=postgresql://user@host/board); BOARD_ARGS for more (--site build/web/site).
BOARD_DB ?= sqlite:board.db
BOARD_ARGS ?=
board: build/dev/CMakeCache.txt
	cmake --build --preset dev -j $(JOBS) --target tidelark-board tidelark-replay
	./build/dev/tidelark-board --db $(BOARD_DB) $(BOARD_ARGS)

# The browser build: assets from the native build (its tools run natively), code from em++.
# emscripten's linker needs Debian's node modules (acorn) whatever node runs it.
PORT ?= 8080
WEB_DIR := build/web
export NODE_PATH := /usr/share/nodejs
web: build/dev/CMakeCache.txt
	cmake --build --preset dev -j $(JOBS) --target tl_assets
	test -f $(WEB_DIR)/CMakeCache.txt || emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DTIDELARK_SDL=OFF -DTIDELARK_JNI=OFF -DTIDELARK_BUILD_TESTS=OFF -DTIDELARK_BUILD_BENCH=OFF \
	  -DTIDELARK_WEB_ASSETS=$(CURDIR)/build/dev/assets
	cmake --build $(WEB_DIR) -j $(JOBS)

play-web: web
	node src/web/serve.js $(WEB_DIR)/site $(PORT)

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
