#include "services/files/written_extent.h"

void WrittenExtent::grow(std::uint64_t bytes)
{
    {
        const std::lock_guard lock(mutex_);
        written_ += bytes;
    }
    changed_.notify_all();
}

void WrittenExtent::end()
{
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

bool WrittenExtent::waitBeyond(std::uint64_t received)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return written_ > received || ended_; });
    return written_ > received;
}
