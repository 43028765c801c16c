// Times reading a large file into a buffer (with code detection) and writing
// it back, for ASCII, EUC and Shift-JIS text, and reports the peak memory.
// Each case runs in its own process so that its peak is its own.
//
//   file_bench [megabytes] [directory]     (defaults: 100, the temp directory)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/editor.h"
#include "files/file_names.h"
#include "files/files.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Text { Ascii, Euc, Sjis };

const char* text_name(Text t) { return t == Text::Ascii ? "ASCII" : t == Text::Euc ? "EUC-JP" : "Shift-JIS"; }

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
        while (out.size() - start < len) {
            unsigned r = next();
            if (t == Text::Ascii || r % 8 == 0) {
                out += static_cast<char>('a' + r % 26);
                if (r % 7 == 0) out += ' ';
                continue;
            }
            int e1 = r % 3 == 0 ? 0xa4 : 0xb0 + static_cast<int>(r % 0x20);  // hiragana or kanji
            int e2 = 0xa1 + static_cast<int>((r >> 5) % 0x53);
            if (t == Text::Sjis) qe::euc_to_sjis(e1, e2, &e1, &e2);
            out += static_cast<char>(e1);
            out += static_cast<char>(e2);
        }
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

// The child: read, write, compare, report on one line.
int run_case(Text t, const std::string& path, std::size_t size) {
    setenv("TERM", "xterm", 1);
    unsetenv("TERMCAP");
    auto ed = std::make_unique<qe::Editor>();
    ed->term.scripted = true;
    qe::screen_init(*ed);
    qe::directory_init(*ed);
    qe::edinit(*ed);

    auto t0 = Clock::now();
    qe::Buffer* bp = qe::buffer_for_file(*ed, path.c_str());
    ed->core.current_buffer = bp;
    qe::show_buffer(*ed, bp, ed->cw(), 0);
    int read = qe::read_file(*ed, path.c_str());
    double read_s = seconds(t0);

    std::string out = path + ".out";
    auto t1 = Clock::now();
    int wrote = qe::write_buffer(*ed, bp, out.c_str());
    double write_s = seconds(t1);

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    bool same = read == qe::TRUE && wrote == qe::TRUE && same_files(path, out);
    std::remove(out.c_str());
    double mb = static_cast<double>(size) / (1024.0 * 1024.0);
    std::printf("%-10s %7.1f MB  code %c  read %6.3f s (%6.1f MB/s)  write %6.3f s (%6.1f MB/s)  peak %6.1f MB  %s\n",
                text_name(t), mb, qe::KANJI_LETTERS[bp->kanji_code], read_s, mb / read_s, write_s, mb / write_s,
                static_cast<double>(ru.ru_maxrss) / 1024.0, same ? "identical" : "DIFFERENT");
    std::fflush(stdout);
    ed.release();  // the process ends here: no need to free the buffer line by line
    return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
    int failures = 0;
    for (Text t : {Text::Ascii, Text::Euc, Text::Sjis}) {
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
        pid_t pid = fork();
        if (pid == 0) _exit(run_case(t, path, size));
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
        std::remove(path.c_str());
    }
    return failures ? 1 : 0;
}
