/*
 * Gives tests real files in a directory of their own and a working directory that is put back,
 * both tied to object lifetime; failures in set-up, writing or reading throw.
 */
#include "support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qe::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qe-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(std::string_view name, std::string_view bytes) const {
    std::string p = file(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p);
    return p;
}

std::string TempDir::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempDir::exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling symlink exists here while mode() gives -1 for it.
    return ::lstat(path.c_str(), &st) == 0;
}

int TempDir::mode(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

ScopedChdir::ScopedChdir(const std::string& dir) : saved_(std::filesystem::current_path().string()) {
    if (::chdir(dir.c_str()) != 0) throw std::runtime_error("cannot chdir to " + dir);
}

ScopedChdir::~ScopedChdir() {
    // Later tests would run in the wrong directory, and a destructor cannot throw, so the process
    // stops.
    if (::chdir(saved_.c_str()) != 0) std::abort();
}

}  // namespace qe::test
