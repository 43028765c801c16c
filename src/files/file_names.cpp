/*
 * Turns typed file names into absolute ones and lists directory entries for completion. Relative
 * names start from the directory kept in `ed.files.directory`, so directory_record or
 * directory_init must have filled it before adjust_name resolves one. Resolution is purely
 * textual: the disk is not consulted, so ".." after a symbolic link removes the link's name. Both
 * listing functions split the prefix at its last '/' and share one directory reader, differing in
 * whether names pass through the kanji name conversion.
 */
#include "files/file_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/editor.h"
#include "codecs/file_name_code.h"
#include "files/file_io.h"
#include "japanese/kanji.h"
#include "japanese/kanji_commands.h"
#include "display/echo.h"

namespace qe {

bool directory_record(Editor& ed) {
    // No fixed limit: a deep directory still works for absolute names.
    char* cwd = ::getcwd(nullptr, 0);
    // A failure leaves the directory recorded earlier in place.
    if (!cwd) return false;
    ed.files.directory = cwd;
    std::free(cwd);
    return true;
}

void directory_init(Editor& ed) {
    if (directory_record(ed)) return;
    screen_finish(ed);
    std::fprintf(stderr, "Can't get current directory!\n");
    std::exit(1);
}

std::string shown_name(const Editor& ed, const char* system) { return name_shown(ed.kanji, system); }

bool system_name(Editor& ed, const char* typed, std::string& system) {
    if (name_for_system(ed.kanji, typed, system)) return true;
    echo_print(ed, "File name has a character that %s cannot hold", kanji_long_name(ed.kanji.name_code));
    return false;
}

namespace {

// Removes the last component of a result that ends with '/'; the root stays.
void drop_component(std::string& r) {
    if (r.size() <= 1) return;
    // The search starts before the final '/': "/a/b/" finds the slash at index 2 and is cut to
    // "/a/". The size test above keeps the subtraction from wrapping.
    std::size_t slash = r.rfind('/', r.size() - 2);
    r.resize(slash == std::string::npos ? 0 : slash + 1);
}

void drop_final_slash(std::string& r) {
    if (!r.empty() && r.back() == '/') r.pop_back();
}

// The start of the result and the rest of the typed name.
const char* start_name(Editor& ed, const char* p, std::string& r) {
    if (p[0] == '/') {
        r = "/";
        return p + 1;
    }
    if (p[0] == '~' && (p[1] == '/' || p[1] == '\0')) {
        const char* home = std::getenv("HOME");
        r = home && *home ? home : "/";  // without a home, "~" is the root
        return p[1] ? p + 2 : p + 1;
    }
    // Also "~user": there is no user database to ask, so it is relative.
    r = ed.files.directory;
    return p;
}

}  // namespace

// Builds the result in `r`, which ends with '/' whenever a new component or ".." is handled;
// drop_component relies on that. With HOME "/home/u", "~/a/../b" grows to "/home/u/a/", falls back
// to "/home/u/" and ends as "/home/u/b". The shared buffer is written only at the end, so a
// refused name leaves the previous result there.
const char* adjust_name(Editor& ed, const char* typed) {
    std::string r;
    const char* p = start_name(ed, typed, r);
    if (!r.empty() && r.back() != '/') r += '/';
    while (*p) {
        if (p[0] == '.' && p[1] == '\0') break;
        if (p[0] == '.' && p[1] == '/') {
            p += 2;
        } else if (p[0] == '.' && p[1] == '.' && (p[2] == '/' || p[2] == '\0')) {
            drop_component(r);
            // A final ".." has no slash to skip; stepping 3 would pass the terminator.
            p += p[2] ? 3 : 2;
        } else if (p[0] == '/') {
            ++p;
        } else {
            // The component takes its slash along, so a '/' met at the top of the loop is a
            // repeated one.
            const char* end = std::strchr(p, '/');
            std::size_t n = end ? static_cast<std::size_t>(end - p) + 1 : std::strlen(p);
            r.append(p, n);
            p += n;
        }
    }
    drop_final_slash(r);
    // Dropping the final slash empties a result that was just the root.
    if (r.empty()) r = "/";
    if (r.size() > FILE_NAME_SIZE - 1) {
        echo_print(ed, "File name too long (over %d bytes)", FILE_NAME_SIZE - 1);
        return nullptr;
    }
    std::memcpy(ed.files.adjusted, r.c_str(), r.size() + 1);
    return ed.files.adjusted;
}

const char* path_last_component(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

// The listing of make_file_list, each entry's name passed through `shown`
// before it is matched and put after the directory part as typed.
template <class Shown>
int list_directory(const std::string& typed_dir, const std::string& system_dir, const char* part,
                   std::vector<std::string>& names, Shown&& shown) {
    names.clear();
    std::size_t part_len = std::strlen(part);
    try {
        std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(system_dir.empty() ? "./" : system_dir.c_str()), ::closedir);
        if (!d) return 0;
        while (const dirent* e = ::readdir(d.get())) {
            std::string entry = shown(e->d_name);
            if (std::strncmp(entry.c_str(), part, part_len) != 0) continue;
            std::string candidate = typed_dir + entry;
            struct stat st;
            // The status is asked under the system's name, since the shown form may differ in
            // bytes. An entry whose stat fails, such as a dangling link, is still listed, without
            // '/'.
            if (::stat((system_dir + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) candidate += '/';
            std::size_t n = candidate.size();
            // A directory ending in ".o" passes, because its '/' is already appended.
            if (n >= 3 && candidate[n - 2] == '.' && candidate[n - 1] == 'o') continue;  // object files
            names.push_back(std::move(candidate));
        }
    } catch (const std::bad_alloc&) {
        names.clear();
        return -1;
    }
    return static_cast<int>(names.size());
}

// The length up to and including the last '/': 4 for "src/fi", which leaves "fi" to match; 0
// without a slash.
std::size_t directory_part(const char* prefix) {
    const char* slash = std::strrchr(prefix, '/');
    return slash ? static_cast<std::size_t>(slash - prefix) + 1 : 0;
}

}  // namespace

int make_file_list(const char* prefix, std::vector<std::string>& names) {
    std::size_t dir_len = directory_part(prefix);
    std::string dir(prefix, dir_len);
    return list_directory(dir, dir, prefix + dir_len, names, [](const char* entry) { return std::string(entry); });
}

int make_shown_file_list(Editor& ed, const char* prefix, std::vector<std::string>& names) {
    std::size_t dir_len = directory_part(prefix);
    std::string dir(prefix, dir_len);
    std::string system_dir;
    if (!name_for_system(ed.kanji, dir, system_dir)) {
        // The list is replaced even when no directory is read, so names from an earlier call don't
        // linger.
        names.clear();
        return 0;
    }
    return list_directory(dir, system_dir, prefix + dir_len, names,
                          [&](const char* entry) { return name_shown(ed.kanji, entry); });
}

}  // namespace qe
