#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

// A directory of the fuzz target's own under the temporary folder, removed
// when the target ends. The working directory stays as it is, since
// libFuzzer reads and writes its corpus relative to it: the program is given
// the files' absolute DOS names. The directory's name is in capitals, so that
// the upper-cased DOS name reaches it and no other.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // The name the program opens the file by.
    std::string dosName(std::string_view file) const;

    void write(std::string_view file, std::string_view bytes) const;
    std::string read(std::string_view file) const;
    std::set<std::string> files() const;
    void removeFiles() const;

private:
    std::filesystem::path path_;
};
