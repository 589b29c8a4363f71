# Thin wrapper over CMake: `make`, `make test`, `make demo`, `make bench`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all configure test demo bench clean deps

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -G "Unix Makefiles"

test: deps all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Runs the sample door on the example BBS in a scratch copy, so the example
# itself stays clean.
demo: deps all
	@rm -rf $(BUILD)/demo && cp -r examples/bbs $(BUILD)/demo
	cd $(BUILD)/demo && ../bin/sample-door DOOR.CFG

bench: all
	bench/run.sh $(BUILD)

deps:
	./setup.sh

clean:
	rm -rf $(BUILD)
