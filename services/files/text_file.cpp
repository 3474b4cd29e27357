#include "services/files/text_file.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fcntl.h>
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

// Device and inode: what makes two names stand for the same file.
struct FileIdentity {
    dev_t device;
    ino_t inode;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> identityOf(const std::string& hostPath)
{
    struct stat status {};
    if (::stat(hostPath.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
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

// Open the existing file for writing, or create it when it is missing.
Descriptor openOrCreateOnHost(const std::string& hostPath)
{
    int number = ::open(hostPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (number >= 0)
        return Descriptor(number);
    Refusal refusal = refusalOf(errno, hostPath);
    if (refusal != Refusal::missingFile)
        raiseFailure(failureCodeOf(FileRequest::openForWriting, refusal));
    number = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, newFileMode);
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
        raiseFailure(failureCodeOf(request, Refusal::isADirectory));
    return status;
}

// Take the advisory lock without waiting, so that another program holding the
// file shows as a sharing conflict. Only files are shared this way: a device
// such as /dev/null serves every program at once.
void lock(const Descriptor& file, const struct stat& status, int operation, FileRequest request)
{
    if (S_ISREG(status.st_mode) && ::flock(file.number(), operation | LOCK_NB) != 0)
        raiseRefusal(request, errno);
}

} // namespace

struct OpenFile {
    std::string resolvedName;
    FileIdentity identity;
    Descriptor descriptor;
    std::variant<LineReader, LineWriter> lines;
};

namespace {

std::unique_ptr<OpenFile> openFileRecord(const DosName& name, const struct stat& status, Descriptor descriptor,
                                         std::variant<LineReader, LineWriter> lines)
{
    return std::unique_ptr<OpenFile>(new OpenFile{name.resolved(), FileIdentity{status.st_dev, status.st_ino},
                                                  std::move(descriptor), std::move(lines)});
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
int finish(OpenFile& file)
{
    LineWriter* writer = std::get_if<LineWriter>(&file.lines);
    int writeError = writer != nullptr ? writer->writeWaiting() : 0;
    int closeError = file.descriptor.close();
    if (writer == nullptr)
        return 0;
    return writeError != 0 ? writeError : closeError;
}

} // namespace

struct TextFile::Table {
    std::vector<std::unique_ptr<OpenFile>> files;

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

    void remove(FileHandle handle) { files[static_cast<std::size_t>(handle.slot)].reset(); }

    bool holds(const DosName& name) const
    {
        return std::ranges::any_of(files, [&](const std::unique_ptr<OpenFile>& file) {
            return file != nullptr && reaches(*file, name);
        });
    }
};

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
        raiseFailure(failureCodeOf(FileRequest::openForReading, Refusal::accessDenied));
    lock(descriptor, status, LOCK_SH, FileRequest::openForReading);
    LineReader reader(descriptor.number(), fileBufferSize);
    return table_->add(openFileRecord(dosName, status, std::move(descriptor), std::move(reader)));
}

FileHandle TextFile::openForWriting(std::string_view name)
{
    DosName dosName = resolveForOpening(name);
    if (table_->holds(dosName))
        raiseFailure(ErrorCode::fileAlreadyOpen);
    Descriptor descriptor = openOrCreateOnHost(dosName.hostPath());
    struct stat status = statusOf(descriptor, FileRequest::openForWriting);
    lock(descriptor, status, LOCK_EX, FileRequest::openForWriting);
    // The old content goes only once the lock shows that no one else has the file.
    if (S_ISREG(status.st_mode) && ::ftruncate(descriptor.number(), 0) != 0)
        raiseRefusal(FileRequest::openForWriting, errno);
    LineWriter writer(descriptor.number(), fileBufferSize);
    return table_->add(openFileRecord(dosName, status, std::move(descriptor), std::move(writer)));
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
    table_->remove(file);
    raiseRefusal(FileRequest::write, error);
}

void TextFile::closeFile(FileHandle file)
{
    int error = finish(table_->at(file));
    table_->remove(file);
    if (error != 0)
        raiseRefusal(FileRequest::write, error);
}

void TextFile::closeAllFiles()
{
    for (std::unique_ptr<OpenFile>& file : table_->files)
        if (file != nullptr)
            finish(*file);
    table_->files.clear();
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
        if (::unlink(match.hostPath().c_str()) != 0)
            raiseRefusal(FileRequest::remove, errno, match.hostPath());
    }
}

bool TextFile::reachesOpenFile(FileHandle file, std::string_view name)
{
    return reaches(table_->at(file), resolveDosName(name));
}
