// Writes the manual page with its key tables made from the editor's own key
// maps: make_manpage TEMPLATE OUTPUT (the two may be the same file).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/editor.h"
#include "core/help.h"
#include "core/keymap.h"
#include "core/manpage.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_manpage TEMPLATE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_manpage: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream page;
    page << in.rdbuf();
    qe::Editor ed;
    std::string tables = qe::manpage_key_tables(qe::binding_lines(ed, qe::mode_map(ed, qe::MapId::Fundamental)));
    auto result = qe::manpage_with_keys(page.str(), tables);
    if (!result) {
        std::fprintf(stderr, "make_manpage: %s has no key marks\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << *result;
    if (!out.flush()) {
        std::fprintf(stderr, "make_manpage: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
