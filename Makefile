# Thin wrapper over CMake: `make`, `make test`, `make demo`, `make bench`,
# `make package` (the framework's Debian package, libdoor-dev, in
# build/packages/) and `make install PREFIX=dir` (the framework alone).
# Each first checks what the machine is missing (./setup.sh).
BUILD ?= build
JOBS ?= $(shell nproc)

# What `make demo` runs, from inside a scratch copy of the example BBS:
# mercador on its example BBS, a local call with the sysop at the keyboard.
DEMO_BBS ?= examples/mercador
DEMO_COMMAND ?= ./make_bbs.sh && ../bin/mercador MERCADOR.CFG

.PHONY: all build configure test demo demo-run sample-demo bench package install clean deps

all: deps build

build: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -G "Unix Makefiles"

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The demo is a local call: the sysop's keyboard and screen are the
# terminal make runs in (or the one DOOR_CONSOLE names). With its input or
# output a file, a pipe or /dev/null there is no one to press a key, so it
# says so before building anything and stops instead of waiting for ever.
define need-terminal
if [ -z "$$DOOR_CONSOLE" ] && { [ ! -t 0 ] || [ ! -t 1 ]; }; then \
  echo "The demo needs a terminal: run make demo in a terminal window, with" >&2; \
  echo "its input and output not redirected (or name one in DOOR_CONSOLE)." >&2; \
  exit 1; \
fi
endef

demo:
	@$(need-terminal)
	@$(MAKE) --no-print-directory all
	@$(MAKE) --no-print-directory demo-run

# The door's own ends are all good ends of the demo: 0, and after a goodbye
# with hang-up 62 (1 for CALLINFO.BBS and USERINFO.DAT). Anything else, the
# error trap's 3 included, is a failure.
demo-run:
	@$(need-terminal)
	@rm -rf $(BUILD)/demo && cp -r $(DEMO_BBS) $(BUILD)/demo
	@cd $(BUILD)/demo && $(DEMO_COMMAND); code=$$?; \
	case $$code in \
	  0|1|62) ;; \
	  *) echo "The door ended with exit code $$code." >&2; exit $$code ;; \
	esac

# The framework's sample door on its own example BBS.
sample-demo:
	@$(need-terminal)
	@$(MAKE) --no-print-directory all
	@$(MAKE) --no-print-directory demo-run DEMO_BBS=examples/bbs \
	  DEMO_COMMAND='../bin/sample-door DOOR.CFG'

bench: all
	bench/run.sh $(BUILD)

package: all
	cd $(BUILD) && cpack -G DEB

PREFIX ?= /usr/local
install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

deps:
	@./setup.sh

clean:
	rm -rf $(BUILD)
