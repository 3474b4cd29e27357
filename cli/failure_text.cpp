#include "cli/failure_text.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "conversion/companion_name.h"
#include "conversion/listing_type.h"
#include "services/files/dos_name.h"
#include "services/flow/failure_messages.h"

namespace {

// What fills the "{}" of a reason's words.
enum class Filling : std::uint8_t {
    none,
    detail,  // the failure's detail
    renamed, // the listing's name with the extension LST, as a name to rename it to
};

struct ReasonWords {
    FailureReason reason;
    std::string_view words;
    Filling filling = Filling::none;
};

constexpr ReasonWords reasonWords[] = {
    {FailureReason::noSuchFile, "no such file"},
    {FailureReason::noSuchFolder, "no such folder"},
    {FailureReason::notAFolder, "a folder of its path is a file"},
    {FailureReason::isAFolder, "it is a folder, not a file"},
    {FailureReason::permissionDenied, "permission denied"},
    {FailureReason::folderNotWritable, "cannot create it: the folder is read-only"},
    {FailureReason::readOnlyFileSystem, "the file system is read-only"},
    {FailureReason::heldElsewhere, "another program holds it"},
    {FailureReason::listingChanged,
     "the listing changed while it was read; try again when the board has finished writing it"},
    {FailureReason::otherUsersFile, "another user's file, which is never written over; remove it"},
    {FailureReason::noSpace, "no space left on the disk"},
    {FailureReason::ioError, "input/output error"},
    {FailureReason::noMedium, "no medium in the drive"},
    {FailureReason::unknownMedium, "the medium is of an unknown type"},
    {FailureReason::noDevice, "no such device"},
    {FailureReason::notRegularFile, "not a regular file"},
    {FailureReason::linkNotWritten, "a link, which is never written through"},
    {FailureReason::tooManyOpenFiles, "too many open files"},
    {FailureReason::nameTooLong, "the name is too long for the file system"},
    {FailureReason::noHiddenName,
     "cannot create the hidden file that replaces it: every hidden name for it (.NAME.PID-N) is taken"},
    {FailureReason::hostError, "{}", Filling::detail},
    {FailureReason::noDrive, "no drive {}: (only C: stands for /)", Filling::detail},
    {FailureReason::forbiddenCharacter, "a name may not hold the character '{}'", Filling::detail},
    {FailureReason::misplacedDot, "a name holds at most one dot, and not at its start"},
    {FailureReason::aboveRoot, "'..' goes above the root folder"},
    {FailureReason::pathTooLong, "the path is longer than 129 characters"},
    {FailureReason::wildcard, "a wildcard names no single file"},
    {FailureReason::caseAmbiguous, "only names that differ in case match it ({}); give the one meant as it is spelt",
     Filling::detail},
    {FailureReason::noWorkingFolder, "the working folder cannot be found"},
    {FailureReason::noExtension, "a listing needs an extension; rename it, for instance to {}", Filling::renamed},
    {FailureReason::listingIsConverted,
     "the converted listing would replace it; rename it, for instance to {}", Filling::renamed},
    {FailureReason::convertedNameIsLink,
     "{}, the converted listing's name, is a link to it; remove the link or rename the listing", Filling::detail},
    {FailureReason::listingIsIntermediate,
     "the intermediate file would overwrite it; rename it, for instance to {}", Filling::renamed},
    {FailureReason::lineTooLong, "a line is longer than 32,767 bytes"},
};

constexpr std::string_view listingInUse = "another program is converting or holds this listing";

// What the codes a configuration's loader raises mean there.
struct CodeWords {
    ErrorCode code;
    std::string_view words;
};
constexpr CodeWords configurationWords[] = {
    {ErrorCode::inputPastEnd, "the file ends inside a type, or lines follow the last one (`zorlx check` explains)"},
    {ErrorCode::overflow, "a number outside -32768 to 32767"},
    {ErrorCode::typeMismatch, "a number that does not read as one (a type suffix that does not fit it)"},
};

// A field of a six-line type that fails the passes when it is below its
// lowest usable value: they fail on the first line that uses it.
struct UnusableField {
    std::int16_t ListingType::*field;
    std::int16_t lowest;
    std::string_view words;
};
constexpr UnusableField unusableFields[] = {
    {&ListingType::dotColumn, 2, "the type's dot column ({}) is below 2"},
    {&ListingType::nameColumn, 1, "the type's name column ({}) is below 1"},
    {&ListingType::descriptionColumn, 1, "the type's description column ({}) is below 1"},
    {&ListingType::markerLength, 0, "the type's marker length ({}) is negative"},
};

// The last component of a path, DOS or host.
std::string_view lastComponent(std::string_view path)
{
    return path.substr(path.find_last_of("\\/") + 1);
}

// The listing's own name with the extension LST in place of its own.
std::string renamed(std::string_view path)
{
    const std::string_view name = lastComponent(path);
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot)) + ".LST";
}

std::string reasonText(const Failure& failure)
{
    const auto* found = std::ranges::find(reasonWords, failure.reason, &ReasonWords::reason);
    if (found == std::end(reasonWords))
        return failureMessageLine(failure.code);
    std::string words(found->words);
    const std::size_t slot = words.find("{}");
    if (found->filling == Filling::detail)
        words.replace(slot, 2, failure.detail);
    else if (found->filling == Filling::renamed)
        words.replace(slot, 2, renamed(failure.file));
    return words;
}

std::string codeSuffix(ErrorCode code)
{
    return " (code " + std::to_string(static_cast<int>(code)) + ")";
}

std::string withCode(std::string_view subject, std::string_view words, ErrorCode code)
{
    return std::string(subject) + ": " + std::string(words) + codeSuffix(code);
}

// Whether the failure concerns the file the name stands for. Names that
// cannot be resolved stand for no file.
bool concerns(const Failure& failure, std::string_view name)
{
    try {
        return failure.file == name || failure.file == hostPathOf(name);
    } catch (const Failure&) {
        return false;
    }
}

std::string intermediateOf(std::string_view listing)
{
    try {
        return companionName(listing, "TMP");
    } catch (const Failure&) {
        return {};
    }
}

} // namespace

std::string hostPathOf(std::string_view name)
{
    std::string path = resolveDosName(name, NameSpelling::asGiven).hostPath();
    return path.starts_with("./") ? path.substr(2) : path;
}

std::string failureText(const Failure& failure, std::string_view given)
{
    const bool ownFile = failure.file.empty() || concerns(failure, given);
    return withCode(ownFile ? given : std::string_view(failure.file), reasonText(failure), failure.code);
}

std::string listingFailureText(const Failure& failure, std::string_view listing)
{
    const std::string intermediate = intermediateOf(listing);
    const bool aboutTheListing = failure.file.empty() || concerns(failure, listing) ||
                                 (!intermediate.empty() && concerns(failure, intermediate));
    if (failure.reason == FailureReason::heldElsewhere && aboutTheListing)
        return withCode(listing, listingInUse, failure.code);
    return failureText(failure, listing);
}

std::string listingFailureText(const Failure& failure, std::string_view listing, const ListingType& type)
{
    const bool sixLineType = type.layout == nullptr;
    const auto* unusable = std::ranges::find_if(
        unusableFields, [&](const UnusableField& field) { return type.*field.field < field.lowest; });
    if (failure.code != ErrorCode::illegalFunctionCall || failure.reason != FailureReason::unstated || !sixLineType ||
        unusable == std::end(unusableFields))
        return listingFailureText(failure, listing);
    std::string words(unusable->words);
    words.replace(words.find("{}"), 2, std::to_string(type.*unusable->field));
    return withCode(listing, words, failure.code);
}

std::string configurationFailureText(const Failure& failure, std::string_view configuration,
                                     std::string_view where)
{
    if (failure.reason == FailureReason::noSuchFile && configuration == configurationName) {
        std::error_code error;
        const std::string folder = std::filesystem::current_path(error).string();
        return "no " + std::string(configurationName) + " in " + folder + " (give --config FILE, or --types FILE for a types file alone)" +
               codeSuffix(failure.code);
    }
    const auto* found = std::ranges::find(configurationWords, failure.code, &CodeWords::code);
    if (failure.reason == FailureReason::unstated && found != std::end(configurationWords))
        return withCode(where, found->words, failure.code);
    return failureText(failure, where);
}
