#include "services/files/host_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr mode_t newFileMode = 0666; // narrowed by the umask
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

} // namespace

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

void refuseCreation(const DosName& name)
{
    const std::string directory = name.hostDirectory.empty() ? "." : name.hostDirectory;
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

Replacement::~Replacement()
{
    if (!newPath_.empty())
        ::unlink(newPath_.c_str());
}

int Replacement::complete()
{
    if (::rename(newPath_.c_str(), finalPath_.c_str()) != 0)
        return errno;
    newPath_.clear();
    return 0;
}

std::pair<Descriptor, Replacement> createReplacement(const DosName& name)
{
    struct stat old {};
    bool oldFile = ::lstat(name.hostPath().c_str(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < replacingNameAttempts; ++attempt) {
        std::string newPath = name.hostDirectory + "." + name.entry + "." + std::to_string(::getpid()) + "-" +
                              std::to_string(attempt);
        int number = ::open(newPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                            newFileMode);
        if (number < 0 && errno == EEXIST)
            continue;
        if (number < 0)
            raiseRefusal(FileRequest::create, errno, name.hostPath());
        Descriptor descriptor(number);
        Replacement replacement(std::move(newPath), name.hostPath());
        if (oldFile && ::fchmod(number, old.st_mode & permissionBits) != 0)
            raiseRefusal(FileRequest::create, errno, name.hostPath());
        return {std::move(descriptor), std::move(replacement)};
    }
    raiseRefusal(FileRequest::create, Refusal::other, name.hostPath(), FailureReason::noHiddenName);
}

ScratchHold::~ScratchHold()
{
    if (entryIdentityOf(hostPath_) == identity_)
        ::unlink(hostPath_.c_str());
}
