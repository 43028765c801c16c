# Thin wrapper around CMake.
BUILD ?= build
ASAN_BUILD ?= build-asan
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: all run check check-asan install uninstall man clean tables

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
	rm -rf $(BUILD) $(ASAN_BUILD)
