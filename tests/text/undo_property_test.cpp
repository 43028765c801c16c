// Random editing sessions on random buffers (query replaces and fills
// among them), then undo: every undo must give
// back the text as it stood at that step boundary, line for line, and the
// undos undone in turn must give the later texts back.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "commands/command_test_util.h"
#include "text/kill_buffer.h"
#include "text/line.h"

namespace qe::test {
namespace {

class Session {
public:
    explicit Session(unsigned seed) : rng_(seed) {}

    std::string random_text() {
        static const char* pieces[] = {"a", "b", "Z", " ", "x1", "\n", "\xA4\xA2", "\xB0\xA1", "Ab", "\t"};
        std::string t;
        int n = pick(40);
        for (int i = 0; i < n; ++i) t += pieces[pick(10)];
        return t;
    }

    // Keys of one command that may change the text, or of a motion.
    std::string random_command() {
        static const char* motions[] = {"\x06", "\x02", "\x0e", "\x10", "\x01", "\x05", "\x1b" "f", "\x1b" "b", "\x1b<", "\x1b>"};
        static const char* edits[] = {
            "\x04",       "\x7f",         "\x0b",        "\x19",         "\r",      "\x0f",
            "\x14",       "\x1b" "u",     "\x1b" "l",    "\x1b" "c",     "\x0a",    "\x1b" "d",
            "\x1b\x7f",   "\x18\x0f",     "\x1b\\",      "\x1b ",        "\x17",    "\x18\x15",
            "\x18\x0c",   "\x1b" "w",    "\x1bq",       "\x1b%a\rXy\r!",  "\x1b%b\r\r!"};
        switch (pick(8)) {
        case 0: return motions[pick(10)];
        case 1: return std::string(1, 0);  // set the mark
        case 2: return count(pick(6) - 1) + edits[pick(3)];  // deletions and kills with counts
        case 3: return count(pick(4)) + "x";
        case 4: {
            static const char* typed[] = {"a", "b", " ", "Q", "\xA4\xA2", "\xB0\xA1", "1", "."};
            return typed[pick(8)];
        }
        default: return edits[pick(23)];
        }
    }

    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

private:
    std::mt19937 rng_;
};

// The replace step of the replace commands, run as a command of its own
// over ASCII text before the dot.
void random_replace(EditorFixture& f, Session& s) {
    Editor& ed = f.ed();
    const Line* lp = ed.cw()->dot_line;
    int plen = std::min<int>(s.pick(4), ed.cw()->dot_offset);
    for (int i = 1; i <= plen; ++i)
        if (lp->text[ed.cw()->dot_offset - i] >= 0x80) return;
    static const char* with[] = {"", "yz", "QRS", "p\nq", "\n"};
    undo_command_start(ed);
    replace_before_dot(ed, plen, with[s.pick(5)], s.pick(2) == 0);
}

struct Snapshot {
    std::vector<std::string> lines;
};

std::vector<std::string> lines_of(EditorFixture& f) { return buffer_lines(f.ed().cb()); }

// The length the change reports keep, once measured, is the text's.
void expect_kept_length(EditorFixture& f) {
    const Buffer* bp = f.ed().cb();
    if (bp->text_bytes < 0) return;
    long walked = 0;
    for (const Line* lp = bp->header->fwd; lp != bp->header; lp = lp->fwd) walked += lp->used + 1;
    ASSERT_EQ(bp->text_bytes, walked);
}

TEST(UndoProperty, RandomSessionsUndoToEveryStepAndBack) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Session s(seed);
        EditorFixture f;
        f.set_text(s.random_text());
        Editor& ed = f.ed();
        f.type(count(1 + s.pick(12)) + "\x18" "f");  // a narrow fill column for fill-paragraph
        const UndoLog& log = ed.cb()->undo;

        // The text at the end of each step, by the number of steps made.
        std::map<std::size_t, std::vector<std::string>> at;
        at[0] = lines_of(f);
        for (int i = 0; i < 80; ++i) {
            int what = s.pick(24);
            if (what == 0)
                random_replace(f, s);
            else if (what == 1)
                ed.cb()->flags ^= bflag::OVERWRITE;  // typing overwrites for a while
            else
                f.type(s.random_command());
            at[log.steps.size()] = lines_of(f);
            expect_kept_length(f);
        }
        std::size_t made = log.steps.size();
        std::string killed = kill_text(ed);

        for (std::size_t k = made; k-- > 0;) {
            f.type("\x1f");
            ASSERT_EQ(lines_of(f), at[k]) << "after undoing down to step " << k;
            expect_kept_length(f);
            // Clear exactly at the text the session began with, whatever the step.
            EXPECT_EQ(ed.cb()->changed(), at[k] != at[0]);
        }
        int bells = f.bells();
        f.type("\x1f");
        EXPECT_EQ(f.echo_line(), "No further undo information");
        EXPECT_EQ(f.bells(), bells + 1);
        EXPECT_EQ(kill_text(ed), killed);

        // Any other command ends the run; the undos are then undone one by one.
        f.type("\x0c");
        for (std::size_t k = 1; k <= made; ++k) {
            f.type("\x1f");
            ASSERT_EQ(lines_of(f), at[k]) << "after redoing up to step " << k;
            expect_kept_length(f);
            EXPECT_EQ(ed.cb()->changed(), at[k] != at[0]);
        }
    }
}

// An undone change lends its texts to the buffer and gets them back when
// its undo is undone: runs of undos over runs of undos must still give
// every text back, however many times the same change goes to and fro.
TEST(UndoProperty, ThreeRunsOfUndosGiveEveryTextBack) {
    for (unsigned seed = 100; seed < 130; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Session s(seed);
        EditorFixture f;
        f.set_text(s.random_text());
        const UndoLog& log = f.ed().cb()->undo;
        std::map<std::size_t, std::vector<std::string>> at;  // by the number of steps made
        at[0] = lines_of(f);
        for (int i = 0; i < 40; ++i) {
            f.type(s.random_command());
            at[log.steps.size()] = lines_of(f);
        }
        const std::size_t made = log.steps.size();
        auto undo_expecting = [&](std::size_t k, const char* what) {
            f.type("\x1f");
            ASSERT_EQ(lines_of(f), at[k]) << what << " " << k;
        };
        // First run: every step undone. Second: those undos undone.
        for (std::size_t k = made; k-- > 0;) undo_expecting(k, "first run, at step");
        f.type("\x0c");
        for (std::size_t k = 1; k <= made; ++k) undo_expecting(k, "second run, at step");
        // Third: the second run undone, then the first, then the steps
        // themselves once more.
        f.type("\x0c");
        for (std::size_t k = made; k-- > 0;) undo_expecting(k, "third run, over the second, at step");
        for (std::size_t k = 1; k <= made; ++k) undo_expecting(k, "third run, over the first, at step");
        for (std::size_t k = made; k-- > 0;) undo_expecting(k, "third run, over the steps, at step");
    }
}

}  // namespace
}  // namespace qe::test
