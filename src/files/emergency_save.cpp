// The emergency save: the text of changed buffers put where the user finds
// it, when the editor has to leave without asking.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/editor.h"
#include "files/file_io.h"
#include "files/file_names.h"
#include "japanese/kanji.h"
#include "files/files.h"
#include "files/files_internal.h"

namespace qe {

namespace {

constexpr int SAVE_NAMES = 100;  // NAME.save, NAME.save.1, ... NAME.save.99

// Writes bp to the first free name of base.save, base.save.1, ...; the name
// written, or empty when no new file could be made and written there. The
// text goes to a temporary file first and takes its name only once it is
// complete and synced, so a .save file is always whole.
std::string save_beside(Editor& ed, Buffer* bp, const std::string& base) {
    std::string temp;
    if (file_open_temporary(ed, base.c_str(), temp) != fio::OK) return {};
    std::string saved;
    if (write_open_file(ed, bp)) {
        for (int n = 0; n < SAVE_NAMES; ++n) {
            std::string name = base + ".save" + (n ? "." + std::to_string(n) : "");
            int s = file_publish(ed, temp.c_str(), name.c_str());
            if (s == fio::NOT_FOUND) continue;  // taken: never written over
            if (s == fio::OK) saved = name;
            break;
        }
    }
    if (saved.empty()) ::unlink(temp.c_str());
    return saved;
}

}  // namespace

std::vector<EmergencySave> emergency_save_buffers(Editor& ed) {
    file_abandon_temporary(ed);
    std::vector<EmergencySave> done;
    for (Buffer* bp = ed.buffers; bp; bp = bp->next) {
        if (!bp->changed() || bp->file_name[0] == '\0') continue;
        // A buffer whose code cannot hold every character it has (one with
        // no JIS X 0208 pair) is saved in UTF-8, which holds them all.
        int8_t code = bp->kanji_code;
        if (!kanji_buffer_fits_code(ed.kanji, bp)) bp->kanji_code = KANJI_UTF8;
        std::string saved = save_beside(ed, bp, bp->file_name);
        const char* home = std::getenv("HOME");
        if (saved.empty() && home && *home)
            saved = save_beside(ed, bp, std::string(home) + "/" + path_last_component(bp->file_name));
        bp->kanji_code = code;
        done.push_back({bp->file_name, saved});
    }
    return done;
}

}  // namespace qe
