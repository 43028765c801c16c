# Thin wrapper around CMake.
BUILD ?= build
ASAN_BUILD ?= build-asan
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME ?= 60   # seconds for each fuzz target
FUZZ_RUNS ?=      # a fixed number of runs for each instead, from a fixed seed (CI)
FUZZ_TARGETS = termcap file_read keys
FUZZ_LIMIT = $(if $(strip $(FUZZ_RUNS)),-runs=$(strip $(FUZZ_RUNS)) -seed=1,-max_total_time=$(strip $(FUZZ_TIME)))
SOAK_KEYS ?= 1000000
SOAK_SEED ?= 1
DURABILITY_TRIALS ?= 40

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

.PHONY: all editor run check check-asan bench fuzz soak durability install uninstall man clean tables package-test

# The editor and its manual page (and the tests, once make check has
# turned them on in this build directory).
all:
	@sh tools/need.sh editor
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

# The editor alone: needs neither GoogleTest nor tmux.
editor:
	@sh tools/need.sh editor
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target qe

run: editor
	$(BUILD)/qe $(ARGS)

check:
	@sh tools/need.sh tests
	$(CONFIGURE) -DQE_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

check-asan:
	@sh tools/need.sh tests
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQE_SANITIZE=ON -DQE_TESTS=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The benchmark programs, into $(BUILD).
bench:
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target bench

# Each target starts from its seeds in fuzz/corpus and keeps what it finds
# in $(FUZZ_BUILD)/corpus; a crash is saved in $(FUZZ_BUILD) and stops the run.
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQE_FUZZ=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	for t in $(FUZZ_TARGETS); do \
	    mkdir -p $(FUZZ_BUILD)/corpus/$$t && \
	    ./$(FUZZ_BUILD)/$${t}_fuzz $(FUZZ_LIMIT) -artifact_prefix=$(FUZZ_BUILD)/$$t- \
	        $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

# A million random keys under the sanitizers; not part of check.
soak:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQE_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target qe_soak
	./$(ASAN_BUILD)/qe_soak $(SOAK_KEYS) $(SOAK_SEED)

# SIGKILL at random moments of saves of a large file, plainly and through a
# link (the file always wholly old or new), and while keys are typed (the
# journal gives back all but the last moments); needs tmux. Not part of check.
DURABILITY_TRIALS ?= 20
DURABILITY_MB ?= 100
durability: all
	for s in durability/*.sh; do ./$$s $(BUILD)/qe $(DURABILITY_TRIALS) $(DURABILITY_MB) || exit 1; done
	python3 tools/durability.py --qe $(BUILD)/qe --trials $(DURABILITY_TRIALS)

# Writes the Unicode tables again from iconv and /usr/share/unicode
# (Debian's unicode-data).
tables:
	$(CONFIGURE)
	cmake --build $(BUILD) --target make_unicode_tables -j $(JOBS)
	./$(BUILD)/make_unicode_tables src/japanese/unicode_tables.cpp

# The Debian package: builds it, installs it, runs it and purges it again
# (as root, on a machine where that is safe).
package-test:
	sh tools/package_test.sh

# DESTDIR stages the files under another root, as packagers expect.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	rm -f "$(DESTDIR)$(PREFIX)/bin/qe" "$(DESTDIR)$(PREFIX)/share/man/man1/qe.1"

# Writes the key tables of doc/qe.1 anew from the key maps.
man: all
	./$(BUILD)/qe_manpage doc/qe.1 doc/qe.1

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
