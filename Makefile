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

.PHONY: all run check check-asan fuzz soak durability install uninstall man clean tables

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: all
	./$(BUILD)/qe $(ARGS)

check: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

check-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQE_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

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

# Kills the editor while keys are typed and checks what its journal gives
# back; needs tmux. Not part of check.
durability: all
	python3 tools/durability.py --qe $(BUILD)/qe --trials $(DURABILITY_TRIALS)

# Writes the Unicode tables again from iconv and /usr/share/unicode
# (Debian's unicode-data).
tables:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) --target make_unicode_tables -j $(JOBS)
	./$(BUILD)/make_unicode_tables src/japanese/unicode_tables.cpp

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
