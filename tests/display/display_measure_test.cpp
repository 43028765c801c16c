// The line measures (rows of a line, row and column of an offset, the first
// byte of a row) against the layout the display actually draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/editor_fixture.h"
#include "text/line.h"

namespace qe::test {
namespace {

struct Position {
    int offset;
    int row;
    int column;
};

struct MeasureCase {
    const char* name;
    int cols;
    std::string text;
    std::vector<std::string> drawn;    // the line's rows, trailing blanks left out
    std::vector<Position> positions;   // row_and_column_of
    std::vector<int> row_starts;       // skipline(1), skipline(2), ...
};

const MeasureCase CASES[] = {
    {"EmptyLine", 10, "", {""}, {{0, 0, 0}}, {}},
    {"TwoCellsShortOfTheEdge", 10, "abcdefgh", {"abcdefgh"}, {{8, 0, 8}}, {}},
    {"ExactlyWMinusOneCellsTakesTwoRows", 10, "abcdefghi", {"abcdefghi\\", ""},
     {{8, 0, 8}, {9, 1, 0}}, {9}},
    {"ThreeRows", 10, "abcdefghijklmnopqrstu", {"abcdefghi\\", "jklmnopqr\\", "stu"},
     {{9, 1, 0}, {17, 1, 8}, {18, 2, 0}, {21, 2, 3}}, {9, 18}},
    {"TwoByteCharAtWMinusTwoMovesToNextRow", 10, "abcdefgh\xA4\xA2z", {"abcdefgh\\\\", "\xA4\xA2z"},
     {{7, 0, 7}, {8, 1, 0}, {10, 1, 2}, {11, 1, 3}}, {8}},
    {"TwoByteCharEndingAtWMinusTwoStays", 10, "abcdefg\xA4\xA2z", {"abcdefg\xA4\xA2\\", "z"},
     {{7, 0, 7}, {9, 1, 0}, {10, 1, 1}}, {9}},
    {"TabPastTheEdgeEndsTheRow", 10, "abcdefgh\tx", {"abcdefgh \\", "x"},
     {{8, 0, 8}, {9, 1, 0}, {10, 1, 1}}, {9}},
    {"TabToColumnEightThenWrap", 10, "abc\tx", {"abc     x\\", ""},
     {{3, 0, 3}, {4, 0, 8}, {5, 1, 0}}, {5}},
    {"TabReachingTheLastColumnExactly", 9, "\tx", {"        \\", "x"},
     {{1, 1, 0}, {2, 1, 1}}, {1}},
    // The letter of the control character begins the next row; the byte after
    // it is drawn at column 1, which row_and_column_of reports.
    {"ControlCaretAtWMinusTwo", 10, "abcdefgh\x01y", {"abcdefgh^\\", "Ay"},
     {{8, 0, 8}, {9, 1, 1}, {10, 1, 2}}, {9}},
    // The rows after it are counted as they are drawn, one column on.
    {"ControlLetterCarriedThenARowExactlyFull", 10, "abcdefgh\x01" "12345678",
     {"abcdefgh^\\", "A12345678\\", ""}, {{9, 1, 1}, {16, 1, 8}, {17, 2, 0}}, {9, 17}},
    {"RowAfterACarriedControlLetter", 10, "abcdefgh\x01" "123456789xy",
     {"abcdefgh^\\", "A12345678\\", "9xy"}, {{17, 2, 0}, {19, 2, 2}}, {9, 17}},
    {"ControlFillingTheRow", 10, "abcdefg\x7f", {"abcdefg^?\\", ""},
     {{7, 0, 7}, {8, 1, 0}}, {8}},
    {"C1BytesTakeTwoCellsOtherHighBytesOne", 10, "\x80\xA0\xFF\x9b", {"~@\xA0\xFF~["}, {{3, 0, 4}, {4, 0, 6}}, {}},
};

class Measure : public ::testing::TestWithParam<MeasureCase> {};

std::string padded(std::string s, int cols) {
    s.resize(static_cast<std::size_t>(cols), ' ');
    return s;
}

TEST_P(Measure, AgreesWithTheDrawnLayout) {
    const MeasureCase& c = GetParam();
    EditorFixture f(12, c.cols);
    Editor& ed = f.ed();
    f.set_text(c.text);
    display_update(ed);
    const Line* lp = ed.cb()->first_line();

    int rows = static_cast<int>(c.drawn.size());
    EXPECT_EQ(line_screen_rows(lp, c.cols), rows);
    for (int r = 0; r <= rows; ++r) {
        std::string want = r < rows ? c.drawn[static_cast<std::size_t>(r)] : "";  // then the blank past the end
        std::string got(reinterpret_cast<const char*>(ed.display.virt[r].text.data()), static_cast<std::size_t>(c.cols));
        EXPECT_EQ(got, padded(want, c.cols)) << "row " << r;
    }
    for (const Position& p : c.positions) {
        RowColumn rc = row_and_column_of(lp, p.offset, c.cols);
        EXPECT_EQ(rc.row, p.row) << "offset " << p.offset;
        EXPECT_EQ(rc.column, p.column) << "offset " << p.offset;
    }
    ASSERT_EQ(static_cast<int>(c.row_starts.size()), rows - 1);
    EXPECT_EQ(skipline(ed, lp, 0), 0);
    for (int n = 1; n < rows; ++n) EXPECT_EQ(skipline(ed, lp, n), c.row_starts[static_cast<std::size_t>(n - 1)]) << "row " << n;
    EXPECT_EQ(f.echo_line(), "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, Measure, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<MeasureCase>& info) { return std::string(info.param.name); });

TEST(Measure, SkiplinePastTheLineEndReportsTheMissingRows) {
    EditorFixture f(12, 40);
    f.set_text(std::string(50, 'x'));  // two rows
    EXPECT_EQ(skipline(f.ed(), f.ed().cb()->first_line(), 4), 0);
    EXPECT_EQ(f.echo_line(), "Bug: skipline 3 lines left");
}

}  // namespace
}  // namespace qe::test
