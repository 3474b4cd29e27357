#pragma once

#include <string_view>

#include <sys/types.h>

// Files that must not outlive the program, removed by the handler of a fault
// signal (SIGSEGV and the like), which cannot run the program's own clean-up.
// A file is registered with its name prepared in place, so that the removal
// needs nothing but lstat and unlink, both async-signal-safe. Any thread may
// register and let go.

inline constexpr int noFaultSlot = -1;

// Register the file at the path, the one of the device and inode given; the
// slot it takes, or noFaultSlot when the path is too long or every slot is
// taken (the file is then left to the next run).
int removeOnFault(std::string_view path, dev_t device, ino_t inode);

// Take the file of the slot off the list: removed, or kept after all.
void keepOnFault(int slot);

// Remove every registered file whose name still stands for it. Async-signal-safe.
void removeFilesOnFault();
