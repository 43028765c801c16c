// Times saving a large buffer over its file, as C-x C-s does it (a
// temporary file renamed over the old one), with the wait for the disk and
// without it, so that the cost of the sync shows. The disk is synced before
// every timed save, so that no save pays for the one before it.
//
//   save_bench [megabytes] [directory] [repeats]   (defaults: 100, the temp directory, 3)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_editor.h"
#include "core/editor.h"
#include "files/file_io.h"
#include "files/file_names.h"
#include "files/files.h"

namespace {

using Clock = std::chrono::steady_clock;

// Lines of 20 to 100 bytes of EUC text, kana and kanji with some ASCII.
std::string make_text(std::size_t bytes) {
    std::string out;
    out.reserve(bytes + 256);
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    while (out.size() < bytes) {
        std::size_t len = 20 + next() % 81, start = out.size();
        while (out.size() - start < len) {
            unsigned r = next();
            if (r % 8 == 0) {
                out += static_cast<char>('a' + r % 26);
                continue;
            }
            out += static_cast<char>(r % 3 == 0 ? 0xa4 : 0xb0 + static_cast<int>(r % 0x20));
            out += static_cast<char>(0xa1 + static_cast<int>((r >> 5) % 0x53));
        }
        out += '\n';
    }
    return out;
}

// One save of the changed buffer: its time, or a negative one on failure.
double timed_save(qe::Editor& ed, qe::Buffer* bp, bool sync) {
    ed.files.sync = sync;
    bp->flags |= qe::bflag::CHANGED;
    ::sync();
    auto t0 = Clock::now();
    int s = qe::buffer_save(ed, bp);
    double t = std::chrono::duration<double>(Clock::now() - t0).count();
    return s == qe::TRUE ? t : -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
    int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    std::string path = (dir / ("qe-save-bench-" + std::to_string(getpid()))).string();
    {
        std::string text = make_text(megabytes * 1024 * 1024);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 2;
        }
    }
    auto ed = qe::bench::new_editor();
    ed->files.backups = false;
    qe::Buffer* bp = qe::buffer_for_file(*ed, path.c_str());
    ed->current_buffer = bp;
    qe::show_buffer(*ed, bp, ed->cw(), 0);
    if (qe::read_file(*ed, path.c_str()) != qe::TRUE) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 2;
    }
    double mb = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    double best[2] = {1e9, 1e9};
    bool ok = true;
    for (int i = 0; i < repeats; ++i) {
        for (int sync = 0; sync < 2; ++sync) {
            double t = timed_save(*ed, bp, sync == 1);
            ok &= t >= 0;
            if (t >= 0) best[sync] = std::min(best[sync], t);
        }
    }
    std::printf("save %.1f MB  with sync %6.3f s (%6.1f MB/s)  without sync %6.3f s (%6.1f MB/s)  sync costs %+.0f%%  %s\n",
                mb, best[1], mb / best[1], best[0], mb / best[0], 100.0 * (best[1] - best[0]) / best[0],
                ok ? "ok" : "FAILED");
    std::remove(path.c_str());
    ed.release();  // the process ends here
    return ok ? 0 : 1;
}
