// A table row for the search tests: keys typed on a fresh buffer and what
// should come of them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "commands/command_test_util.h"

namespace qe::test {

struct TypedCase {
    std::string text;
    int line, offset;  // the dot before the keys
    std::string keys;
    std::string expected;  // the text afterwards
    std::string message;   // the echo line afterwards; empty: not checked
    int bells = 0;
};

inline void run_typed_case(const TypedCase& c) {
    EditorFixture f;
    f.set_text(c.text);
    set_dot(f.ed(), c.line, c.offset);
    f.type(c.keys);
    SCOPED_TRACE(c.keys + " on " + c.text);
    EXPECT_EQ(f.text(), c.expected);
    if (!c.message.empty()) {
        EXPECT_EQ(f.echo_line(), c.message);
    }
    EXPECT_EQ(f.bells(), c.bells);
}

}  // namespace qe::test
