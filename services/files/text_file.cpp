#include "services/files/text_file.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "services/files/dos_name.h"
#include "services/files/file_buffer.h"
#include "services/files/host_refusal.h"
#include "services/files/line_reader.h"
#include "services/files/line_writer.h"
#include "services/flow/error_code.h"

namespace {

constexpr mode_t newFileMode = 0666; // narrowed by the umask
constexpr mode_t permissionBits = 07777;
// How many names a replacing file tries before it gives up on the directory.
constexpr int replacingNameAttempts = 100;

// Device and inode: what makes two names stand for the same file.
struct FileIdentity {
    dev_t device;
    ino_t inode;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity identityOf(const struct stat& status)
{
    return FileIdentity{status.st_dev, status.st_ino};
}

// The file a path reaches, through links.
std::optional<FileIdentity> identityOf(const std::string& hostPath)
{
    struct stat status {};
    if (::stat(hostPath.c_str(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

// The file the entry itself is, a link not followed.
std::optional<FileIdentity> entryIdentityOf(const std::string& hostPath)
{
    struct stat status {};
    if (::lstat(hostPath.c_str(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

// An open host file, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int number) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor()
    {
        if (number_ >= 0)
            ::close(number_);
    }

    int number() const { return number_; }

    // Close now; the host's error number, 0 when it closed cleanly.
    int close() { return ::close(std::exchange(number_, -1)) == 0 ? 0 : errno; }

private:
    int number_;
};

DosName resolveForOpening(std::string_view name)
{
    DosName resolved = resolveDosName(name);
    if (resolved.hasWildcard)
        raiseFailure(ErrorCode::badFileName);
    return resolved;
}

// Open an existing file for reading. The open does not wait for the writer of
// a pipe: what it opened is looked at first.
Descriptor openExistingOnHost(const std::string& hostPath)
{
    int number = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (number < 0)
        raiseRefusal(FileRequest::openForReading, errno, hostPath);
    return Descriptor(number);
}

// Open the existing file for writing, or create it when it is missing. The
// last component is never followed as a symbolic link, and the open does not
// wait for the reader of a FIFO, which refuses it instead.
Descriptor openOrCreateOnHost(const std::string& hostPath)
{
    constexpr int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int number = ::open(hostPath.c_str(), flags);
    if (number >= 0)
        return Descriptor(number);
    if (errno == ELOOP || errno == ENXIO) // a symbolic link; a FIFO or socket without reader
        raiseRefusal(FileRequest::openForWriting, Refusal::accessDenied);
    Refusal refusal = refusalOf(errno, hostPath);
    if (refusal != Refusal::missingFile)
        raiseRefusal(FileRequest::openForWriting, refusal);
    number = ::open(hostPath.c_str(), flags | O_CREAT | O_EXCL, newFileMode);
    if (number < 0)
        raiseRefusal(FileRequest::create, errno, hostPath);
    return Descriptor(number);
}

// The status of an open host file; a directory is refused as the request's
// refusal of a directory.
struct stat statusOf(const Descriptor& file, FileRequest request)
{
    struct stat status {};
    if (::fstat(file.number(), &status) != 0)
        raiseRefusal(request, errno);
    if (S_ISDIR(status.st_mode))
        raiseRefusal(request, Refusal::isADirectory);
    return status;
}

// The devices a write never waits on, which stand for an empty sink and a
// full disk: null, zero and full.
bool isNullDevice(const struct stat& status)
{
    constexpr unsigned memoryDevices = 1;
    constexpr unsigned nullDevices[] = {3, 5, 7};
    return S_ISCHR(status.st_mode) && major(status.st_rdev) == memoryDevices &&
           std::ranges::find(nullDevices, minor(status.st_rdev)) != std::end(nullDevices);
}

// Only a plain file under its one name is written (or a null device): a
// second name would let the write change a file that is not the one named.
void refuseAnythingButAPlainFile(const struct stat& status)
{
    bool plainFile = S_ISREG(status.st_mode) && status.st_nlink == 1;
    if (!plainFile && !isNullDevice(status))
        raiseRefusal(FileRequest::openForWriting, Refusal::accessDenied);
}

// A refused lock is a sharing conflict whatever the host calls it; a file
// system without record locks has none to honour.
int lockError(int errorNumber)
{
    if (errorNumber == EACCES || errorNumber == EAGAIN)
        return EWOULDBLOCK;
    return errorNumber == ENOLCK || errorNumber == EINVAL ? 0 : errorNumber;
}

enum class LockKind : std::uint8_t { shared, exclusive };

// Take the advisory locks of both kinds other programs use, flock and fcntl
// record locks (held by the open file, not the process), without waiting, so
// that another program holding the file shows as a sharing conflict. Only
// files are shared this way: a device such as /dev/null serves every program
// at once.
void lock(const Descriptor& file, const struct stat& status, LockKind kind, FileRequest request)
{
    if (!S_ISREG(status.st_mode))
        return;
    bool exclusive = kind == LockKind::exclusive;
    if (::flock(file.number(), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        raiseRefusal(request, errno);
    struct flock wholeFile {};
    wholeFile.l_type = exclusive ? F_WRLCK : F_RDLCK;
    wholeFile.l_whence = SEEK_SET;
    if (::fcntl(file.number(), F_OFD_SETLK, &wholeFile) != 0)
        if (int error = lockError(errno))
            raiseRefusal(request, error);
}

// Whether another program holds a lock of either kind on the open file. The
// flock taken to find out stays with the descriptor.
bool heldElsewhere(const Descriptor& file)
{
    if (::flock(file.number(), LOCK_EX | LOCK_NB) != 0)
        return lockError(errno) == EWOULDBLOCK;
    struct flock wholeFile {};
    wholeFile.l_type = F_WRLCK;
    wholeFile.l_whence = SEEK_SET;
    return ::fcntl(file.number(), F_OFD_GETLK, &wholeFile) == 0 && wholeFile.l_type != F_UNLCK;
}

// Open the plain file at the path to look at its locks; nothing when there is
// none, or when this user may not open it (and so cannot see its locks).
std::optional<Descriptor> openToLookAtLocks(const std::string& hostPath)
{
    int number = ::open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (number < 0)
        return std::nullopt;
    return Descriptor(number);
}

// Refuse to replace what is at the path: a directory or a special file, a
// file this user may not write, or a file another program holds. Nothing
// there, or a symbolic link, which is replaced as a name, is fine.
void refuseUnreplaceable(const std::string& hostPath, FileRequest request)
{
    struct stat status {};
    if (::lstat(hostPath.c_str(), &status) != 0 || S_ISLNK(status.st_mode))
        return;
    if (!S_ISREG(status.st_mode) || ::faccessat(AT_FDCWD, hostPath.c_str(), W_OK, AT_EACCESS) != 0)
        raiseRefusal(request, Refusal::accessDenied);
    std::optional<Descriptor> old = openToLookAtLocks(hostPath);
    if (old && heldElsewhere(*old))
        raiseRefusal(request, Refusal::sharingConflict);
}

// A new file written beside the one it replaces: renamed over it once
// complete, removed when it goes before that.
class Replacement {
public:
    Replacement(std::string newPath, std::string finalPath)
        : newPath_(std::move(newPath)), finalPath_(std::move(finalPath))
    {
    }
    Replacement(Replacement&& other) noexcept
        : newPath_(std::exchange(other.newPath_, {})), finalPath_(std::move(other.finalPath_))
    {
    }
    Replacement& operator=(Replacement&&) = delete;
    ~Replacement()
    {
        if (!newPath_.empty())
            ::unlink(newPath_.c_str());
    }

    const std::string& finalPath() const { return finalPath_; }

    // Put the new file in the old one's place; the host's error number, 0
    // when it took its place.
    int complete()
    {
        if (::rename(newPath_.c_str(), finalPath_.c_str()) != 0)
            return errno;
        newPath_.clear();
        return 0;
    }

private:
    std::string newPath_;
    std::string finalPath_;
};

// Create the new file beside the one at the name, under a name no listing can
// have (a leading dot, which names refuse), exclusively: never an existing
// file, never through a link. It takes the old file's permissions.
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
            raiseRefusal(FileRequest::create, errno, newPath);
        Descriptor descriptor(number);
        Replacement replacement(std::move(newPath), name.hostPath());
        if (oldFile && ::fchmod(number, old.st_mode & permissionBits) != 0)
            raiseRefusal(FileRequest::create, errno);
        return {std::move(descriptor), std::move(replacement)};
    }
    raiseRefusal(FileRequest::create, Refusal::other);
}

// A scratch file held from its open to its deletion: a descriptor of its own
// keeps the locks while the file is closed between passes. Going before the
// file was deleted, it removes the file, if the name still stands for it.
class ScratchHold {
public:
    ScratchHold(std::string hostPath, FileIdentity identity, Descriptor locked)
        : hostPath_(std::move(hostPath)), identity_(identity), locked_(std::move(locked))
    {
    }
    ScratchHold(const ScratchHold&) = delete;
    ScratchHold& operator=(const ScratchHold&) = delete;
    ~ScratchHold()
    {
        if (entryIdentityOf(hostPath_) == identity_)
            ::unlink(hostPath_.c_str());
    }

    FileIdentity identity() const { return identity_; }

private:
    std::string hostPath_;
    FileIdentity identity_;
    Descriptor locked_;
};

} // namespace

struct OpenFile {
    std::string resolvedName;
    FileIdentity identity;
    Descriptor descriptor;
    std::variant<LineReader, LineWriter> lines;
    // Whether closeAllFiles writes out what is waiting: not for a file that
    // is removed anyway.
    bool kept = true;
    std::optional<Replacement> replacement;
};

namespace {

std::unique_ptr<OpenFile> openFileRecord(const DosName& name, const struct stat& status, Descriptor descriptor,
                                         std::variant<LineReader, LineWriter> lines,
                                         std::optional<Replacement> replacement = std::nullopt)
{
    bool kept = !replacement.has_value();
    return std::unique_ptr<OpenFile>(new OpenFile{name.resolved(), identityOf(status), std::move(descriptor),
                                                  std::move(lines), kept, std::move(replacement)});
}

// Whether the name stands for the open file, by resolved name or as another
// name (a link) for the same file.
bool reaches(const OpenFile& file, const DosName& name)
{
    return name.resolved() == file.resolvedName || identityOf(name.hostPath()) == file.identity;
}

template <typename Lines>
Lines& linesOf(OpenFile& file)
{
    Lines* lines = std::get_if<Lines>(&file.lines);
    if (lines == nullptr)
        raiseFailure(ErrorCode::badFileMode);
    return *lines;
}

// Write out what is waiting and close the host file. The host's error number
// for the first refusal, 0 when there was none; closing a file that was only
// read loses nothing, whatever the host says.
int writeOutAndClose(OpenFile& file)
{
    LineWriter* writer = std::get_if<LineWriter>(&file.lines);
    int writeError = writer != nullptr ? writer->writeWaiting() : 0;
    int closeError = file.descriptor.close();
    if (writer == nullptr)
        return 0;
    return writeError != 0 ? writeError : closeError;
}

// Write out a replacing file and put it in the old one's place, unless another
// program took the old file meanwhile. The host's error number, 0 when it
// took its place.
int writeOutAndReplace(OpenFile& file)
{
    if (int error = linesOf<LineWriter>(file).writeWaiting())
        return error;
    refuseUnreplaceable(file.replacement->finalPath(), FileRequest::write);
    if (int error = file.replacement->complete())
        return error;
    return file.descriptor.close();
}

} // namespace

struct TextFile::Table {
    std::vector<std::unique_ptr<OpenFile>> files;
    std::vector<std::unique_ptr<ScratchHold>> scratchFiles;

    FileHandle add(std::unique_ptr<OpenFile> file)
    {
        auto freeSlot =
            std::ranges::find_if(files, [](const std::unique_ptr<OpenFile>& slot) { return slot == nullptr; });
        if (freeSlot == files.end())
            freeSlot = files.insert(freeSlot, nullptr);
        *freeSlot = std::move(file);
        return FileHandle{static_cast<int>(freeSlot - files.begin())};
    }

    OpenFile& at(FileHandle handle)
    {
        bool inTable = handle.slot >= 0 && static_cast<std::size_t>(handle.slot) < files.size() &&
                       files[static_cast<std::size_t>(handle.slot)] != nullptr;
        if (!inTable)
            raiseFailure(ErrorCode::badFileNumber);
        return *files[static_cast<std::size_t>(handle.slot)];
    }

    std::unique_ptr<OpenFile> take(FileHandle handle)
    {
        at(handle);
        return std::move(files[static_cast<std::size_t>(handle.slot)]);
    }

    bool holds(const DosName& name) const
    {
        return std::ranges::any_of(files, [&](const std::unique_ptr<OpenFile>& file) {
            return file != nullptr && reaches(*file, name);
        });
    }

    // The name a file is to be written under: one that no open file has.
    DosName nameToWrite(std::string_view name) const
    {
        DosName dosName = resolveForOpening(name);
        if (holds(dosName))
            raiseFailure(ErrorCode::fileAlreadyOpen);
        return dosName;
    }

    // The scratch file that is the file at the path, if any.
    std::vector<std::unique_ptr<ScratchHold>>::iterator scratchAt(const std::string& hostPath)
    {
        std::optional<FileIdentity> identity = entryIdentityOf(hostPath);
        return std::ranges::find_if(scratchFiles, [&](const std::unique_ptr<ScratchHold>& scratch) {
            return identity == scratch->identity();
        });
    }
};

namespace {

// Open a file for writing under its one name, locked and emptied. A file that
// is already empty is not cut: a cut makes the file system write the file out
// at its close.
std::unique_ptr<OpenFile> openLockedForWriting(const DosName& name)
{
    Descriptor descriptor = openOrCreateOnHost(name.hostPath());
    struct stat status = statusOf(descriptor, FileRequest::openForWriting);
    refuseAnythingButAPlainFile(status);
    lock(descriptor, status, LockKind::exclusive, FileRequest::openForWriting);
    // Another run may have removed the name between the open and the lock;
    // then the file locked is no longer the file named.
    if (S_ISREG(status.st_mode) && entryIdentityOf(name.hostPath()) != identityOf(status))
        raiseRefusal(FileRequest::openForWriting, Refusal::sharingConflict);
    // The old content goes only once the lock shows that no one else has the file.
    if (S_ISREG(status.st_mode) && status.st_size > 0 && ::ftruncate(descriptor.number(), 0) != 0)
        raiseRefusal(FileRequest::openForWriting, errno);
    LineWriter writer(descriptor.number(), fileBufferSize);
    return openFileRecord(name, status, std::move(descriptor), std::move(writer));
}

} // namespace

TextFile::TextFile() : table_(std::make_unique<Table>()) {}

TextFile::~TextFile()
{
    closeAllFiles();
}

FileHandle TextFile::openForReading(std::string_view name)
{
    DosName dosName = resolveForOpening(name);
    Descriptor descriptor = openExistingOnHost(dosName.hostPath());
    struct stat status = statusOf(descriptor, FileRequest::openForReading);
    // Only a file is read: a device or a pipe may never end (a stream of 0
    // bytes never even ends a line), so it is refused as access is.
    if (!S_ISREG(status.st_mode))
        raiseRefusal(FileRequest::openForReading, Refusal::accessDenied);
    // A scratch file read back is locked already, by this program.
    if (table_->scratchAt(dosName.hostPath()) == table_->scratchFiles.end())
        lock(descriptor, status, LockKind::shared, FileRequest::openForReading);
    LineReader reader(descriptor.number(), fileBufferSize);
    return table_->add(openFileRecord(dosName, status, std::move(descriptor), std::move(reader)));
}

FileHandle TextFile::openForWriting(std::string_view name)
{
    DosName dosName = table_->nameToWrite(name);
    return table_->add(openLockedForWriting(dosName));
}

FileHandle TextFile::openScratchFile(std::string_view name)
{
    DosName dosName = table_->nameToWrite(name);
    std::unique_ptr<OpenFile> file = openLockedForWriting(dosName);
    int lockKeeper = ::fcntl(file->descriptor.number(), F_DUPFD_CLOEXEC, 0);
    if (lockKeeper < 0)
        raiseRefusal(FileRequest::openForWriting, errno);
    table_->scratchFiles.push_back(
        std::make_unique<ScratchHold>(dosName.hostPath(), file->identity, Descriptor(lockKeeper)));
    file->kept = false;
    return table_->add(std::move(file));
}

FileHandle TextFile::openForReplacing(std::string_view name)
{
    DosName dosName = table_->nameToWrite(name);
    refuseUnreplaceable(dosName.hostPath(), FileRequest::openForWriting);
    auto [descriptor, replacement] = createReplacement(dosName);
    struct stat status = statusOf(descriptor, FileRequest::create);
    LineWriter writer(descriptor.number(), fileBufferSize);
    return table_->add(
        openFileRecord(dosName, status, std::move(descriptor), std::move(writer), std::move(replacement)));
}

TextFile::Reader TextFile::reader(FileHandle file)
{
    return Reader(linesOf<LineReader>(table_->at(file)));
}

TextFile::Writer TextFile::writer(FileHandle file)
{
    return Writer(*this, file, linesOf<LineWriter>(table_->at(file)));
}

void TextFile::dropRefusedFile(FileHandle file, int error)
{
    table_->take(file); // out of the table, closed as it goes
    raiseRefusal(FileRequest::write, error);
}

void TextFile::closeFile(FileHandle file)
{
    // Out of the table whatever happens; a replacing file that fails goes.
    std::unique_ptr<OpenFile> open = table_->take(file);
    if (int error = open->replacement ? writeOutAndReplace(*open) : writeOutAndClose(*open))
        raiseRefusal(FileRequest::write, error);
}

void TextFile::closeAllFiles()
{
    for (std::unique_ptr<OpenFile>& file : table_->files)
        if (file != nullptr && file->kept)
            writeOutAndClose(*file);
    table_->files.clear();
    table_->scratchFiles.clear();
}

void TextFile::deleteFile(std::string_view name)
{
    DosName target = resolveDosName(name);
    std::vector<std::string> matches = matchingFiles(target);
    if (matches.empty())
        raiseFailure(ErrorCode::fileNotFound);
    for (std::string& entry : matches) {
        DosName match = target;
        match.entry = std::move(entry);
        if (table_->holds(match))
            raiseFailure(ErrorCode::fileAlreadyOpen);
        const std::string hostPath = match.hostPath();
        auto scratch = table_->scratchAt(hostPath);
        // The lock taken to look stays on until the file is gone.
        std::optional<Descriptor> looked = scratch == table_->scratchFiles.end() ? openToLookAtLocks(hostPath)
                                                                               : std::nullopt;
        if (looked && heldElsewhere(*looked))
            raiseRefusal(FileRequest::remove, Refusal::sharingConflict);
        if (::unlink(hostPath.c_str()) != 0)
            raiseRefusal(FileRequest::remove, errno, hostPath);
        if (scratch != table_->scratchFiles.end())
            table_->scratchFiles.erase(scratch);
    }
}

bool TextFile::reachesOpenFile(FileHandle file, std::string_view name)
{
    return reaches(table_->at(file), resolveDosName(name));
}
