# The two commands of the README:
#   make run    build and start the program on a demo catalogue
#   make test   install what is missing, build, and run every test (Windows build under Wine, host build
#               under the sanitizers, fuzz corpus replay, the layers and the format check); non-zero on
#               any failure; the closing line names the skipped tests. Without 64-bit Wine:
#               REVEREZAVIV_NO_WOW64=1 make test
#   make test T=<regex>   the quick loop: build, then only the tests whose names match (ctest -R) in
#               both builds
# Also: make build, make bench, make fuzz (FUZZ_SECONDS per target, default 60), make dist (installer and
# zip in build/dist), make clean.
.PHONY: all build test run bench fuzz dist deps clean

all: build

deps:
	@./scripts/setup-deps.sh

build: deps
	@./scripts/build.sh

test: deps
	@T='$(T)' ./scripts/test.sh

run: deps
	@./scripts/run.sh

bench: deps
	@./scripts/bench.sh

fuzz: deps
	@./scripts/fuzz.sh

dist: deps
	@./scripts/dist.sh

clean:
	-@./scripts/wine-session.sh stop 2>/dev/null
	rm -rf build
