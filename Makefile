# Two entry points: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
TEST_BUILD := build/test
RUN_BUILD := build/release
BENCH_BUILD := build/bench
FUZZ_BUILD := build/fuzz
FUZZ_SECONDS ?= 60
# `make run SERVER=host:port` connects there instead of to the sample server.
SERVER ?=

.PHONY: deps test test-build test-run run bench fuzz clean

deps:
	@scripts/install-deps.sh

test: test-build
	@$(MAKE) --no-print-directory test-run

# The two halves of `make test`, for CI to time apart.
test-build: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANT_SANITIZE=ON -DKORVANT_TESTS=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)

test-run:
	scripts/run-tests.sh $(TEST_BUILD)

run: deps
	cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANT_TESTS=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS)
	SERVER=$(SERVER) scripts/run-client.sh $(RUN_BUILD)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANT_TESTS=OFF -DKORVANT_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	scripts/run-bench.sh $(BENCH_BUILD)

# The libFuzzer targets of tests/fuzz, built with clang and run one after
# another for FUZZ_SECONDS each (FUZZ_TARGETS="image zip" runs only those).
fuzz:
	@scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DKORVANT_SANITIZE=ON -DKORVANT_TESTS=ON -DKORVANT_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf build
