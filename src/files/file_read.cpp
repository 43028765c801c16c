// Reading files into buffers: the buffer that visits a file, replacing a
// buffer's text by a file's, and inserting a file at the dot.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "commands/modes.h"
#include "codecs/chars.h"
#include "core/buffers.h"
#include "core/editor.h"
#include "files/file_io.h"
#include "files/file_names.h"
#include "files/files.h"
#include "files/files_internal.h"
#include "files/journal.h"
#include "codecs/kanji_lines.h"
#include "japanese/kanji.h"
#include "japanese/kanji_commands.h"
#include "display/echo.h"
#include "text/line.h"
#include "text/positions.h"

namespace qe {

void file_base_name(char (&dest)[BASE_NAME_SIZE], const char* path) {
    std::strncpy(dest, path_last_component(path), BASE_NAME_SIZE - 1);
    dest[BASE_NAME_SIZE - 1] = '\0';
}

std::string buffer_name_for(Editor& ed, const char* path, const Buffer* self) {
    // The shown form of the base name, cut to its first 23 bytes without
    // splitting a character.
    std::string base = shown_name(ed, path_last_component(path));
    base.resize(chars::cut_length(base, BASE_NAME_SIZE - 1));
    std::string name = base;
    for (int n = 2;; ++n) {
        Buffer* other = buffer_find(ed, name.c_str(), false);
        if (!other || other == self) return name;
        name = base + '<' + std::to_string(n) + '>';
    }
}

Buffer* buffer_for_file(Editor& ed, const char* name) {
    for (Buffer* bp = ed.buffers; bp; bp = bp->next)
        if (std::strcmp(bp->file_name, name) == 0) return bp;
    try {
        return buffer_find(ed, buffer_name_for(ed, name, nullptr).c_str(), true);
    } catch (const std::bad_alloc&) {
        echo_print(ed, "Can't get %d bytes", BASE_NAME_SIZE + 16);
        return nullptr;
    }
}

namespace {

// The lines of the open file, read in pieces, converted and linked in
// order before one line. A longer line is gathered in one growing block
// that serves every line of the read; the lines come from the blocks of
// the line store.
class LineReader {
public:
    explicit LineReader(Editor& ed) : ed_(ed) {}

    // Lines that end in CR LF are taken without their CR.
    void strip_cr(bool on) { strip_cr_ = on; }

    // The first piece's room; false (with the failure noted) without it.
    bool ready() { return grow(READ_PIECE); }

    // Reads every line and links it before `before`. Returns the reason
    // the read stopped short, or null when it reached the end.
    const char* read_into(Buffer* bp, Line* before) {
        for (;;) {
            long total = 0;
            int n = 0;
            int s;
            while ((s = file_read_line(ed_, block_.get() + total, READ_PIECE, &n)) == fio::LONG) {
                total += READ_PIECE;
                if (total > ed_.line_store.line_max) return "Line too long";
                if (!grow(total + READ_PIECE)) return failure_;
            }
            if (s == fio::ERROR) {
                std::snprintf(failure_, sizeof failure_, "File read error (%s)", std::strerror(ed_.files.read_errno));
                return failure_;
            }
            total += n;
            if (strip_cr_ && s == fio::OK && total > 0 && block_.get()[total - 1] == '\r') --total;
            if (total > ed_.line_store.line_max) return "Line too long";
            if (s == fio::OK) ++lines_;
            int len = static_cast<int>(total);
            // A code whose lines come out shorter is converted in the piece
            // and the line made as long as it came out; any other from the
            // piece straight into the line.
            bool shrinks = kanji_read_shrinks(ed_);
            if (shrinks) len = kanji_read_line(ed_, block_.get(), len, bp);
            Line* lp = line_store_alloc(ed_.line_store, len);
            if (!lp) lp = line_alloc_exact(ed_, len);
            if (!lp) return allocation_failure(static_cast<long>(line_block_size(len)));
            if (shrinks)
                std::memcpy(lp->text, block_.get(), static_cast<std::size_t>(len));
            else
                len = kanji_read_line(ed_, block_.get(), len, lp->text, bp);
            lp->set_used(len);
            line_link_before(lp, before);
            ++linked_;
            inserted_ = true;
            if (ed_.kanji.read_stop) return ed_.kanji.read_stop;
            if (s == fio::END) return nullptr;
        }
    }

    int lines() const { return lines_; }
    long linked() const { return linked_; }
    bool inserted() const { return inserted_; }
    const char* failure() const { return failure_[0] ? failure_ : nullptr; }

private:
    Editor& ed_;
    std::unique_ptr<unsigned char, decltype(&std::free)> block_{nullptr, &std::free};
    long capacity_ = 0;
    int lines_ = 0;
    long linked_ = 0;
    bool inserted_ = false;
    bool strip_cr_ = false;
    char failure_[96] = {};

    // At least `size` bytes of room; a long line doubles it, so reading it
    // copies its bytes a few times, not once per piece.
    bool grow(long size) {
        if (size <= capacity_) return true;
        size = std::max(size, std::min(2 * capacity_, ed_.line_store.line_max + READ_PIECE));
        void* fresh = std::realloc(block_.get(), static_cast<std::size_t>(size));
        if (!fresh) {
            allocation_failure(size);
            return false;
        }
        block_.release();
        block_.reset(static_cast<unsigned char*>(fresh));
        capacity_ = size;
        return true;
    }

    const char* allocation_failure(long size) {
        std::snprintf(failure_, sizeof failure_, "Can't get %ld bytes", size);
        return failure_;
    }
};

// What the whole file shows before it is read: whether every line that
// ends, of at least one, ends in CR LF, and whether it begins with a UTF-8
// byte-order mark.
struct FileShape {
    long line_ends = 0;
    bool bare_lf = false;
    int last = -1;  // the byte before the piece
    unsigned char start[3] = {};
    int start_bytes = 0;

    // False once a bare LF shows that the line ends are not all CR LF.
    bool feed(const unsigned char* p, int n) {
        for (int i = 0; i < n && start_bytes < 3; ++i) start[start_bytes++] = p[i];
        for (const unsigned char* at = p; (at = static_cast<const unsigned char*>(
                                               std::memchr(at, '\n', static_cast<std::size_t>(p + n - at))));
             ++at) {
            int before = at > p ? at[-1] : last;
            if (before != '\r') {
                bare_lf = true;
                return false;
            }
            ++line_ends;
        }
        if (n > 0) last = p[n - 1];
        return true;
    }
    bool crlf() const { return line_ends > 0 && !bare_lf; }
    bool bom() const { return start_bytes == 3 && start[0] == 0xef && start[1] == 0xbb && start[2] == 0xbf; }
};

// Puts the text read (the lines after f, before the dot line) in place of
// the split at the old dot: the dot at its beginning, the mark at its end.
void rejoin(Editor& ed, Line* f, int offset, bool inserted) {
    Window* wp = ed.cw();
    if (inserted) {
        Line* last = wp->dot_line->back;
        wp->mark_line = wp->dot_line = last;
        wp->mark_offset = wp->dot_offset = last->used();
        join_lines(ed);
    }
    wp->dot_line = f;
    wp->dot_offset = static_cast<int>(offset);
    join_lines(ed);
}

// A complete read. When a converted line would not be written back in the
// read code as it was read, saving the visited file would change bytes
// that nobody edited: the buffer becomes read-only and the user is told.
void report_read(Editor& ed, Buffer* b, int lines, bool visiting) {
    if (ed.kanji.read_code == KANJI_JIS && ed.kanji.read_finals.mixed) {
        // One escape of each kind is written for the whole file.
        if (visiting) {
            b->flags |= bflag::READONLY;
            echo_print(ed, "File mixes JIS escapes a save would unify; buffer made read-only");
        } else {
            echo_print(ed, "File mixes JIS escapes a save would unify");
        }
    } else if (!ed.kanji.read_comes_back) {
        const char* code = kanji_long_name(ed.kanji.read_code);
        if (visiting) {
            b->flags |= bflag::READONLY;
            echo_print(ed, "File holds bytes that %s conversion would change; buffer made read-only", code);
        } else {
            echo_print(ed, "File holds bytes that %s conversion would change", code);
        }
    } else if (lines == 1) {
        echo_print(ed, "(Read 1 line)");
    } else {
        echo_print(ed, "(Read %d lines)", lines);
    }
}

int insert_open_file(Editor& ed, Buffer* b, bool visiting) {
    Window* wp = ed.cw();
    int offset = wp->dot_offset;
    LineReader reader(ed);
    if (!reader.ready() || split_line(ed) != TRUE) {
        file_close(ed);
        if (reader.failure()) echo_print(ed, "%s", reader.failure());
        return FALSE;
    }
    Line* f = wp->dot_line->back;
    kanji_read_begin(ed, b);
    // One look at the whole file, for its code, its line ends and its mark.
    Utf8FileCheck utf8;
    FileShape shape;
    bool detect = kanji_read_detects(ed);
    bool utf8_going = detect;
    bool shape_going = true;
    bool scanned = file_scan(ed, [&](const unsigned char* p, int n) {
        if (utf8_going) utf8_going = utf8.feed(p, n);
        if (shape_going) shape_going = shape.feed(p, n);
        return utf8_going || shape_going;
    });
    kanji_read_utf8(ed, detect && scanned && utf8.holds_utf8());
    if (!scanned) shape = FileShape{};
    // A byte-order mark is no text: a visited file keeps it for the save.
    bool bom = shape.bom() && ed.kanji.read_code == KANJI_UTF8;
    if (bom) {
        unsigned char mark[3];
        int n = 0;
        file_read_line(ed, mark, 3, &n);
    }
    // A file whose every line ends in CR LF has them as its line breaks when
    // visited, and when inserted into a buffer whose file has them too. A
    // file read without conversion keeps every byte in its text.
    bool crlf = shape.crlf() && ed.kanji.read_code != KANJI_NOCONV;
    if (visiting) {
        b->line_end = crlf ? LineEnd::CRLF : LineEnd::LF;
        b->bom = bom;
    }
    reader.strip_cr(crlf && b->line_end == LineEnd::CRLF);
    const char* stopped = reader.read_into(b, wp->dot_line);
    file_close(ed);
    text_lines_linked(ed, f, reader.linked());
    if (visiting && ed.kanji.read_code == KANJI_JIS) {
        // A save writes the escapes this file uses.
        b->jis_kanji_final = static_cast<char>(ed.kanji.read_finals.kanji);
        b->jis_ascii_final = static_cast<char>(ed.kanji.read_finals.ascii);
    }
    rejoin(ed, f, offset, reader.inserted());
    // A visited file fills the emptied buffer: the first line read took the
    // place of the split's empty line. The history numbers lines from
    // either end with the count.
    if (b->undo.suspended) b->undo.lines = std::max(reader.linked(), 1L);
    if (reader.inserted()) b->flags |= static_cast<uint8_t>(bflag::CHANGED | (visiting ? bflag::BACKUP : 0));
    if (!stopped) {
        report_read(ed, b, reader.lines(), visiting);
        return TRUE;
    }
    // What was read stays. A visited file read in part must not be saved
    // over the whole file by accident: the buffer becomes read-only.
    if (visiting) {
        b->flags |= bflag::READONLY;
        echo_print(ed, "%s: file partly read; buffer made read-only", stopped);
    } else {
        echo_print(ed, "%s: file partly inserted", stopped);
    }
    return FALSE;
}

}  // namespace

int insert_file_text(Editor& ed, const char* name, const char* visit) {
    Buffer* b = ed.cb();
    if (visit && visit != b->file_name) {
        std::strncpy(b->file_name, visit, FILE_NAME_SIZE - 1);
        b->file_name[FILE_NAME_SIZE - 1] = '\0';
    }
    ed.kanji.read_comes_back = true;  // nothing read yet
    ed.kanji.read_finals = JisFinals{};
    if (visit) {
        b->jis_kanji_final = b->jis_ascii_final = 0;
        b->line_end = LineEnd::LF;
        b->bom = false;
    }
    int status = TRUE;
    int opened = file_open_read(ed, name);
    if (opened == fio::NOT_FOUND) {
        echo_print(ed, visit ? "(New file)" : "(File not found)");
    } else if (opened == fio::OK) {
        status = insert_open_file(ed, b, visit != nullptr);
    } else {
        // The file exists but was not read (the message says why): a save
        // must not overwrite what the user never saw.
        if (visit) b->flags |= bflag::READONLY;
        status = FALSE;
    }
    mark_windows(ed, b, wflag::MODE | wflag::EDIT);
    return status;
}

int read_file(Editor& ed, const char* name) {
    Buffer* b = ed.cb();
    if (buffer_clear(ed, b) != TRUE) return TRUE;
    // A visited file starts the buffer's history: its reading is not recorded.
    b->undo.suspended = true;
    int s = insert_file_text(ed, name, name);
    b->undo.suspended = false;
    b->flags &= static_cast<uint8_t>(~bflag::CHANGED);
    positions_reset(ed, b, b->first_line());
    std::size_t len = std::strlen(name);
    if (len > 2 && name[len - 2] == '.' && (name[len - 1] == 'c' || name[len - 1] == 'h')) c_mode(ed, 0, 1);
    journal_visited(ed, b);
    return s;
}

}  // namespace qe
