// A fresh editor with helpers for the buffer tests: a buffer made from
// lines, and the window list in screen order.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace qe::test {

class BufferTest : public ::testing::Test {
protected:
    EditorFixture f;
    Editor& ed = f.ed();

    Buffer* make(const char* name, std::initializer_list<const char*> lines) {
        Buffer* bp = buffer_find(ed, name, true);
        EXPECT_NE(bp, nullptr);
        for (const char* s : lines) EXPECT_EQ(buffer_append_line(ed, bp, s), TRUE);
        return bp;
    }
    std::vector<Window*> windows() const {
        std::vector<Window*> v;
        for (Window* wp = ed.windows; wp; wp = wp->next) v.push_back(wp);
        return v;
    }
};

}  // namespace qe::test
