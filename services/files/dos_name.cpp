#include "services/files/dos_name.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

#include "services/flow/error_code.h"
#include "services/text/text_rules.h"

void forEachEntry(const std::string& directory, const std::function<void(std::string_view)>& visit)
{
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(directory.c_str()), ::closedir);
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing.get()))
        visit(std::string_view(entry->d_name));
}

namespace {

constexpr char currentDrive = 'C';

// Counted over the drive and the components the name gives: the inherited
// working directory can be far longer than DOS ever allowed.
constexpr std::size_t longestResolvedName = 129;

// Besides the control bytes below 32, the bytes no component may hold.
constexpr std::string_view forbiddenCharacters = "\"+,:;<=>[]|";
constexpr std::string_view wildcardCharacters = "*?";

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, {}, upperCaseByte, upperCaseByte);
}

bool isDosSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool isHostSeparator(char c)
{
    return c == '/';
}

// The non-empty pieces between separators.
template <typename IsSeparator>
std::vector<std::string_view> splitPath(std::string_view path, IsSeparator isSeparator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= path.size(); ++at)
        if (at == path.size() || isSeparator(path[at])) {
            if (at > start)
                pieces.push_back(path.substr(start, at - start));
            start = at + 1;
        }
    return pieces;
}

// The name without its drive. Every drive but the current one is missing.
std::string_view withoutDrive(std::string_view name)
{
    bool hasDrive = name.size() >= 2 && name[1] == ':' && upperCaseByte(name[0]) >= 'A' && upperCaseByte(name[0]) <= 'Z';
    if (!hasDrive)
        return name;
    if (upperCaseByte(name[0]) != currentDrive)
        raiseFailure(ErrorCode::deviceUnavailable, FailureReason::noDrive, std::string(name),
                     std::string(1, upperCaseByte(name[0])));
    return name.substr(2);
}

std::vector<std::string> workingDirectoryComponents()
{
    std::error_code error;
    std::string directory = std::filesystem::current_path(error).string();
    if (error)
        raiseFailure(ErrorCode::deviceUnavailable, FailureReason::noWorkingFolder);
    std::vector<std::string> components;
    for (std::string_view component : splitPath(directory, isHostSeparator))
        components.emplace_back(component);
    return components;
}

// The name's components after "." and ".." are applied.
struct Components {
    std::vector<std::string> inherited; // what is left of the working directory
    std::size_t climbed = 0;            // working directories removed by ".."
    std::vector<std::string> given;     // checked and upper-cased
    bool hasWildcard = false;
};

// Check a component the name gives by the DOS rules, and upper-case it when
// its letters are taken as capitals.
std::string checkedComponent(std::string_view name, std::string_view component, NameSpelling spelling,
                             bool& hasWildcard)
{
    const auto forbidden = std::ranges::find_if(component, [](char c) {
        return static_cast<unsigned char>(c) < 32 || forbiddenCharacters.find(c) != std::string_view::npos;
    });
    if (forbidden != component.end())
        raiseFailure(ErrorCode::badFileName, FailureReason::forbiddenCharacter, std::string(name),
                     std::string(1, *forbidden));
    if (component.front() == '.' || std::ranges::count(component, '.') > 1)
        raiseFailure(ErrorCode::badFileName, FailureReason::misplacedDot, std::string(name));
    hasWildcard = hasWildcard || component.find_first_of(wildcardCharacters) != std::string_view::npos;
    return spelling == NameSpelling::capitals ? upperCase(component) : std::string(component);
}

void climb(Components& parts, std::string_view name)
{
    if (!parts.given.empty()) {
        parts.given.pop_back();
    } else if (!parts.inherited.empty()) {
        parts.inherited.pop_back();
        ++parts.climbed;
    } else {
        raiseFailure(ErrorCode::badFileName, FailureReason::aboveRoot, std::string(name));
    }
}

void addComponent(Components& parts, std::string_view name, std::string_view component, NameSpelling spelling)
{
    if (component == ".")
        return;
    if (component == "..")
        climb(parts, name);
    else
        parts.given.push_back(checkedComponent(name, component, spelling, parts.hasWildcard));
}

std::size_t resolvedLength(const Components& parts)
{
    std::size_t length = 2; // drive and colon
    for (const std::string& component : parts.given)
        length += 1 + component.size();
    return length;
}

// The entries of the directory equal to the component ignoring ASCII case,
// in byte order.
std::vector<std::string> entriesIgnoringCase(const std::string& directory, const std::string& component)
{
    std::vector<std::string> found;
    forEachEntry(directory, [&](std::string_view entry) {
        if (equalIgnoringAsciiCase(entry, component))
            found.emplace_back(entry);
    });
    std::ranges::sort(found);
    return found;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

// The host's entry for a component: the component itself when it exists, else
// an entry equal to it ignoring ASCII case, else the component in capitals (a
// file still to be created, or a name the host will refuse). Of several such
// entries the capitals take the first in byte order; a name given as it is
// spelt has no first, and is refused.
std::string entryOnHost(std::string_view name, const std::string& directory, const std::string& component,
                        NameSpelling spelling)
{
    struct stat status {};
    if (::lstat((directory + component).c_str(), &status) == 0 || errno != ENOENT)
        return component;
    const std::vector<std::string> found = entriesIgnoringCase(directory, component);
    if (found.size() > 1 && spelling == NameSpelling::asGiven)
        raiseFailure(ErrorCode::fileNotFound, FailureReason::caseAmbiguous, std::string(name), joined(found));
    return found.empty() ? upperCase(component) : found.front();
}

DosName locate(std::string_view given, const Components& parts, bool absolute, NameSpelling spelling)
{
    DosName name;
    name.hasWildcard = parts.hasWildcard;
    name.resolvedDirectory = {currentDrive, ':'};
    for (const std::string& directory : parts.inherited)
        name.resolvedDirectory += '\\' + directory;
    name.hostDirectory = absolute ? "/" : "./";
    for (std::size_t level = 0; level < parts.climbed; ++level)
        name.hostDirectory += "../";
    for (std::size_t index = 0; index + 1 < parts.given.size(); ++index) {
        std::string directory = entryOnHost(given, name.hostDirectory, parts.given[index], spelling);
        name.resolvedDirectory += '\\' + directory;
        name.hostDirectory += directory + '/';
    }
    if (!parts.given.empty())
        name.entry = entryOnHost(given, name.hostDirectory, parts.given.back(), spelling);
    return name;
}

bool isOrdinaryFile(const std::string& hostPath)
{
    struct stat status {};
    return ::stat(hostPath.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::pair<std::string_view, std::string_view> splitAtLastDot(std::string_view name)
{
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

bool matchesPatternPart(std::string_view part, std::string_view pattern)
{
    std::size_t at = 0;
    for (char wanted : pattern) {
        if (wanted == '*')
            return true;
        if (at == part.size()) {
            if (wanted != '?')
                return false;
            continue;
        }
        if (wanted != '?' && upperCaseByte(wanted) != upperCaseByte(part[at]))
            return false;
        ++at;
    }
    return at == part.size();
}

} // namespace

DosName resolveDosName(std::string_view name, NameSpelling spelling)
{
    std::string_view path = withoutDrive(name);
    bool absolute = !path.empty() && isDosSeparator(path.front());
    Components parts;
    if (!absolute)
        parts.inherited = workingDirectoryComponents();
    for (std::string_view component : splitPath(path, isDosSeparator))
        addComponent(parts, name, component, spelling);
    if (resolvedLength(parts) > longestResolvedName)
        raiseFailure(ErrorCode::badFileName, FailureReason::pathTooLong, std::string(name));
    return locate(name, parts, absolute, spelling);
}

bool matchesDosPattern(std::string_view entry, std::string_view pattern)
{
    auto [entryBase, entryExtension] = splitAtLastDot(entry);
    auto [patternBase, patternExtension] = splitAtLastDot(pattern);
    return matchesPatternPart(entryBase, patternBase) && matchesPatternPart(entryExtension, patternExtension);
}

std::vector<std::string> matchingFiles(const DosName& name)
{
    std::vector<std::string> matches;
    if (!name.hasWildcard) {
        if (isOrdinaryFile(name.hostPath()))
            matches.push_back(name.entry);
        return matches;
    }
    forEachEntry(name.hostDirectory, [&](std::string_view entry) {
        if (!entry.starts_with('.') && matchesDosPattern(entry, name.entry) &&
            isOrdinaryFile(name.hostDirectory + std::string(entry)))
            matches.emplace_back(entry);
    });
    std::ranges::sort(matches);
    return matches;
}

bool filePresent(std::string_view name)
{
    return !matchingFiles(resolveDosName(name)).empty();
}
