// A private temporary directory for tests that work with real files; it is
// removed with everything in it when the object goes.
#pragma once

#include <string>
#include <string_view>

namespace qe::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

    // Writes bytes to the named file (created or replaced) and returns its path.
    std::string write(std::string_view name, std::string_view bytes) const;
    // The whole content of a file; throws when it cannot be read.
    static std::string read(const std::string& path);
    static bool exists(const std::string& path);
    static int mode(const std::string& path);  // permission bits, -1 when missing

private:
    std::string path_;
};

// Changes the process's directory for the life of the object.
class ScopedChdir {
public:
    explicit ScopedChdir(const std::string& dir);
    ~ScopedChdir();
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

private:
    std::string saved_;
};

}  // namespace qe::test
