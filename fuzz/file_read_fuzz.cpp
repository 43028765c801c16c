// Arbitrary bytes as a file, read in every code (detected, and each imposed
// one): a read that is not flagged (the buffer left writable) must write
// back byte for byte, and a flagged one must still hold every line read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/editor.h"
#include "files/file_io.h"
#include "files/files.h"
#include "japanese/kanji.h"
#include "key_driver.h"
#include "text/line.h"

namespace {

std::string file_path(const char* what) {
    return "/tmp/qe-read-fuzz-" + std::to_string(::getpid()) + "-" + what;
}

std::string slurp(const std::string& path) {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

int newlines(const qe::Buffer* bp) {
    int n = -1;
    for (const qe::Line* lp = bp->header->fwd; lp != bp->header; lp = lp->fwd) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string in = file_path("in"), out = file_path("out");
    std::FILE* f = std::fopen(in.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    int file_newlines = 0;
    for (char c : bytes) file_newlines += c == '\n';

    for (int code : {qe::KANJI_T, qe::KANJI_NOCONV, qe::KANJI_SJIS, qe::KANJI_JIS, qe::KANJI_EUC}) {
        qe::check::use_builtin_xterm();
    auto ed = std::make_unique<qe::Editor>();
        qe::check::editor_open(*ed, 24, 80);
        ed->kanji.expected_code = code;
        ed->files.sync = false;  // what reaches the disk is not in question here
        qe::Buffer* bp = qe::buffer_for_file(*ed, in.c_str());
        if (!bp) std::abort();
        ed->current_buffer = bp;
        qe::show_buffer(*ed, bp, ed->cw(), 0);
        int read = qe::read_file(*ed, in.c_str());
        if (read == qe::TRUE && newlines(bp) != file_newlines) {
            std::fprintf(stderr, "code %d: %d lines read of %d\n", code, newlines(bp), file_newlines);
            std::abort();
        }
        if (read != qe::TRUE || bp->read_only()) continue;  // flagged: a save is refused
        if (qe::write_buffer(*ed, bp, out.c_str()) != qe::TRUE) std::abort();
        std::string back = slurp(out);
        if (back != bytes) {
            std::fprintf(stderr, "code %d (read as %c): written back differently\n", code, qe::kanji_letter(bp->kanji_code));
            std::abort();
        }
    }
    return 0;
}
