#include "services/flow/fault_cleanup.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A conversion has two files of its own at a time; room for a few more.
constexpr std::size_t slotCount = 8;

struct FaultSlot {
    std::array<char, PATH_MAX> path{};
    dev_t device = 0;
    ino_t inode = 0;
    // Set once the rest is written, cleared before it is written again: a
    // handler sees a slot whole or not at all.
    volatile std::sig_atomic_t used = 0;
};

std::array<FaultSlot, slotCount> slots;

} // namespace

int removeOnFault(std::string_view path, dev_t device, ino_t inode)
{
    if (path.size() >= PATH_MAX)
        return noFaultSlot;
    for (std::size_t index = 0; index < slots.size(); ++index) {
        FaultSlot& slot = slots[index];
        if (slot.used != 0)
            continue;
        std::memcpy(slot.path.data(), path.data(), path.size());
        slot.path[path.size()] = '\0';
        slot.device = device;
        slot.inode = inode;
        std::atomic_signal_fence(std::memory_order_release);
        slot.used = 1;
        return static_cast<int>(index);
    }
    return noFaultSlot;
}

void keepOnFault(int slot)
{
    if (slot != noFaultSlot)
        slots[static_cast<std::size_t>(slot)].used = 0;
}

void removeFilesOnFault()
{
    for (FaultSlot& slot : slots) {
        if (slot.used == 0)
            continue;
        std::atomic_signal_fence(std::memory_order_acquire);
        struct stat status {};
        if (::lstat(slot.path.data(), &status) == 0 && status.st_dev == slot.device && status.st_ino == slot.inode)
            ::unlink(slot.path.data());
        slot.used = 0;
    }
}
