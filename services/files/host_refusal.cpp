#include "services/files/host_refusal.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace {

struct ErrorNumberRefusal {
    int errorNumber;
    Refusal refusal;
};

constexpr ErrorNumberRefusal errorNumberRefusals[] = {
    {ENOENT, Refusal::missingFile},
    {ENOTDIR, Refusal::notADirectory},
    {EISDIR, Refusal::isADirectory},
    {EACCES, Refusal::accessDenied},
    {EPERM, Refusal::accessDenied},
    {EWOULDBLOCK, Refusal::sharingConflict},
    {ETXTBSY, Refusal::sharingConflict},
    {EROFS, Refusal::readOnlyMedium},
    {ENOSPC, Refusal::noSpace},
    {EFBIG, Refusal::noSpace},
    {EDQUOT, Refusal::noSpace},
    {EIO, Refusal::ioError},
    {ENOMEDIUM, Refusal::noMedium},
    {EMEDIUMTYPE, Refusal::unknownMedium},
    {ENXIO, Refusal::noDevice},
    {ENODEV, Refusal::noDevice},
    {EMFILE, Refusal::noFreeHandle},
    {ENFILE, Refusal::noFreeHandle},
    {ENAMETOOLONG, Refusal::nameTooLong},
};

// The reason a message gives for each refusal, in the order of Refusal.
constexpr FailureReason refusalReasons[] = {
    FailureReason::noSuchFile,       FailureReason::noSuchFolder,       FailureReason::notAFolder,
    FailureReason::isAFolder,        FailureReason::permissionDenied,   FailureReason::heldElsewhere,
    FailureReason::readOnlyFileSystem, FailureReason::noSpace,          FailureReason::ioError,
    FailureReason::noMedium,         FailureReason::unknownMedium,      FailureReason::noDevice,
    FailureReason::tooManyOpenFiles, FailureReason::nameTooLong,        FailureReason::listingChanged,
    FailureReason::hostError,
};
static_assert(std::size(refusalReasons) == static_cast<std::size_t>(Refusal::other) + 1);

constexpr std::size_t requestCount = 6;

struct RefusalCodes {
    Refusal refusal;
    // ErrorCode values by request: openForReading, openForWriting, create,
    // read, write, remove.
    std::array<std::int16_t, requestCount> codes;
};

// 25 device fault, 53 file not found, 57 device I/O error, 61 disk full,
// 64 bad file name, 67 too many files, 68 device unavailable, 70 permission
// denied, 71 disk not ready, 72 disk-media error, 75 path/file access error,
// 76 path not found. A file another program changed as it was read had been
// shared with it, as a file another program holds is. The missing-file cell of openForWriting is never
// consulted: that refusal makes the open create the file. A write refused for
// an I/O error is the device's write fault.
constexpr RefusalCodes refusalCodes[] = {
    {Refusal::missingFile, {53, 67, 67, 75, 75, 53}},
    {Refusal::missingDirectory, {76, 76, 76, 75, 75, 53}},
    {Refusal::notADirectory, {76, 76, 76, 75, 75, 53}},
    {Refusal::isADirectory, {75, 75, 75, 75, 75, 53}},
    {Refusal::accessDenied, {75, 75, 75, 75, 75, 75}},
    {Refusal::sharingConflict, {70, 70, 70, 70, 70, 70}},
    {Refusal::readOnlyMedium, {70, 70, 70, 70, 70, 70}},
    {Refusal::noSpace, {53, 67, 67, 75, 61, 53}},
    {Refusal::ioError, {57, 57, 57, 57, 25, 57}},
    {Refusal::noMedium, {71, 71, 71, 71, 71, 71}},
    {Refusal::unknownMedium, {72, 72, 72, 72, 72, 72}},
    {Refusal::noDevice, {68, 68, 68, 68, 68, 68}},
    {Refusal::noFreeHandle, {53, 67, 67, 75, 75, 53}},
    {Refusal::nameTooLong, {64, 64, 64, 64, 64, 64}},
    {Refusal::changedWhileRead, {70, 70, 70, 70, 70, 70}},
    {Refusal::other, {53, 67, 67, 75, 75, 53}},
};

constexpr bool rowsFollowTheRefusals()
{
    for (std::size_t row = 0; row < std::size(refusalCodes); ++row)
        if (refusalCodes[row].refusal != static_cast<Refusal>(row))
            return false;
    return std::size(refusalCodes) == static_cast<std::size_t>(Refusal::other) + 1;
}
static_assert(rowsFollowTheRefusals());

// Whether the directory part of the path (up to its last "/") names an
// existing directory; a path without one has the working directory.
bool directoryPartExists(std::string_view hostPath)
{
    const std::size_t lastSlash = hostPath.rfind('/');
    if (lastSlash == std::string_view::npos)
        return true;
    const std::string directory(hostPath.substr(0, lastSlash + 1));
    struct stat status {};
    return ::stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The path as a message shows it: relative to the working directory without
// the leading "./".
std::string shownPath(std::string_view hostPath)
{
    return std::string(hostPath.starts_with("./") ? hostPath.substr(2) : hostPath);
}

// Whether something other than a plain file or a directory is at the path: a
// device, a FIFO or a socket, which the host refuses as having no device.
bool specialFileAt(std::string_view hostPath)
{
    struct stat status {};
    return !hostPath.empty() && ::lstat(std::string(hostPath).c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
           !S_ISDIR(status.st_mode);
}

FailureReason reasonOf(FileRequest request, Refusal refusal)
{
    if (request == FileRequest::create && refusal == Refusal::accessDenied)
        return FailureReason::folderNotWritable;
    return refusalReasons[static_cast<std::size_t>(refusal)];
}

} // namespace

Refusal refusalOf(int errorNumber, std::string_view hostPath)
{
    for (ErrorNumberRefusal entry : errorNumberRefusals)
        if (entry.errorNumber == errorNumber) {
            if (entry.refusal == Refusal::missingFile && !directoryPartExists(hostPath))
                return Refusal::missingDirectory;
            return entry.refusal;
        }
    return Refusal::other;
}

ErrorCode failureCodeOf(FileRequest request, Refusal refusal)
{
    return ErrorCode{refusalCodes[static_cast<std::size_t>(refusal)].codes[static_cast<std::size_t>(request)]};
}

void raiseRefusal(FileRequest request, int errorNumber, std::string_view hostPath)
{
    const Refusal refusal = refusalOf(errorNumber, hostPath);
    FailureReason reason = reasonOf(request, refusal);
    if (refusal == Refusal::noDevice && specialFileAt(hostPath))
        reason = FailureReason::notRegularFile;
    const std::string detail = reason == FailureReason::hostError ? std::strerror(errorNumber) : "";
    raiseFailure(failureCodeOf(request, refusal), reason, shownPath(hostPath), detail);
}

void raiseRefusal(FileRequest request, Refusal refusal, std::string_view hostPath)
{
    const FailureReason reason = reasonOf(request, refusal);
    raiseRefusal(request, refusal, hostPath, reason == FailureReason::hostError ? FailureReason::unstated : reason);
}

void raiseRefusal(FileRequest request, Refusal refusal, std::string_view hostPath, FailureReason reason)
{
    raiseFailure(failureCodeOf(request, refusal), reason, shownPath(hostPath));
}
