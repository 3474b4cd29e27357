#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory under the system's temporary folder, removed with all it
// holds afterwards. Its name is in capitals and digits, so that the DOS name
// of a file in it, which the program upper-cases, reaches it and no other.
class TempDir {
public:
    // Whether the directory is the current one for the object's lifetime. A
    // fuzz target keeps its own: libFuzzer reads and writes its corpus
    // relative to it.
    enum class Entered { yes, no };

    explicit TempDir(Entered entered = Entered::yes);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The name the program opens a file of the directory by: its absolute
    // path with backslashes. Fails when the path is too long for a DOS name
    // (TMPDIR should then name a short absolute folder).
    std::string dosName(std::string_view name) const;

    // Write a file (relative to the directory) with exactly these bytes.
    void write(const std::filesystem::path& name, std::string_view bytes) const;
    // The bytes of a file; fails the test when it is missing.
    std::string read(const std::filesystem::path& name) const;
    bool exists(const std::filesystem::path& name) const;
    // The names of everything the directory holds, hidden ones too, in byte
    // order.
    std::vector<std::string> entries() const;
    // Remove everything the directory holds.
    void removeEntries() const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};
