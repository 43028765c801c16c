// The C library's iconv as a reference converter for the tests.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>

namespace qe::test {

// One iconv conversion, reset for every text.
class Converter {
public:
    Converter(const char* from, const char* to) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // False when any of the text cannot be converted.
    bool run(const std::string& text, std::string* out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out->assign(text.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(text.data());
        std::size_t in_left = text.size();
        char* o = out->data();
        std::size_t out_left = out->size();
        bool ok = iconv(cd_, &in, &in_left, &o, &out_left) != static_cast<std::size_t>(-1) &&
                  iconv(cd_, nullptr, nullptr, &o, &out_left) != static_cast<std::size_t>(-1);
        out->resize(out->size() - out_left);
        return ok;
    }

private:
    iconv_t cd_;
};

}  // namespace qe::test
