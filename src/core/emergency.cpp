/*
 * Ends the program in an emergency: it saves what it can, restores the terminal, and only then
 * reports each file on stderr and exits with status 1.
 */
#include "core/emergency.h"

#include <cstdio>
#include <cstdlib>

#include "core/editor.h"
#include "files/files.h"

namespace qe {

void emergency_exit(Editor& ed, const char* why) {
    term_lose(ed);
    std::vector<EmergencySave> saved = emergency_save(ed);
    term_restore(ed);
    if (!saved.empty()) std::fprintf(stderr, "qe: %s\n", why);
    for (const EmergencySave& s : saved) {
        // An empty name means the save failed.
        if (s.saved.empty())
            std::fprintf(stderr, "qe: could not save %s\n", s.file.c_str());
        else
            std::fprintf(stderr, "qe: saved %s in %s\n", s.file.c_str(), s.saved.c_str());
    }
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace qe
