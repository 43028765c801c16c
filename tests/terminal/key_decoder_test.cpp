// The key decoder: which byte runs become one function key, given when the
// bytes arrive.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "terminal/key_names.h"

namespace qe::test {
namespace {

// Bytes that arrive in chunks, each `delay` milliseconds after the read
// before it was asked for.
class TimedBytes : public ByteSource {
public:
    struct Chunk {
        int delay;
        std::string bytes;
    };
    explicit TimedBytes(std::vector<Chunk> chunks) : chunks_(std::move(chunks)) {}

    bool fetch(std::deque<unsigned char>& queue, int timeout_ms) override {
        if (next_ == chunks_.size()) return false;
        Chunk& c = chunks_[next_];
        if (timeout_ms >= 0 && c.delay > timeout_ms) {
            c.delay -= timeout_ms;  // that much time went by
            return false;
        }
        queue.insert(queue.end(), c.bytes.begin(), c.bytes.end());
        ++next_;
        return true;
    }

private:
    std::vector<Chunk> chunks_;
    std::size_t next_ = 0;
};

std::string name_of(int key) {
    if (key == NO_KEY) return "(end)";
    char buf[KEY_NAME_SIZE];
    key_name(buf, key);
    return buf;
}

// Every key the decoder gives for the chunks, named, separated by spaces.
std::string decode_all(KeyDecoder& d, std::vector<TimedBytes::Chunk> chunks) {
    TimedBytes src(std::move(chunks));
    std::string out;
    for (;;) {
        int k = decode_key(d, src);
        if (!out.empty()) out += ' ';
        out += name_of(k);
        if (k == NO_KEY) return out;
    }
}

std::string decode_all(std::string bytes) {
    KeyDecoder d;
    return decode_all(d, {{0, std::move(bytes)}});
}

TEST(KeyDecoder, AnsiFormsArrivingWithTheirEscape) {
    const std::pair<const char*, const char*> cases[] = {
        {"\x1b[A", "up"},      {"\x1b[B", "down"},     {"\x1b[C", "right"},   {"\x1b[D", "left"},
        {"\x1bOA", "up"},      {"\x1bOB", "down"},     {"\x1bOC", "right"},   {"\x1bOD", "left"},
        {"\x1b[H", "home"},    {"\x1b[F", "end"},      {"\x1bOH", "home"},    {"\x1bOF", "end"},
        {"\x1b[1~", "home"},   {"\x1b[2~", "insert"},  {"\x1b[3~", "delete"}, {"\x1b[4~", "end"},
        {"\x1b[5~", "prior"},  {"\x1b[6~", "next"},    {"\x1b[7~", "home"},   {"\x1b[8~", "end"},
    };
    for (const auto& [bytes, name] : cases) {
        SCOPED_TRACE(bytes + 1);
        // The byte after the sequence is a key of its own.
        EXPECT_EQ(decode_all(std::string(bytes) + "x"), std::string(name) + " x (end)");
    }
}

TEST(KeyDecoder, KeysOfTheDescriptionComeFirst) {
    KeyDecoder d;
    key_decoder_describe(d, "\x1b" "A", KEY_UP);           // a VT52 arrow, not an ANSI form
    key_decoder_describe(d, "\x1b[11~", KEY_HOME);
    key_decoder_describe(d, "\x1b[1~", KEY_INSERT);        // against the ANSI meaning
    key_decoder_describe(d, "\b", KEY_LEFT);               // not a sequence: C-h stays C-h
    key_decoder_describe(d, "\x1b", KEY_DOWN);             // ESC alone stays ESC
    EXPECT_EQ(decode_all(d, {{0, "\x1b" "A\x1b[11~\x1b[1~\b\x1b"}}), "up home insert C-h ESC (end)");
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsWithinTheWait) {
    KeyDecoder d;
    EXPECT_EQ(decode_all(d, {{0, "\x1b"}, {5, "["}, {KEY_WAIT_MS - 1, "5"}, {2, "~"}}), "prior (end)");
}

TEST(KeyDecoder, EscapeAndBracketTypedLateAreTwoKeys) {
    KeyDecoder d;
    EXPECT_EQ(decode_all(d, {{0, "\x1b"}, {KEY_WAIT_MS + 30, "[A"}}), "ESC [ A (end)");
    // The wait runs out in the middle of a sequence: its bytes are keys.
    EXPECT_EQ(decode_all(d, {{0, "\x1b[1;"}, {KEY_WAIT_MS + 1, "5A"}}), "ESC [ 1 ; 5 A (end)");
}

TEST(KeyDecoder, EscapeWithAKeyThatStartsNoSequence) {
    EXPECT_EQ(decode_all("\x1bx"), "ESC x (end)");       // ESC x reads a command name
    EXPECT_EQ(decode_all("\x1b$B"), "ESC $ B (end)");    // the JIS kanji-in sequence passes
    EXPECT_EQ(decode_all("\x1b\x1b[A"), "ESC up (end)");
    EXPECT_EQ(decode_all("\x1b[\x01"), "ESC [ C-a (end)");  // not a control sequence
}

TEST(KeyDecoder, LoneEscapeAtTheEndOfInput) {
    EXPECT_EQ(decode_all("a\x1b"), "a ESC (end)");
    EXPECT_EQ(decode_all("\x1b["), "ESC [ (end)");
    EXPECT_EQ(decode_all("\x1bO"), "ESC O (end)");
}

TEST(KeyDecoder, OtherControlSequencesAreConsumedWhole) {
    const char* cases[] = {
        "\x1b[Z",         "\x1b[1;5A",   "\x1b[15~",  "\x1b[?1;2c", "\x1b[200;5~", "\x1b[ @",
        "\x1bOP",         "\x1bO5A",     "\x1bO1;2Q", "\x1b[[A",    "\x1b[23;2~",
        "\x1b[1;2;3;4;5;6;7;8;9;10;11;12H",
    };
    for (const char* bytes : cases) {
        SCOPED_TRACE(bytes + 1);
        EXPECT_EQ(decode_all(std::string(bytes) + "x"), "unknown x (end)");
    }
    // Too long to be a key: taken as typed.
    std::string endless = "\x1b[" + std::string(CSI_MAX + 1, '1') + "A";
    EXPECT_EQ(decode_all(endless).substr(0, 8), "ESC [ 1 ");
}

TEST(KeyDecoder, APasteIsItsBytesUpToTheWholeEndMarker) {
    KeyDecoder d;
    // The end marker split over two reads, a long while apart, and text
    // that looks like the start of a marker.
    EXPECT_EQ(decode_all(d, {{0, "\x1b[200~a\x1b[A\x1b[2"}, {500, "0x\x1b[20"}, {900, "1~b"}}),
              "paste a ESC [ A ESC [ 2 0 x paste b (end)");
    EXPECT_FALSE(d.in_paste);
}

TEST(KeyDecoder, APasteCutOffByTheEndOfInputEnds) {
    KeyDecoder d;
    EXPECT_EQ(decode_all(d, {{0, "\x1b[200~ab\x1b[2"}}), "paste a b ESC [ 2 (end)");
    EXPECT_FALSE(d.in_paste);
    EXPECT_EQ(decode_all("\x1b[201~x"), "x (end)");  // an end marker without a paste is dropped
}

}  // namespace
}  // namespace qe::test
