#include "support/temp_dir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace {

// Longest resolved DOS name less room for the file names used.
constexpr std::size_t longestDirectoryName = 100;

// A directory of a name no other made: the process's own number and a count
// of the directories it made.
std::filesystem::path freshDirectory()
{
    static int made = 0;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int tries = 0; tries < 1000; ++tries) {
        const std::filesystem::path path =
            base / ("ZORLX-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        std::error_code error;
        if (std::filesystem::create_directory(path, error))
            return path;
    }
    throw std::runtime_error("cannot make a temporary directory");
}

} // namespace

TempDir::TempDir(Entered entered) : path_(freshDirectory())
{
    if (entered == Entered::yes) {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
}

TempDir::~TempDir()
{
    std::error_code ignored;
    if (!previous_.empty())
        std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::dosName(std::string_view name) const
{
    if (!path_.is_absolute() || path_.string().size() > longestDirectoryName)
        throw std::runtime_error("the temporary directory has no DOS name: set TMPDIR to a short absolute folder");
    std::string dos = (path_ / name).string();
    std::ranges::replace(dos, '/', '\\');
    return dos;
}

void TempDir::write(const std::filesystem::path& name, std::string_view bytes) const
{
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + name.string());
}

std::string TempDir::read(const std::filesystem::path& name) const
{
    std::ifstream in(path_ / name, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + name.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempDir::exists(const std::filesystem::path& name) const
{
    return std::filesystem::exists(path_ / name);
}

std::vector<std::string> TempDir::entries() const
{
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

void TempDir::removeEntries() const
{
    for (const std::string& name : entries())
        std::filesystem::remove_all(path_ / name);
}
