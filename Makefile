# Korvessa — the two commands a newcomer needs are `make play` and `make test`.
# Every target first makes sure the Debian packages it needs are installed.

BUILD      ?= build
SAN_BUILD  ?= build-asan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Packages needed to build and play the game.
DEPS := cmake ninja-build g++ pkg-config \
        libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libpugixml-dev zlib1g-dev libzstd-dev \
        libgtest-dev libgmock-dev libbenchmark-dev
# The native PNG decoder (SDL_image's own use of libpng prints on stderr).
DEPS += libpng-dev
# Extra packages used only to regenerate the data files (`make assets`).
ASSET_DEPS := python3 python3-pil python3-numpy lame espeak-ng sox
# Extra packages the tests use: the sanitizer and fuzz builds (clang), the layout check
# (clang-format), the static check (clang-tidy), the real-window test (Xvfb
# and X tools), the map render test (Tiled's tmxrasterizer), trace checks (jq), and the data
# generators, whose output the reproducibility tests compare with the committed files.
TEST_DEPS := clang libclang-rt-14-dev clang-format clang-tidy xvfb xauth xdotool x11-utils tiled imagemagick python3 jq \
        openbox libxfixes3 \
        $(ASSET_DEPS)
# The hostile-input test's memory guard (max RSS).
TEST_DEPS += time

# The browser build (`make web`): emscripten, and the tools that unpack Debian's source packages
# of the libraries; `make test-web` adds Chromium. npm is installed only where no npm is found
# (a machine whose nodejs comes with its own npm keeps it).
WEB_BUILD  ?= build-web
WEB_JOBS   ?= 6
WEB_PORT   ?= 8000
WEB_DEPS   := emscripten cmake ninja-build dpkg-dev nodejs
WEB_TEST_DEPS := chromium
# Debian's emscripten keeps its JS tools where its nodejs does not look by itself.
WEB_ENV    := NODE_PATH=/usr/share/nodejs

# Installs the Debian packages of a list that are missing (through sudo when not root).
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
endef

.PHONY: all deps asset-deps test-deps bench-deps configure build play test test-asan bench assets soak install fuzz clean package \
        format web-deps web web-serve web-zip test-web

all: build

deps:
	$(call install_missing,$(DEPS))

asset-deps:
	$(call install_missing,$(ASSET_DEPS))

test-deps: deps
	$(call install_missing,$(TEST_DEPS))

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The game alone (with its data): the tests and benchmarks are built by `make test` and `make bench`.
play: configure
	cmake --build $(BUILD) --target korvessa -j $(JOBS)
	$(BUILD)/korvessa

test: test-deps build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 900

$(SAN_BUILD)/build.ninja: | test-deps
	CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVESSA_SANITIZE=ON

# Any sanitizer report fails the run: ASan and UBSan abort at the first one, LeakSanitizer fails
# the process at exit. Leaks whose whole stack lies in system libraries are suppressed.
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1 \
           UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1 \
           LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

test-asan: test-deps $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)
	$(SAN_ENV) ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS) --timeout 1800

# Packages only the benchmarks use: SFML 2.5, which the window's sprites are measured against,
# and Xvfb for the benchmarks in a window.
BENCH_DEPS := libsfml-dev xvfb

bench-deps: deps
	$(call install_missing,$(BENCH_DEPS))

bench: bench-deps configure
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b" || true; done

# A million updates (about 4.6 hours of play) of the release build under the seeded random player,
# every level in turn, with the referee checking the world after every update; prints what it did
# and the memory it used. Fails on a referee fault (its replay script goes to soak-replay.txt), on
# a level or drawbridge never played, or if memory grows over 2 MB after warm-up. First, a fifth
# as many updates on the moat fixture, whose crank can be shot from where its bridge lands: the
# shipped levels never let the archer stand there when a bridge comes down.
SOAK_FRAMES ?= 1000000
SOAK_SEED   ?= 1
soak: build
	$(BUILD)/korvessa_soak --map tests/fixtures/play/moat.tmx --frames $$(($(SOAK_FRAMES) / 5)) \
	    --seed $(SOAK_SEED) --every-level --replay soak-replay.txt
	$(BUILD)/korvessa_soak --frames $(SOAK_FRAMES) --seed $(SOAK_SEED) --max-growth-mb 2 \
	    --every-level --replay soak-replay.txt

# The map generator has the built game check every map it writes.
assets: asset-deps build
	KORVESSA=$(CURDIR)/$(BUILD)/korvessa /usr/bin/python3 tools/make_assets.py

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the same install, under /usr: $(BUILD)/korvessa_<version>_<arch>.deb.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(WEB_BUILD)

web-deps:
	$(call install_missing,$(WEB_DEPS))
	@command -v npm >/dev/null || { echo "Installing: npm"; $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq npm; }

# The page and its files in $(WEB_BUILD)/: korvessa.html, .js, .wasm and .data. The libraries are
# built once per version (web/build-deps.sh) and kept in ~/.cache/korvessa-web.
web: web-deps
	@deps=$$(JOBS=$(WEB_JOBS) bash web/build-deps.sh $(WEB_BUILD)) && \
	export $(WEB_ENV) && \
	if [ "$$(cat $(WEB_BUILD)/game/.deps 2>/dev/null)" != "$$deps" ]; then \
	  rm -rf $(WEB_BUILD)/game && \
	  emcmake cmake -S . -B $(WEB_BUILD)/game -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DKORVESSA_TESTS=OFF -DKORVESSA_BENCH=OFF -DCMAKE_CXX_FLAGS=-fexceptions \
	    -DCMAKE_FIND_ROOT_PATH=$$deps/prefix -DCMAKE_PREFIX_PATH=$$deps/prefix \
	    -DKORVESSA_WEB_OUT=$(CURDIR)/$(WEB_BUILD) >/dev/null && \
	  echo "$$deps" > $(WEB_BUILD)/game/.deps; \
	fi && \
	cmake --build $(WEB_BUILD)/game -j $(WEB_JOBS)
	@ls -l $(WEB_BUILD)/korvessa.html $(WEB_BUILD)/korvessa.js $(WEB_BUILD)/korvessa.wasm \
	  $(WEB_BUILD)/korvessa.data

web-serve: web
	node web/serve.js $(WEB_BUILD) $(WEB_PORT)

# One zip for a static host or a game portal: the page as index.html, with its files and a note
# (web/HOSTING.txt) on which of them the host should serve compressed.
web-zip: web
	@rm -rf $(WEB_BUILD)/zip $(WEB_BUILD)/korvessa-web.zip && mkdir -p $(WEB_BUILD)/zip/assets/sounds && \
	cp $(WEB_BUILD)/korvessa.html $(WEB_BUILD)/zip/index.html && \
	cp $(WEB_BUILD)/korvessa.js $(WEB_BUILD)/korvessa.wasm $(WEB_BUILD)/korvessa.data web/HOSTING.txt $(WEB_BUILD)/zip/ && \
	cp $(WEB_BUILD)/assets/sounds/menu.mp3 $(WEB_BUILD)/assets/sounds/music.mp3 $(WEB_BUILD)/zip/assets/sounds/ && \
	cd $(WEB_BUILD)/zip && cmake -E tar cf ../korvessa-web.zip --format=zip \
	  index.html korvessa.js korvessa.wasm korvessa.data assets HOSTING.txt && cd .. && rm -rf zip && \
	ls -l $(CURDIR)/$(WEB_BUILD)/korvessa-web.zip && cat $(CURDIR)/web/HOSTING.txt

# The page played in headless Chromium through playwright-core (pinned in web/test's lock file),
# held to the native game's headless pictures.
test-web: web build
	$(call install_missing,$(WEB_TEST_DEPS))
	@mkdir -p $(WEB_BUILD)/npm && \
	if ! cmp -s web/test/package-lock.json $(WEB_BUILD)/npm/package-lock.json || \
	   [ ! -d $(WEB_BUILD)/npm/node_modules/playwright-core ]; then \
	  cp web/test/package.json web/test/package-lock.json $(WEB_BUILD)/npm/ && \
	  (cd $(WEB_BUILD)/npm && npm ci --no-audit --no-fund --loglevel=error); \
	fi
	NODE_PATH=$(CURDIR)/$(WEB_BUILD)/npm/node_modules \
	  node web/test/test-web.js $(WEB_BUILD) $(BUILD)/korvessa $(WEB_BUILD)/test-out

# Lays out every C++ file as .clang-format says (the test suite fails on any file it would change).
format: test-deps
	find src tests tools bench fuzz \( -name '*.cpp' -o -name '*.h' \) -not -path '*/fixtures/*' \
	    -print0 | xargs -0 clang-format -i

fuzz: test-deps
	bash fuzz/run_fuzz.sh $(FUZZ_SECONDS)
