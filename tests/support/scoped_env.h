// Sets or removes environment variables for the life of the object and
// puts back what was there before, so a test leaves the process
// environment as it found it.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace qe::test {

class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Remembers the variable's present value (only the first time), so that
    // it is restored even when code called meanwhile changes it.
    ScopedEnv& keep(const std::string& name) {
        if (!saved_.count(name)) {
            const char* v = std::getenv(name.c_str());
            saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        return *this;
    }
    ScopedEnv& set(const std::string& name, const std::string& value) {
        keep(name);
        ::setenv(name.c_str(), value.c_str(), 1);
        return *this;
    }
    ScopedEnv& unset(const std::string& name) {
        keep(name);
        ::unsetenv(name.c_str());
        return *this;
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace qe::test
