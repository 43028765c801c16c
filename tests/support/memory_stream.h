// A stdio stream that writes into memory, for testing code that writes to
// a FILE*.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qe::test {

class MemoryStream {
public:
    MemoryStream() : stream_(open_memstream(&data_, &size_)) {}
    ~MemoryStream() {
        if (stream_) std::fclose(stream_);
        std::free(data_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    std::FILE* get() const { return stream_; }

    // How many bytes have been written, and what, from byte `start` on.
    std::size_t size() {
        std::fflush(stream_);
        return size_;
    }
    std::string written(std::size_t start = 0) {
        std::size_t n = size();
        return start < n ? std::string(data_ + start, n - start) : std::string();
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

}  // namespace qe::test
