# The two set-up commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# ON fails every build on a warning, as CI builds (.ci/run).
KAVRO_WERROR ?= OFF
WERROR = -DKAVRO_WERROR=$(KAVRO_WERROR)

.PHONY: all deps configure build test run bench mutate tsan asan fuzz package clean web web-test web-bench

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(WERROR) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

run: build
	@scripts/run-ide $(BUILD)

# Kavro beside Lua 5.4, LuaJIT, Python 3 and C on the same programs, the machine's own loop, and the IDE's
# repaint, output flood and wake-ups while idle; not part of the tests.
bench: build
	@bench/run-peers $(BUILD)/bin/kavro-run
	@bench/native/run-native $(BUILD)/bin/kavro-run
	@bench/stop-latency $(BUILD)/bin/kavro-run
	@$(BUILD)/bin/machine_bench
	@$(BUILD)/bin/task_check_bench
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bin/editor_repaint_bench
	@bench/theme-contrast $(BUILD)
	@$(BUILD)/bin/editor_search_bench
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bin/output_flood_bench
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bin/task_check_ide_bench
	@QT_QPA_PLATFORM=offscreen bench/ide-idle-wakeups $(BUILD)/bin/kavro examples/hello.kvr examples/input.kvr

# Mutation testing of the machine: each mutation of scripts/mutations.txt in turn, in a copy of the
# tree built in MUTATE_DIR (build-mutate/), against the fast tests; prints the mutations that
# survive. Not part of the tests.
mutate: deps
	@scripts/mutate

# The threaded tests (machine, terminal, program document) under ThreadSanitizer; the first report
# fails the run. Qt is not instrumented: reports from inside it are suppressed (scripts/tsan.supp).
TSAN_BUILD ?= build-tsan
TSAN_TESTS ?= vm_tests document_tests task_tests sysfuncs_tests compiler_tests
TSAN_GUI_TESTS ?= RunTest ViewsTest FaultsTest TaskTest
tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja $(WERROR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVRO_SANITIZE=thread \
		-DKAVRO_GUI=ON -DKAVRO_BENCH=OFF > /dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS) $(TSAN_GUI_TESTS)
	@for t in $(TSAN_TESTS) $(TSAN_GUI_TESTS); do \
		echo "$$t under ThreadSanitizer"; \
		QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 \
			suppressions=$(CURDIR)/scripts/tsan.supp" $(TSAN_BUILD)/bin/$$t > $(TSAN_BUILD)/$$t.log 2>&1 \
			|| { tail -60 $(TSAN_BUILD)/$$t.log; exit 1; }; \
	done

# The whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer; the first report
# fails the run.
ASAN_BUILD ?= build-asan
# The monkey's sequence under the sanitizers (make test runs a short one).
MONKEY_STEPS ?= 3000
asan: deps
	@scripts/install-deps scripts/packages-hardening.txt
	@cmake -S . -B $(ASAN_BUILD) -G Ninja $(WERROR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DKAVRO_SANITIZE=address,undefined -DKAVRO_BENCH=OFF > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS="abort_on_error=1:detect_leaks=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
		LSAN_OPTIONS="suppressions=$(CURDIR)/scripts/lsan.supp" KAVRO_MONKEY_STEPS=$(MONKEY_STEPS) \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# libFuzzer on each target for FUZZ_SECONDS, from the test programs and the examples; what it finds
# lands in fuzz-out/ (make a regression case of it in tests/fuzz/regressions/<target>/).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= scanner compiler compiler_tokens run line_buffer edit_model debug_info help_file \
	source_file package
fuzz: deps
	@scripts/install-deps scripts/packages-hardening.txt
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja $(WERROR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DKAVRO_FUZZ=ON -DKAVRO_GUI=OFF -DKAVRO_BENCH=OFF -DKAVRO_SANITIZE=address,undefined > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p fuzz-out/corpus/$$t; \
		echo "fuzz_$$t for $(FUZZ_SECONDS) s"; \
		$(FUZZ_BUILD)/bin/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=30 -rss_limit_mb=4096 \
			-print_final_stats=1 -artifact_prefix=fuzz-out/$$t- fuzz-out/corpus/$$t \
			$$(case $$t in help_file) echo help;; package) echo tests/fuzz/seeds/package courses/start;; \
				*) echo tests/programs examples;; esac) \
			$$(if [ $$t = edit_model ]; then echo tests/fuzz/seeds/edit_model; fi) \
			2> fuzz-out/$$t.log || { tail -40 fuzz-out/$$t.log; exit 1; }; \
		grep -E '^(Done|stat::number_of_executed_units)' fuzz-out/$$t.log; \
	done

# The Debian package, from a release build with Debian's hardening flags; lintian checks it, and
# packaging/check-package unpacks it and finds every file where the desktop expects it.
PACKAGE_BUILD ?= build-package
package: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
package: deps web
	@scripts/install-deps scripts/packages-hardening.txt
	@cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRO_TESTS=OFF \
		-DKAVRO_WEB_SITE=$(CURDIR)/$(WEB_SITE) \
		-DKAVRO_BENCH=OFF -DCMAKE_STRIP=$(CURDIR)/packaging/strip \
		-DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" > /dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	@rm -f $(PACKAGE_BUILD)/*.deb
	@cd $(PACKAGE_BUILD) && cpack -G DEB > cpack.log || { cat cpack.log; exit 1; }
	@packaging/check-package $(PACKAGE_BUILD)/kavro_*.deb

# The browser edition: the Qt-free layers compiled with Debian's Emscripten, the page bundled with
# its npm packages (web/package-lock.json), all in one folder, $(WEB_BUILD)/site, that any static
# file server serves. kavro-syntax-gen (the colouring) and kavro-run (the tests' yardstick) come
# from the native build.
WEB_BUILD ?= build-web
WEB_SITE = $(WEB_BUILD)/site
# Emscripten's optimizer runs on the system's node and needs Debian's modules.
WEB_ENV = NODE_PATH=/usr/share/nodejs
web: configure
	@scripts/install-deps scripts/packages-web.txt
	@cmake --build $(BUILD) -j $(JOBS) --target kavro_syntax_files kavro-run
	@$(WEB_ENV) web/build-libraries $(WEB_BUILD)/libraries
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD)/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release $(WERROR) \
		-DKAVRO_WEB_LIBRARIES=$(CURDIR)/$(WEB_BUILD)/libraries/prefix > /dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD)/wasm -j $(JOBS)
	@cd web && npm ci --no-audit --no-fund --update-notifier=false --ignore-scripts --loglevel=error
	@node web/make-site.mjs $(WEB_SITE) $(WEB_BUILD)/wasm/bin/kavro.js $(BUILD)/syntax/kavro-codemirror.js \
		$(WEB_BUILD)/libraries/src
	@echo "The site: $(WEB_SITE)/index.html"

# The page in Debian's Chromium, headless, driven by playwright-core: every program of
# tests/programs against kavro-run, the debugger, input, stops, files, storage and a task's check;
# then in Firefox ESR, driven by puppeteer-core: the programs again, a stop and a reload.
web-test: web
	@cmake --build $(BUILD) -j $(JOBS) --target token_classes
	@cd web && KAVRO_SITE=$(CURDIR)/$(WEB_SITE) KAVRO_RUN=$(CURDIR)/$(BUILD)/bin/kavro-run \
		KAVRO_SYNTAX=$(CURDIR)/$(BUILD)/syntax/kavro-codemirror.js \
		KAVRO_TOKEN_CLASSES=$(CURDIR)/$(BUILD)/bin/token_classes \
		node --test --test-concurrency=1 tests/

# The page's benchmarks beside the native runner's (not part of the tests).
web-bench: web
	@cd web && KAVRO_SITE=$(CURDIR)/$(WEB_SITE) KAVRO_RUN=$(CURDIR)/$(BUILD)/bin/kavro-run \
		node ../bench/web/web-bench.mjs

clean:
	rm -rf $(BUILD) $(TSAN_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD) $(WEB_BUILD) build-mutate fuzz-out
