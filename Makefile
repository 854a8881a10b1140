# Two entry points: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
TEST_BUILD := build/test
RUN_BUILD := build/release
BENCH_BUILD := build/bench

.PHONY: deps test run bench clean

deps:
	@scripts/install-deps.sh

test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANT_SANITIZE=ON -DKORVANT_TESTS=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	scripts/run-tests.sh $(TEST_BUILD)

run: deps
	cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANT_TESTS=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS)
	scripts/run-client.sh $(RUN_BUILD)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANT_TESTS=OFF -DKORVANT_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	scripts/run-bench.sh $(BENCH_BUILD)

clean:
	rm -rf build
