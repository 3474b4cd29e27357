#include "services/flow/fault_cleanup.h"

#include <array>
#include <atomic>
#include <climits>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A conversion has two files of its own at a time; room for a few more.
constexpr std::size_t slotCount = 8;

// A slot is claimed by one thread, written, then shown to the handlers: they
// see it whole or not at all. Lock-free atomics are safe in a handler.
enum SlotState : int { freeSlot, beingWritten, registered };
static_assert(std::atomic<int>::is_always_lock_free);

struct FaultSlot {
    std::array<char, PATH_MAX> path{};
    dev_t device = 0;
    ino_t inode = 0;
    std::atomic<int> state = freeSlot;
};

std::array<FaultSlot, slotCount> slots;

} // namespace

int removeOnFault(std::string_view path, dev_t device, ino_t inode)
{
    if (path.size() >= PATH_MAX)
        return noFaultSlot;
    for (std::size_t index = 0; index < slots.size(); ++index) {
        FaultSlot& slot = slots[index];
        int expected = freeSlot;
        if (!slot.state.compare_exchange_strong(expected, beingWritten))
            continue;
        std::memcpy(slot.path.data(), path.data(), path.size());
        slot.path[path.size()] = '\0';
        slot.device = device;
        slot.inode = inode;
        slot.state.store(registered, std::memory_order_release);
        return static_cast<int>(index);
    }
    return noFaultSlot;
}

void keepOnFault(int slot)
{
    if (slot != noFaultSlot)
        slots[static_cast<std::size_t>(slot)].state.store(freeSlot);
}

void removeFilesOnFault()
{
    for (FaultSlot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) != registered)
            continue;
        struct stat status {};
        if (::lstat(slot.path.data(), &status) == 0 && status.st_dev == slot.device && status.st_ino == slot.inode)
            ::unlink(slot.path.data());
    }
}
