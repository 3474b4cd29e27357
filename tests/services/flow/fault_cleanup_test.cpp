#include "services/flow/fault_cleanup.h"

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Register the file at the name as it is now; its slot.
int registered(const std::string& name)
{
    struct stat status {};
    EXPECT_EQ(::lstat(name.c_str(), &status), 0) << name;
    return removeOnFault(name, status.st_dev, status.st_ino);
}

TEST(FaultCleanup, RemovesTheRegisteredFilesStillAtTheirNamesAndNothingElse)
{
    TempDir dir;
    for (const char* name : {"WRITTEN.TMP", "KEPT.BBS", "SWAPPED.TMP", "OTHER.TXT"})
        dir.write(name, "x");
    const int written = registered("WRITTEN.TMP");
    const int kept = registered("KEPT.BBS");
    const int swapped = registered("SWAPPED.TMP");
    for (int slot : {written, kept, swapped})
        ASSERT_NE(slot, noFaultSlot);
    keepOnFault(kept);
    dir.write("NEW.TMP", "another program's");
    fs::rename("NEW.TMP", "SWAPPED.TMP");
    removeFilesOnFault();
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"KEPT.BBS", "OTHER.TXT", "SWAPPED.TMP"}));
    keepOnFault(written);
    keepOnFault(swapped);
}

TEST(FaultCleanup, APathTooLongOrNoSlotLeftIsNotRegistered)
{
    EXPECT_EQ(removeOnFault(std::string(PATH_MAX, 'x'), 0, 0), noFaultSlot);
    std::vector<int> taken;
    for (int slot = removeOnFault("A", 0, 0); slot != noFaultSlot; slot = removeOnFault("A", 0, 0))
        taken.push_back(slot);
    EXPECT_FALSE(taken.empty());
    for (int slot : taken)
        keepOnFault(slot);
    const int again = removeOnFault("A", 0, 0);
    EXPECT_NE(again, noFaultSlot) << "a slot let go is free again";
    keepOnFault(again);
}

} // namespace
