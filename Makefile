# The two set-up commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run bench tsan clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

run: build
	@scripts/run-ide $(BUILD)

# Kavro beside Lua 5.4 and Python 3 on the same programs; not part of the tests.
bench: build
	@bench/run-peers $(BUILD)/bin/kavro-run
	@$(BUILD)/bin/machine_bench

# The threaded tests (machine, terminal) under ThreadSanitizer; the first report fails the run.
TSAN_BUILD ?= build-tsan
TSAN_TESTS ?= vm_tests terminal_tests sysfuncs_tests
tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVRO_SANITIZE=thread \
		-DKAVRO_GUI=OFF -DKAVRO_BENCH=OFF > /dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	@for t in $(TSAN_TESTS); do \
		TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(TSAN_BUILD)/bin/$$t --gtest_brief=1 || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(TSAN_BUILD)
