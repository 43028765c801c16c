// An editor and a private directory of real files, driven by keys.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/editor.h"
#include "support/editor_fixture.h"
#include "support/temp_dir.h"

namespace qe::test {

inline constexpr const char* FIND_FILE = "\x18\x06";   // C-x C-f
inline constexpr const char* SAVE = "\x18\x13";        // C-x C-s
inline constexpr const char* WRITE_FILE = "\x18\x17";  // C-x C-w
inline constexpr const char* INSERT_FILE = "\x18i";    // C-x i
inline constexpr const char* C_U = "\x15";

class FileTest : public testing::Test {
protected:
    EditorFixture f;
    Editor& ed = f.ed();
    TempDir d;

    // find-file of path, after the keys `before` (an argument).
    void find(const std::string& path, const std::string& before = "") { f.type(before + FIND_FILE + path + "\r"); }
    std::string mode_line() { return f.row(22); }
    int buffer_count() {
        int n = 0;
        for (Buffer* bp = ed.buffers; bp; bp = bp->next) ++n;
        return n;
    }
};

}  // namespace qe::test
