#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// How much of a file being written has reached the host, shared by its
// writer and a reader that follows it on another thread: the reader waits at
// the end of what is there until more is written or the writing has ended.
class WrittenExtent {
public:
    // The writer handed `bytes` more to the host.
    void grow(std::uint64_t bytes);

    // Nothing more will be written: the writer closed, or the reader is to
    // stop following. What is there by now is all the reader reads.
    void end();

    // Wait until more than `received` bytes have reached the host or the
    // writing has ended; whether more than `received` have.
    bool waitBeyond(std::uint64_t received);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t written_ = 0;
    bool ended_ = false;
};
