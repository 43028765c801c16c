// Times reading a large file into a buffer (with code detection) and writing
// it back, for ASCII, EUC, Shift-JIS, JIS and UTF-8 text (the UTF-8 text
// with a few characters that have no JIS X 0208 pair), and reports the peak
// memory. Every read runs in its own process, so that each starts from a
// fresh heap and its peak is its own. Reading is timed as the best (and
// the median) of several reads; for Shift-JIS, JIS and UTF-8 also, in
// turn, without the check that every converted line would be written back
// as it was read. On a busy machine the times vary by tens of percent:
// give more repeats.
//
//   file_bench [megabytes] [directory] [repeats] [texts]
//   (defaults: 100, the temp directory, 5, all; texts by letters: A E S J U)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_editor.h"
#include "core/editor.h"
#include "files/file_names.h"
#include "files/files.h"
#include "codecs/unicode.h"
#include "japanese/kanji.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Text { Ascii, Euc, Sjis, Jis, Utf8 };

const char* text_name(Text t) {
    constexpr const char* names[] = {"ASCII", "EUC-JP", "Shift-JIS", "JIS", "UTF-8"};
    return names[static_cast<int>(t)];
}

// JIS text written as the editor writes it, with the default escapes.
void jis_shift(std::string& out, bool& kanji, bool on) {
    if (kanji == on) return;
    out += on ? "\x1b$@" : "\x1b(J";
    kanji = on;
}

// Lines of 20 to 100 bytes: words of ASCII, or kana and kanji mixed with
// some ASCII, from a fixed pseudo-random sequence.
std::string make_text(Text t, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + 256);
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    while (out.size() < bytes) {
        std::size_t len = 20 + next() % 81;
        std::size_t start = out.size();
        bool kanji = false;
        while (out.size() - start < len) {
            unsigned r = next();
            if (t == Text::Ascii || r % 8 == 0) {
                if (t == Text::Jis) jis_shift(out, kanji, false);
                out += static_cast<char>('a' + r % 26);
                if (r % 7 == 0) out += ' ';
                continue;
            }
            int e1 = r % 3 == 0 ? 0xa4 : 0xb0 + static_cast<int>(r % 0x20);  // hiragana or kanji
            int e2 = 0xa1 + static_cast<int>((r >> 5) % 0x53);
            if (t == Text::Utf8) {
                // One character in 64 an emoji, of 32 kinds.
                uint32_t cp = r % 64 == 1 ? 0x1f600 + (r >> 6) % 32 : qe::jis_unicode(e1, e2);
                unsigned char u[4];
                out.append(reinterpret_cast<char*>(u), static_cast<std::size_t>(qe::utf8_encode(cp, u)));
                continue;
            }
            if (t == Text::Sjis) qe::euc_to_sjis(e1, e2, &e1, &e2);
            if (t == Text::Jis) {
                jis_shift(out, kanji, true);
                e1 &= 0x7f;
                e2 &= 0x7f;
            }
            out += static_cast<char>(e1);
            out += static_cast<char>(e2);
        }
        if (t == Text::Jis) jis_shift(out, kanji, false);
        out += '\n';
    }
    return out;
}

bool same_files(const std::string& a, const std::string& b) {
    std::FILE* fa = std::fopen(a.c_str(), "rb");
    std::FILE* fb = std::fopen(b.c_str(), "rb");
    bool same = fa && fb;
    static char ba[1 << 16], bb[1 << 16];
    while (same) {
        std::size_t na = std::fread(ba, 1, sizeof ba, fa);
        std::size_t nb = std::fread(bb, 1, sizeof bb, fb);
        same = na == nb && std::memcmp(ba, bb, na) == 0;
        if (na == 0) break;
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    return same;
}

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// What one child saw.
struct Result {
    double read_s = 0;
    double write_s = 0;  // 0: not written
    double peak_mb = 0;
    char code = '?';
    bool ok = false;     // read completely, not made read-only, written back identical
};

// The child: reads the file into a fresh editor, with or without the
// round-trip check, and with write set writes it back and compares.
Result run_read(const std::string& path, bool check, bool write) {
    auto ed = qe::bench::new_editor();

    Result r;
    ed->kanji.read_check = check;
    auto t0 = Clock::now();
    qe::Buffer* bp = qe::buffer_for_file(*ed, path.c_str());
    ed->current_buffer = bp;
    qe::show_buffer(*ed, bp, ed->cw(), 0);
    int read = qe::read_file(*ed, path.c_str());
    r.read_s = seconds(t0);
    r.code = qe::KANJI_LETTERS[bp->kanji_code];
    r.ok = read == qe::TRUE && !bp->read_only();

    if (write) {
        std::string out = path + ".out";
        auto t1 = Clock::now();
        int wrote = qe::write_buffer(*ed, bp, out.c_str());
        r.write_s = seconds(t1);
        r.ok = r.ok && wrote == qe::TRUE && same_files(path, out);
        std::remove(out.c_str());
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    r.peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
    ed.release();  // the process ends here: no need to free the buffer line by line
    return r;
}

// Runs run_read in its own process, so that every read starts from the
// same fresh heap and its peak is its own.
Result in_child(const std::string& path, bool check, bool write) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Result r = run_read(path, check, write);
        ssize_t n = ::write(fds[1], &r, sizeof r);
        _exit(n == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    close(fds[1]);
    Result r;
    if (pid < 0 || ::read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = Result{};
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return r;
}

// Times one text: the best of `repeats` reads with the check, and for the
// converting codes, in turn with them, the best of as many without it.
bool run_case(Text t, const std::string& path, std::size_t size, int repeats) {
    bool converting = t == Text::Sjis || t == Text::Jis || t == Text::Utf8;
    Result best;
    best.read_s = 1e9;
    double unchecked_s = 1e9;
    std::vector<double> reads;
    bool ok = true;
    for (int i = 0; i < repeats; ++i) {
        Result r = in_child(path, true, i == 0);
        ok &= r.ok;
        reads.push_back(r.read_s);
        if (i == 0) {
            best.write_s = r.write_s;
            best.peak_mb = r.peak_mb;
            best.code = r.code;
        }
        best.read_s = std::min(best.read_s, r.read_s);
        if (converting) {
            Result u = in_child(path, false, false);
            ok &= u.ok;
            unchecked_s = std::min(unchecked_s, u.read_s);
        }
    }
    double mb = static_cast<double>(size) / (1024.0 * 1024.0);
    std::sort(reads.begin(), reads.end());
    double median_s = reads[reads.size() / 2];
    char unchecked[48] = "unchecked      -           ";
    if (converting)
        std::snprintf(unchecked, sizeof unchecked, "unchecked %6.3f s (%+5.1f%%)", unchecked_s,
                      100.0 * (best.read_s - unchecked_s) / unchecked_s);
    std::printf("%-10s %7.1f MB  code %c  read %6.3f s (%6.1f MB/s, median %6.3f s)  %s  write %6.3f s (%6.1f MB/s)  peak %6.1f MB  %s\n",
                text_name(t), mb, best.code, best.read_s, mb / best.read_s, median_s, unchecked, best.write_s,
                mb / best.write_s, best.peak_mb, ok ? "identical" : "DIFFERENT");
    std::fflush(stdout);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
    int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const char* only = argc > 4 ? argv[4] : "AESJU";
    int failures = 0;
    for (Text t : {Text::Ascii, Text::Euc, Text::Sjis, Text::Jis, Text::Utf8}) {
        if (!std::strchr(only, "AESJU"[static_cast<int>(t)])) continue;
        std::string path = (dir / (std::string("qe-bench-") + std::to_string(getpid()) + "-" + text_name(t))).string();
        {
            std::string text = make_text(t, megabytes * 1024 * 1024);
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 2;
            }
        }
        std::size_t size = std::filesystem::file_size(path);
        if (!run_case(t, path, size, repeats)) ++failures;
        std::remove(path.c_str());
    }
    return failures ? 1 : 0;
}
