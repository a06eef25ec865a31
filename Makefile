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
# Extra packages used only to regenerate the data files (`make assets`).
ASSET_DEPS := python3 python3-pil python3-numpy lame espeak-ng sox
# Extra packages the tests use: the sanitizer and fuzz builds (clang), the real-window test (Xvfb
# and X tools), the map render test (Tiled's tmxrasterizer), trace checks (jq), and the data
# generators, whose output the reproducibility tests compare with the committed files.
TEST_DEPS := clang libclang-rt-14-dev xvfb xauth xdotool x11-utils tiled imagemagick python3 jq \
        $(ASSET_DEPS)

# Installs the Debian packages of a list that are missing (through sudo when not root).
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
endef

.PHONY: all deps asset-deps test-deps configure build play test test-asan bench assets soak install fuzz clean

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

play: build
	./$(BUILD)/korvessa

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

bench: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b" || true; done

# A million updates (about 4.6 hours of play) of the release build under the seeded random player,
# every level in turn, with the referee checking the world after every update; prints what it did
# and the memory it used. Fails on a referee fault (its replay script goes to soak-replay.txt), on
# a level or drawbridge never played, or if memory grows over 2 MB after warm-up.
SOAK_FRAMES ?= 1000000
SOAK_SEED   ?= 1
soak: build
	./$(BUILD)/korvessa_soak --frames $(SOAK_FRAMES) --seed $(SOAK_SEED) --max-growth-mb 2 \
	    --every-level --replay soak-replay.txt

assets: asset-deps
	/usr/bin/python3 tools/make_assets.py

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(SAN_BUILD)

fuzz: test-deps
	bash fuzz/run_fuzz.sh $(FUZZ_SECONDS)
