# The two commands a newcomer needs: `make run` and `make test`.
# Everything else here is a convenience for developers.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
APP  := build/default/vornesk

.PHONY: run test test-asan build build-asan bench soak bootstrap format clean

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

# The long random walk over the window (the short one runs with every test).
SOAK_ACTIONS ?= 100000
SOAK_SEED ?= 20261215
soak: build
	QT_QPA_PLATFORM=offscreen VORNESK_SOAK_ACTIONS=$(SOAK_ACTIONS) VORNESK_SOAK_SEED=$(SOAK_SEED) \
	  build/default/tests/tst_Soak

bootstrap:
	@bash scripts/bootstrap

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
