# Thin wrapper over CMake: `make`, `make test`, `make demo`, `make bench`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all configure test demo sample-demo bench clean deps

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -G "Unix Makefiles"

test: deps all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Runs mercador on the example BBS in a scratch copy, so the example itself
# stays clean: a local call, the sysop at the keyboard.
demo: deps all
	@rm -rf $(BUILD)/demo && cp -r examples/mercador $(BUILD)/demo
	cd $(BUILD)/demo && ./make_bbs.sh && ../bin/mercador MERCADOR.CFG

# The framework's sample door on its own example BBS.
sample-demo: deps all
	@rm -rf $(BUILD)/sample-demo && cp -r examples/bbs $(BUILD)/sample-demo
	cd $(BUILD)/sample-demo && ../bin/sample-door DOOR.CFG

bench: all
	bench/run.sh $(BUILD)

deps:
	./setup.sh

clean:
	rm -rf $(BUILD)
