# make run  — install what is missing, build into build/, start the program
# make test — the same set-up, then every test through ctest
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test test-sanitize test-package package bench clean

all: build

setup:
	@scripts/install-deps.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The core's tests once more under AddressSanitizer and UBSan.
test-sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DTSC_SANITIZE=ON -DTSC_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=Debug
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# A Debian package in build/: tsccalc_<version>_amd64.deb.
package: build
	@cd $(BUILD) && cpack -G DEB

# The package installed on this machine (root only): both programs run from it.
test-package: package
	@scripts/test-package.sh $(BUILD)

bench: build
	@$(BUILD)/bench/tsc_bench

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
