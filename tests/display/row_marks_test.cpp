// The measures of a long line that resume from its layout marks give what a
// walk from the line's start gives, after edits anywhere in the line, in
// place and by every primitive.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "display/display.h"
#include "support/editor_fixture.h"
#include "text/line.h"

namespace qe::test {
namespace {

TEST(RowMarks, MeasuresMatchAWalkFromTheStartAfterEveryEdit) {
    static const char* const pieces[] = {"a", "bc", " ", "\t", "\x01", "\xA4\xA2", "\xB0\xA1", "\x9B", "def "};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        EditorFixture f(24, 40 + static_cast<int>(seed) * 7);
        Editor& ed = f.ed();
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        std::string text;
        while (text.size() < 60000) text += pieces[pick(9)];
        f.set_text(text);
        Window* wp = ed.cw();
        for (int step = 0; step < 60; ++step) {
            Line* lp = ed.cb()->first_line();
            int used = lp->used();
            // Measures first, so that marks exist for the edit to make stale.
            for (int k = 0; k < 4; ++k) {
                int offset = pick(used + 1);
                RowColumn got = line_place_of(ed, lp, offset);
                RowColumn want = row_and_column_of(lp, offset, ed.term.cols);
                ASSERT_EQ(std::make_pair(got.row, got.column), std::make_pair(want.row, want.column))
                    << "step " << step << " offset " << offset;
            }
            int rows = line_screen_rows(lp, ed.term.cols);
            ASSERT_EQ(line_rows_upto(ed, lp, INT_MAX), rows) << "step " << step;
            int limit = 1 + pick(rows + 5);
            ASSERT_EQ(line_rows_upto(ed, lp, limit), std::min(limit, rows)) << "step " << step;
            int n = pick(rows);
            int got = skipline(ed, lp, n);
            RowMarkCache kept = ed.row_marks;
            ed.row_marks = RowMarkCache{};
            int want = skipline(ed, lp, n);
            ed.row_marks = kept;
            ASSERT_EQ(got, want) << "step " << step << " row " << n;

            // An edit somewhere in the line.
            wp->dot_line = lp;
            wp->dot_offset = pick(used + 1);
            std::string piece = pieces[pick(9)];
            switch (pick(4)) {
            case 0:
                insert_text(ed, reinterpret_cast<const unsigned char*>(piece.data()), static_cast<long>(piece.size()));
                break;
            case 1:
                ldelete(ed, 1 + pick(300), 0);
                if (ed.cb()->first_line()->fwd != ed.cb()->header) {
                    wp->dot_line = ed.cb()->first_line();
                    wp->dot_offset = wp->dot_line->used();
                    ldelete(ed, 1, 0);  // joined back into one line
                }
                break;
            case 2:
                if (wp->dot_offset < used) {
                    line_will_change(ed, lp);
                    lp->text[wp->dot_offset] = static_cast<unsigned char>("x\t\x02 "[pick(4)]);
                }
                break;
            default:
                linsert(ed, 1 + pick(3), '\t');
                break;
            }
        }
    }
}

}  // namespace
}  // namespace qe::test
