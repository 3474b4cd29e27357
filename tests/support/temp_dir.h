#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory under the system's temporary folder, made the current
// directory for the test's lifetime and removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Write a file (relative to the directory) with exactly these bytes.
    void write(const std::filesystem::path& name, std::string_view bytes) const;
    // The bytes of a file; fails the test when it is missing.
    std::string read(const std::filesystem::path& name) const;
    bool exists(const std::filesystem::path& name) const;
    // The names of everything the directory holds, hidden ones too, in byte
    // order.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};
