#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A stdio stream that collects what is written to it in memory.
class CapturedStream {
public:
    CapturedStream() : stream_(open_memstream(&bytes_, &size_)) {}
    ~CapturedStream()
    {
        std::fclose(stream_);
        std::free(bytes_);
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* stream() { return stream_; }

    // Everything written so far.
    std::string text()
    {
        std::fflush(stream_);
        return {bytes_, size_};
    }

private:
    char* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};
