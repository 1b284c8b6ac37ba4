# The two set-up commands:  make example   and   make test
BUILD     ?= build
ASAN_BUILD ?= build-sanitize
RELEASE_BUILD ?= build-release
PROFILE_BUILD ?= build-profile
FUZZ_BUILD ?= build-fuzz
SECONDS   ?= 30
FUZZ_JOBS ?= 1
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory

.PHONY: example test sanitize release bench profile fuzz deps build clean

deps:
	@bash tools/ensure-packages.sh

# $(BUILD) is configured the same way by every command that uses it, tests or not, so that
# none of them compiles again what another one built. The project's own commands treat
# warnings as errors; an ordinary cmake build does not.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSAOTABLES_WERROR=ON

build: deps
	@$(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The program alone, then the example month.
example:
	@bash tools/ensure-packages.sh build
	@$(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target saotables
	@bash examples/run-example.sh $(BUILD)/saotables

test: deps
	@$(CONFIGURE) -DSAOTABLES_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The build users install (-O3), configured alike by release and bench.
RELEASE_CONFIGURE = cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DSAOTABLES_WERROR=ON \
  -DSAOTABLES_TESTS=ON
# What the benchmarks run.
BENCH_TARGETS = saotables sao_generator archive_overview_bench

release: deps
	@$(RELEASE_CONFIGURE) >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)
	@cd $(RELEASE_BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSAOTABLES_SANITIZE=ON -DSAOTABLES_WERROR=ON \
	  -DSAOTABLES_TESTS=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# The figures are those of the Release build, the one users install.
bench: deps
	@$(RELEASE_CONFIGURE) >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target $(BENCH_TARGETS)
	@bash bench/run-bench.sh $(RELEASE_BUILD)

# The Release build with debug information, for perf and callgrind: the same code as the one
# measured by make bench, with its lines known. Builds $(PROFILE_BUILD)/saotables and the
# generator; it runs nothing.
profile: deps
	@cmake -S . -B $(PROFILE_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g \
	  -DSAOTABLES_WERROR=ON >/dev/null
	@cmake --build $(PROFILE_BUILD) -j $(JOBS) --target $(BENCH_TARGETS)

# Each fuzz target for SECONDS seconds (FUZZ_JOBS processes at once), built with clang; then
# the program itself on every whole-run input found (exit status, peak memory, time).
fuzz:
	@bash tools/ensure-packages.sh fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSAOTABLES_FUZZ=ON -DSAOTABLES_TESTS=OFF -DSAOTABLES_WERROR=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@bash fuzz/run-fuzz.sh $(FUZZ_BUILD) $(SECONDS) $(FUZZ_JOBS)
	@$(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target saotables >/dev/null
	@bash fuzz/replay-runs.sh $(BUILD)/saotables

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(PROFILE_BUILD) $(FUZZ_BUILD)
