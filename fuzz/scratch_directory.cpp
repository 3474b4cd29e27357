#include "scratch_directory.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

#include "fuzz_input.h"

namespace {

// Longest resolved DOS name less room for the file names used.
constexpr std::size_t longestDirectoryName = 100;

} // namespace

ScratchDirectory::ScratchDirectory()
    : path_(std::filesystem::temp_directory_path() / ("ZORLX-FUZZ-" + std::to_string(::getpid())))
{
    require(std::filesystem::create_directory(path_), "a fresh scratch directory is made");
    require(path_.is_absolute() && path_.string().size() <= longestDirectoryName,
            "the scratch directory has a DOS name (set TMPDIR to a short absolute folder)");
}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::dosName(std::string_view file) const
{
    std::string name = (path_ / file).string();
    std::ranges::replace(name, '/', '\\');
    return name;
}

void ScratchDirectory::write(std::string_view file, std::string_view bytes) const
{
    std::ofstream out(path_ / file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    require(out.good(), "a scratch file is written");
}

std::string ScratchDirectory::read(std::string_view file) const
{
    std::ifstream in(path_ / file, std::ios::binary);
    require(in.good(), "a scratch file that should be there is read");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> ScratchDirectory::files() const
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.insert(entry.path().filename().string());
    return names;
}

void ScratchDirectory::removeFiles() const
{
    for (const std::string& name : files())
        std::filesystem::remove(path_ / name);
}
