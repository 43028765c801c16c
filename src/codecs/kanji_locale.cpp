// The terminal's codes at start-up, from the locale the environment names.
// Only the variables are read: the C library's locale stays "C", so that
// regular expressions keep working on bytes.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "codecs/kanji_state.h"

namespace qe {

namespace {

bool codeset_is(const std::string& codeset, const std::array<const char*, 3>& names) {
    for (const char* n : names)
        if (n && strcasecmp(codeset.c_str(), n) == 0) return true;
    return false;
}

}  // namespace

int kanji_locale_code(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* name = nullptr;
    for (const char* v : {lc_all, lc_ctype, lang}) {
        if (v && *v) {
            name = v;
            break;
        }
    }
    if (!name) return KANJI_NIL;
    const char* dot = std::strchr(name, '.');
    if (!dot) return KANJI_NIL;
    std::string codeset(dot + 1, std::strcspn(dot + 1, "@"));  // ja_JP.UTF-8@modifier
    for (const KanjiCodeRow& r : kanji_codes)
        if (codeset_is(codeset, r.locale_names)) return r.code;
    return KANJI_NIL;
}

void kanji_locale_init(KanjiState& k) {
    int code = kanji_locale_code(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    if (code == KANJI_NIL) return;
    k.display_code = code;
    k.input_code = code;
    k.name_code = code;
    // Text typed into a new buffer is saved as the system writes text.
    if (code == KANJI_UTF8) k.default_fileio_code = code;
}

}  // namespace qe
