#include "services/files/host_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr mode_t newFileMode = 0666; // narrowed by the umask
constexpr mode_t scratchFileMode = 0600;
constexpr mode_t permissionBits = 07777;
// An open for writing never follows a link at the name and never waits.
constexpr int writingFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// How many names a replacing file tries before it gives up on the directory.
constexpr int replacingNameAttempts = 100;

// The devices a write never waits on, which stand for an empty sink and a
// full disk: null, zero and full.
bool isNullDevice(const struct stat& status)
{
    constexpr unsigned memoryDevices = 1;
    constexpr unsigned nullDevices[] = {3, 5, 7};
    return S_ISCHR(status.st_mode) && major(status.st_rdev) == memoryDevices &&
           std::ranges::find(nullDevices, minor(status.st_rdev)) != std::end(nullDevices);
}

// A refused lock is a sharing conflict whatever the host calls it; a file
// system without record locks has none to honour.
int lockError(int errorNumber)
{
    if (errorNumber == EACCES || errorNumber == EAGAIN)
        return EWOULDBLOCK;
    return errorNumber == ENOLCK || errorNumber == EINVAL ? 0 : errorNumber;
}

// The directory that holds the name's file, as the host takes it.
std::string directoryOf(const DosName& name)
{
    return name.hostDirectory.empty() ? "." : name.hostDirectory;
}

bool sameTime(const struct timespec& one, const struct timespec& other)
{
    return one.tv_sec == other.tv_sec && one.tv_nsec == other.tv_nsec;
}

// Create a new scratch file at the path, private to the program. A file that
// took the name meanwhile is another program's.
Descriptor createScratchOnHost(const std::string& hostPath)
{
    int number = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                        scratchFileMode);
    if (number < 0 && errno == EEXIST)
        raiseRefusal(FileRequest::create, Refusal::sharingConflict, hostPath);
    if (number < 0)
        raiseRefusal(FileRequest::create, errno, hostPath);
    return Descriptor(number);
}

// The extended attributes of the file at the path (its ACL among them) set
// on the open file, each where this user may set it.
void copyExtendedAttributes(const std::string& fromPath, int to)
{
    ssize_t listSize = ::llistxattr(fromPath.c_str(), nullptr, 0);
    if (listSize <= 0)
        return;
    std::vector<char> names(static_cast<std::size_t>(listSize));
    listSize = ::llistxattr(fromPath.c_str(), names.data(), names.size());
    const std::size_t listEnd = listSize > 0 ? static_cast<std::size_t>(listSize) : 0;
    std::vector<char> value;
    // The names follow one another, each ended by a 0 byte.
    for (std::size_t at = 0; at < listEnd; at += std::strlen(&names[at]) + 1) {
        const char* name = &names[at];
        ssize_t size = ::lgetxattr(fromPath.c_str(), name, nullptr, 0);
        if (size < 0)
            continue;
        value.resize(static_cast<std::size_t>(size));
        size = ::lgetxattr(fromPath.c_str(), name, value.data(), value.size());
        if (size >= 0)
            ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0);
    }
}

// Give the new file the old one's owner, group, extended attributes and
// permissions. The owner goes first: a change of owner clears the set-user-ID
// and set-group-ID bits, which the permissions then put back.
void takeOverAttributes(int number, const std::string& oldPath, const struct stat& old)
{
    // Where this user may not give the old owner, the old group may still be
    // one it is in; where neither, the file stays this user's.
    if (::fchown(number, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] int groupOnly = ::fchown(number, static_cast<uid_t>(-1), old.st_gid);
    }
    copyExtendedAttributes(oldPath, number);
    if (::fchmod(number, old.st_mode & permissionBits) != 0)
        raiseRefusal(FileRequest::create, errno, oldPath);
}

// What the hidden replacing files of the entry are named by: the entry
// between dots, then the run's process id and the attempt ("<pid>-<n>").
std::string replacingPrefixOf(std::string_view entry)
{
    return "." + std::string(entry) + ".";
}

// The process id a hidden replacing file of the entry was named after, or 0
// when the name is not one of them.
pid_t replacingRunOf(std::string_view name, std::string_view entry)
{
    const std::string prefix = replacingPrefixOf(entry);
    if (!name.starts_with(prefix))
        return 0;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
    auto allDigits = [](std::string_view part) {
        return !part.empty() && std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dash == std::string_view::npos || !allDigits(name.substr(0, dash)) || !allDigits(name.substr(dash + 1)))
        return 0;
    pid_t run = 0;
    std::from_chars(name.data(), name.data() + dash, run);
    return run;
}

// Whether the run of the process id is gone: no such process.
bool runGone(pid_t run)
{
    return run != ::getpid() && ::kill(run, 0) != 0 && errno == ESRCH;
}

// Remove the hidden replacing file at the path when no one holds it: its run
// is gone, and it was never completed.
void removeIfUnheld(const std::string& hostPath)
{
    std::optional<Descriptor> left = openToLookAtLocks(hostPath);
    struct stat status {};
    if (!left || ::fstat(left->number(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    if (::flock(left->number(), LOCK_EX | LOCK_NB) == 0 && entryIdentityOf(hostPath) == identityOf(status))
        ::unlink(hostPath.c_str());
}

// Remove the hidden replacing files of the name that runs now gone left
// behind (killed by a signal no program can catch).
void removeStaleReplacements(const DosName& name)
{
    std::vector<std::string> stale;
    forEachEntry(name.hostDirectory, [&](std::string_view entry) {
        pid_t run = replacingRunOf(entry, name.entry);
        if (run > 0 && runGone(run))
            stale.emplace_back(entry);
    });
    for (const std::string& entry : stale)
        removeIfUnheld(name.hostDirectory + entry);
}

} // namespace

FileVersion versionOf(const struct stat& status)
{
    return FileVersion{identityOf(status), status.st_size, status.st_mtim, status.st_ctim};
}

bool sameVersion(const FileVersion& one, const FileVersion& other)
{
    return one.identity == other.identity && one.size == other.size && sameTime(one.modified, other.modified) &&
           sameTime(one.changed, other.changed);
}

FileIdentity identityOf(const struct stat& status)
{
    return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<FileIdentity> identityOf(const std::string& hostPath)
{
    struct stat status {};
    if (::stat(hostPath.c_str(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

std::optional<FileIdentity> entryIdentityOf(const std::string& hostPath)
{
    struct stat status {};
    if (::lstat(hostPath.c_str(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

Descriptor::~Descriptor()
{
    if (number_ >= 0)
        ::close(number_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        if (number_ >= 0)
            ::close(number_);
        number_ = std::exchange(other.number_, -1);
    }
    return *this;
}

int Descriptor::close()
{
    return ::close(std::exchange(number_, -1)) == 0 ? 0 : errno;
}

Descriptor openExistingOnHost(const std::string& hostPath)
{
    int number = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (number < 0)
        raiseRefusal(FileRequest::openForReading, errno, hostPath);
    return Descriptor(number);
}

std::optional<Descriptor> openExistingForWriting(const std::string& hostPath)
{
    int number = ::open(hostPath.c_str(), writingFlags);
    if (number >= 0)
        return Descriptor(number);
    if (errno == ELOOP) // a symbolic link
        raiseRefusal(FileRequest::openForWriting, Refusal::accessDenied, hostPath, FailureReason::linkNotWritten);
    if (errno == ENXIO) // a FIFO or socket without reader
        raiseRefusal(FileRequest::openForWriting, Refusal::accessDenied, hostPath, FailureReason::notRegularFile);
    Refusal refusal = refusalOf(errno, hostPath);
    if (refusal != Refusal::missingFile)
        raiseRefusal(FileRequest::openForWriting, refusal, hostPath);
    return std::nullopt;
}

Descriptor openOrCreateOnHost(const std::string& hostPath)
{
    if (std::optional<Descriptor> existing = openExistingForWriting(hostPath))
        return std::move(*existing);
    int number = ::open(hostPath.c_str(), writingFlags | O_CREAT | O_EXCL, newFileMode);
    if (number < 0)
        raiseRefusal(FileRequest::create, errno, hostPath);
    return Descriptor(number);
}

std::optional<struct stat> scratchEntryAt(const std::string& hostPath)
{
    struct stat found {};
    if (::lstat(hostPath.c_str(), &found) != 0) {
        if (refusalOf(errno, hostPath) != Refusal::missingFile)
            raiseRefusal(FileRequest::openForWriting, errno, hostPath);
        return std::nullopt;
    }
    if (S_ISDIR(found.st_mode))
        raiseRefusal(FileRequest::openForWriting, Refusal::isADirectory, hostPath);
    const bool link = S_ISLNK(found.st_mode) || S_ISREG(found.st_mode);
    if (!S_ISREG(found.st_mode) || found.st_nlink != 1)
        raiseRefusal(FileRequest::openForWriting, Refusal::accessDenied, hostPath,
                     link ? FailureReason::linkNotWritten : FailureReason::notRegularFile);
    return found;
}

bool ownedByThisUser(const struct stat& status)
{
    return status.st_uid == ::geteuid();
}

bool mayRemoveFrom(const DosName& name)
{
    const std::string directory = directoryOf(name);
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0 || ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    // A sticky directory lets only the owners and root remove what it holds.
    return (status.st_mode & S_ISVTX) == 0 || ownedByThisUser(status) || ::geteuid() == 0;
}

Descriptor openScratchOnHost(const std::string& hostPath)
{
    const std::optional<struct stat> entry = scratchEntryAt(hostPath);
    if (!entry)
        return createScratchOnHost(hostPath);
    const struct stat& found = *entry;
    if (!ownedByThisUser(found)) {
        if (::unlink(hostPath.c_str()) != 0)
            raiseRefusal(FileRequest::openForWriting, Refusal::sharingConflict, hostPath,
                         FailureReason::otherUsersFile);
        return createScratchOnHost(hostPath);
    }
    int number = ::open(hostPath.c_str(), writingFlags);
    if (number < 0)
        raiseRefusal(FileRequest::openForWriting, errno, hostPath);
    Descriptor descriptor(number);
    struct stat opened {};
    // Another program put a file of its own at the name after the look.
    if (::fstat(number, &opened) != 0 || identityOf(opened) != identityOf(found))
        raiseRefusal(FileRequest::openForWriting, Refusal::sharingConflict, hostPath);
    if (::fchmod(number, scratchFileMode) != 0)
        raiseRefusal(FileRequest::openForWriting, errno, hostPath);
    return descriptor;
}

void refuseCreation(const DosName& name)
{
    const std::string directory = directoryOf(name);
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        raiseRefusal(FileRequest::create, errno, name.hostPath());
}

Text leadingBytesOf(const Descriptor& file, std::size_t most)
{
    Text bytes(most, '\0');
    std::size_t got = 0;
    while (got < most) {
        const ssize_t read = ::pread(file.number(), bytes.data() + got, most - got, static_cast<off_t>(got));
        if (read == 0)
            break;
        if (read < 0 && errno != EINTR)
            raiseRefusal(FileRequest::read, errno);
        got += read > 0 ? static_cast<std::size_t>(read) : 0;
    }
    bytes.resize(got);
    return bytes;
}

struct stat statusOf(const Descriptor& file, FileRequest request)
{
    struct stat status {};
    if (::fstat(file.number(), &status) != 0)
        raiseRefusal(request, errno);
    if (S_ISDIR(status.st_mode))
        raiseRefusal(request, Refusal::isADirectory);
    return status;
}

void refuseAnythingButAPlainFile(const struct stat& status, const std::string& hostPath)
{
    bool plainFile = S_ISREG(status.st_mode) && status.st_nlink == 1;
    if (!plainFile && !isNullDevice(status))
        raiseRefusal(FileRequest::openForWriting, Refusal::accessDenied, hostPath,
                     S_ISREG(status.st_mode) ? FailureReason::linkNotWritten : FailureReason::notRegularFile);
}

void lock(const Descriptor& file, const struct stat& status, LockKind kind, FileRequest request,
          const std::string& hostPath)
{
    if (!S_ISREG(status.st_mode))
        return;
    bool exclusive = kind == LockKind::exclusive;
    if (::flock(file.number(), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        raiseRefusal(request, errno, hostPath);
    struct flock wholeFile {};
    wholeFile.l_type = exclusive ? F_WRLCK : F_RDLCK;
    wholeFile.l_whence = SEEK_SET;
    if (::fcntl(file.number(), F_OFD_SETLK, &wholeFile) != 0)
        if (int error = lockError(errno))
            raiseRefusal(request, error, hostPath);
}

bool heldElsewhere(const Descriptor& file)
{
    if (::flock(file.number(), LOCK_EX | LOCK_NB) != 0)
        return lockError(errno) == EWOULDBLOCK;
    struct flock wholeFile {};
    wholeFile.l_type = F_WRLCK;
    wholeFile.l_whence = SEEK_SET;
    return ::fcntl(file.number(), F_OFD_GETLK, &wholeFile) == 0 && wholeFile.l_type != F_UNLCK;
}

std::optional<Descriptor> openToLookAtLocks(const std::string& hostPath)
{
    int number = ::open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (number < 0)
        return std::nullopt;
    return Descriptor(number);
}

void refuseUnreplaceable(const std::string& hostPath, FileRequest request)
{
    struct stat status {};
    if (::lstat(hostPath.c_str(), &status) != 0 || S_ISLNK(status.st_mode))
        return;
    if (S_ISDIR(status.st_mode))
        raiseRefusal(request, Refusal::accessDenied, hostPath, FailureReason::isAFolder);
    if (!S_ISREG(status.st_mode))
        raiseRefusal(request, Refusal::accessDenied, hostPath, FailureReason::notRegularFile);
    if (::faccessat(AT_FDCWD, hostPath.c_str(), W_OK, AT_EACCESS) != 0)
        raiseRefusal(request, Refusal::accessDenied, hostPath);
    std::optional<Descriptor> old = openToLookAtLocks(hostPath);
    if (old && heldElsewhere(*old))
        raiseRefusal(request, Refusal::sharingConflict, hostPath);
}

Replacement::Replacement(std::string newPath, std::string finalPath, const struct stat& status)
    : newPath_(std::move(newPath)), finalPath_(std::move(finalPath)),
      faultSlot_(removeOnFault(newPath_, status.st_dev, status.st_ino))
{
}

Replacement::~Replacement()
{
    keepOnFault(faultSlot_);
    if (!newPath_.empty())
        ::unlink(newPath_.c_str());
}

int Replacement::complete()
{
    if (::rename(newPath_.c_str(), finalPath_.c_str()) != 0)
        return errno;
    keepOnFault(std::exchange(faultSlot_, noFaultSlot));
    newPath_.clear();
    return 0;
}

std::pair<Descriptor, Replacement> createReplacement(const DosName& name)
{
    removeStaleReplacements(name);
    struct stat old {};
    bool oldFile = ::lstat(name.hostPath().c_str(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < replacingNameAttempts; ++attempt) {
        std::string newPath = name.hostDirectory + replacingPrefixOf(name.entry) + std::to_string(::getpid()) +
                              "-" + std::to_string(attempt);
        int number = ::open(newPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                            newFileMode);
        if (number < 0 && errno == EEXIST)
            continue;
        if (number < 0)
            raiseRefusal(FileRequest::create, errno, name.hostPath());
        Descriptor descriptor(number);
        struct stat status = statusOf(descriptor, FileRequest::create);
        Replacement replacement(std::move(newPath), name.hostPath(), status);
        // Only this run has the file yet: the lock cannot be refused.
        ::flock(number, LOCK_EX | LOCK_NB);
        if (oldFile)
            takeOverAttributes(number, name.hostPath(), old);
        return {std::move(descriptor), std::move(replacement)};
    }
    raiseRefusal(FileRequest::create, Refusal::other, name.hostPath(), FailureReason::noHiddenName);
}

ScratchHold::ScratchHold(std::string hostPath, FileIdentity identity)
    : hostPath_(std::move(hostPath)), identity_(identity),
      faultSlot_(removeOnFault(hostPath_, identity.device, identity.inode))
{
}

ScratchHold::~ScratchHold()
{
    keepOnFault(faultSlot_);
    if (entryIdentityOf(hostPath_) == identity_)
        ::unlink(hostPath_.c_str());
}

void ScratchHold::keepLocks(const Descriptor& file)
{
    int number = ::fcntl(file.number(), F_DUPFD_CLOEXEC, 0);
    if (number < 0)
        raiseRefusal(FileRequest::openForWriting, errno, hostPath_);
    locked_ = Descriptor(number);
}
