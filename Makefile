# The two commands a newcomer needs: `make run` and `make test`.
# Everything else here is a convenience for developers.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
APP  := build/default/vornesk

.PHONY: run test test-asan build build-asan bench package soak fuzz bootstrap format clean

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display found (DISPLAY and WAYLAND_DISPLAY are empty)."; \
	  echo "The program is a desktop window. On a machine without a screen start it under a"; \
	  echo "virtual X server:  xvfb-run -a $(APP)   (xvfb-run comes with the xvfb package)."; \
	  exit 1; \
	fi
	$(APP)

test: build
	ctest --preset default -j $(JOBS)

test-asan: build-asan
	ctest --preset asan -j $(JOBS)

build: bootstrap
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

build-asan: bootstrap
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

bench: bootstrap
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	@if [ -f bench/run ]; then bash bench/run build/release; fi

# The Debian package, from the release build, in build/package.
package: bootstrap
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target vornesk vornesk-window program_icon_pictures
	cpack --config build/release/CPackConfig.cmake -B build/package
	@ls build/package/*.deb

# The long random walk over the window (the short one runs with every test).
# SOAK_SEED is any whole number from 0 to 18446744073709551615, the seed a
# failing walk reports; the walk refuses (fails on) one it cannot read, an
# empty one included, rather than walk another.
SOAK_ACTIONS ?= 100000
SOAK_SEED ?= 20261215
soak: build
	QT_QPA_PLATFORM=offscreen VORNESK_SOAK_ACTIONS="$(SOAK_ACTIONS)" VORNESK_SOAK_SEED="$(SOAK_SEED)" \
	  build/default/tests/tst_Soak

# libFuzzer on the project loader for a fixed time, then briefly on the command
# line's argument parsers. Needs clang, which nothing else here does: it stays
# out of scripts/bootstrap. The targets are built by CMake (the `fuzz` preset,
# build/fuzz) from the very core the program links, so they cannot miss a
# source; `make test` builds them too, with any compiler, and runs each once
# over its seeds (fuzz/RunCorpus.cpp). The fuzzers grow their corpora in
# build/fuzz/corpus/ (the seeds in fuzz/corpus/ stay as they are) and leave
# what breaks them in build/fuzz/crash-* and friends; replay one with
# `build/fuzz/fuzz/project_loader_fuzz build/fuzz/crash-…`, or without clang
# with `build/default/fuzz/project_loader_fuzz build/fuzz/crash-…`.
FUZZ_SECONDS ?= 60
FUZZ_ARGS_SECONDS ?= 30
FUZZ_CC ?= clang
FUZZ_CXX ?= clang++
FUZZ := build/fuzz/fuzz/project_loader_fuzz
FUZZ_ARGS := build/fuzz/fuzz/arguments_fuzz
fuzz:
	@command -v $(FUZZ_CXX) >/dev/null && \
	  [ -f "$$($(FUZZ_CXX) -print-file-name=libclang_rt.fuzzer-$$(uname -m).a)" ] || { \
	  echo "make fuzz: needs clang++ with libFuzzer: Debian's clang and libclang-rt-14-dev"; \
	  echo "(sudo apt-get install clang libclang-rt-14-dev)."; \
	  exit 1; }
	cmake --preset fuzz -DCMAKE_C_COMPILER=$(FUZZ_CC) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX)
	cmake --build --preset fuzz -j $(JOBS)
	mkdir -p build/fuzz/corpus/project_loader build/fuzz/corpus/arguments
	cp fuzz/corpus/project_loader/* build/fuzz/corpus/project_loader/
	cp fuzz/corpus/arguments/* build/fuzz/corpus/arguments/
	$(FUZZ) -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 -print_final_stats=1 \
	  -artifact_prefix=build/fuzz/ build/fuzz/corpus/project_loader
	$(FUZZ_ARGS) -max_total_time=$(FUZZ_ARGS_SECONDS) -max_len=512 -timeout=10 -print_final_stats=1 \
	  -artifact_prefix=build/fuzz/arguments- build/fuzz/corpus/arguments

bootstrap:
	@bash scripts/bootstrap

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
