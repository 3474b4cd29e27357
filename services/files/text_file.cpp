#include "services/files/text_file.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "services/files/dos_name.h"
#include "services/files/file_buffer.h"
#include "services/files/host_file.h"
#include "services/files/host_refusal.h"
#include "services/files/line_reader.h"
#include "services/files/line_writer.h"
#include "services/flow/error_code.h"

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

// A file read unchanged from one open to the next: its version when it was
// first opened, and a descriptor of its own that keeps it locked meanwhile.
struct ReadHold {
    std::string resolvedName;
    FileVersion version;
    Descriptor locked;
};

namespace {

DosName resolveForOpening(std::string_view name, NameSpelling spelling)
{
    DosName resolved = resolveDosName(name, spelling);
    if (resolved.hasWildcard)
        raiseFailure(ErrorCode::badFileName, FailureReason::wildcard, std::string(name));
    return resolved;
}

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

// Refuse a file another program changed while it was read.
void refuseChanged(const FileVersion& expected, const struct stat& found)
{
    if (!sameVersion(expected, versionOf(found)))
        raiseRefusal(FileRequest::read, Refusal::changedWhileRead);
}

// Lock and empty a file opened for writing under its one name. A file that
// is already empty is not cut: a cut makes the file system write the file out
// at its close.
std::unique_ptr<OpenFile> openLockedForWriting(const DosName& name, Descriptor descriptor)
{
    struct stat status = statusOf(descriptor, FileRequest::openForWriting);
    refuseAnythingButAPlainFile(status, name.hostPath());
    lock(descriptor, status, LockKind::exclusive, FileRequest::openForWriting, name.hostPath());
    // Another run may have removed the name between the open and the lock;
    // then the file locked is no longer the file named.
    if (S_ISREG(status.st_mode) && entryIdentityOf(name.hostPath()) != identityOf(status))
        raiseRefusal(FileRequest::openForWriting, Refusal::sharingConflict, name.hostPath());
    // The old content goes only once the lock shows that no one else has the file.
    if (S_ISREG(status.st_mode) && status.st_size > 0 && ::ftruncate(descriptor.number(), 0) != 0)
        raiseRefusal(FileRequest::openForWriting, errno, name.hostPath());
    LineWriter writer(descriptor.number(), fileBufferSize);
    return openFileRecord(name, status, std::move(descriptor), std::move(writer));
}

} // namespace

struct TextFile::Table {
    explicit Table(NameSpelling spelling) : spelling(spelling) {}

    NameSpelling spelling;
    std::vector<std::unique_ptr<OpenFile>> files;
    std::vector<std::unique_ptr<ScratchHold>> scratchFiles;
    std::function<void()> stopWorkBeside;
    // Held by every operation on the table, which a thread beside may reach.
    std::recursive_mutex mutex;
    std::vector<ReadHold> readHolds;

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
        DosName dosName = resolveForOpening(name, spelling);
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

    // Whether the file opened for reading is a scratch file read back, which
    // this program holds locked already. Under a scratch file's name, only the
    // file written is read: any other was put there by another program.
    bool isScratchReadBack(const std::string& hostPath, FileIdentity opened) const
    {
        for (const std::unique_ptr<ScratchHold>& scratch : scratchFiles) {
            if (scratch->identity() == opened)
                return true;
            if (scratch->hostPath() == hostPath)
                raiseRefusal(FileRequest::openForReading, Refusal::sharingConflict, hostPath);
        }
        return false;
    }

    // Refuse the file opened or closed when it is held and changed since it
    // was first opened.
    void refuseChangedUnder(const std::string& resolvedName, const struct stat& found) const
    {
        for (const ReadHold& hold : readHolds)
            if (hold.resolvedName == resolvedName)
                refuseChanged(hold.version, found);
    }
};

TextFile::TextFile(NameSpelling spelling) : table_(std::make_unique<Table>(spelling)) {}

TextFile::~TextFile()
{
    closeAllFiles();
}

FileHandle TextFile::openForReading(std::string_view name)
{
    const std::lock_guard held(table_->mutex);
    DosName dosName = resolveForOpening(name, table_->spelling);
    Descriptor descriptor = openExistingOnHost(dosName.hostPath());
    struct stat status = statusOf(descriptor, FileRequest::openForReading);
    // Only a file is read: a device or a pipe may never end (a stream of 0
    // bytes never even ends a line), so it is refused as access is.
    if (!S_ISREG(status.st_mode))
        raiseRefusal(FileRequest::openForReading, Refusal::accessDenied, dosName.hostPath(),
                     FailureReason::notRegularFile);
    if (!table_->isScratchReadBack(dosName.hostPath(), identityOf(status)))
        lock(descriptor, status, LockKind::shared, FileRequest::openForReading, dosName.hostPath());
    table_->refuseChangedUnder(dosName.resolved(), status);
    LineReader reader(descriptor.number(), fileBufferSize);
    return table_->add(openFileRecord(dosName, status, std::move(descriptor), std::move(reader)));
}

FileHandle TextFile::openForWriting(std::string_view name)
{
    const std::lock_guard held(table_->mutex);
    DosName dosName = table_->nameToWrite(name);
    return table_->add(openLockedForWriting(dosName, openOrCreateOnHost(dosName.hostPath())));
}

FileHandle TextFile::openScratchFile(std::string_view name)
{
    const std::lock_guard held(table_->mutex);
    DosName dosName = table_->nameToWrite(name);
    std::unique_ptr<OpenFile> file = openLockedForWriting(dosName, openScratchOnHost(dosName.hostPath()));
    // The program's own from here: a failure to come removes it.
    auto hold = std::make_unique<ScratchHold>(dosName.hostPath(), file->identity);
    hold->keepLocks(file->descriptor);
    table_->scratchFiles.push_back(std::move(hold));
    file->kept = false;
    return table_->add(std::move(file));
}

FileHandle TextFile::openForReplacing(std::string_view name)
{
    const std::lock_guard held(table_->mutex);
    DosName dosName = table_->nameToWrite(name);
    refuseUnreplaceable(dosName.hostPath(), FileRequest::openForWriting);
    auto [descriptor, replacement] = createReplacement(dosName);
    struct stat status = statusOf(descriptor, FileRequest::create);
    LineWriter writer(descriptor.number(), fileBufferSize);
    return table_->add(
        openFileRecord(dosName, status, std::move(descriptor), std::move(writer), std::move(replacement)));
}

void TextFile::checkWritable(std::string_view name)
{
    const std::lock_guard held(table_->mutex);
    const DosName dosName = table_->nameToWrite(name);
    const std::optional<struct stat> entry = scratchEntryAt(dosName.hostPath());
    // Another user's file goes where it may, and a new one takes its name.
    if (entry && !ownedByThisUser(*entry) && !mayRemoveFrom(dosName))
        raiseRefusal(FileRequest::openForWriting, Refusal::sharingConflict, dosName.hostPath(),
                     FailureReason::otherUsersFile);
    const std::optional<Descriptor> existing =
        entry && ownedByThisUser(*entry) ? openExistingForWriting(dosName.hostPath()) : std::nullopt;
    if (!existing) {
        refuseCreation(dosName);
        return;
    }
    const struct stat status = statusOf(*existing, FileRequest::openForWriting);
    refuseAnythingButAPlainFile(status, dosName.hostPath());
    if (heldElsewhere(*existing))
        raiseRefusal(FileRequest::openForWriting, Refusal::sharingConflict, dosName.hostPath());
}

void TextFile::checkReplaceable(std::string_view name)
{
    const std::lock_guard held(table_->mutex);
    const DosName dosName = table_->nameToWrite(name);
    refuseUnreplaceable(dosName.hostPath(), FileRequest::openForWriting);
    refuseCreation(dosName);
}

TextFile::Reader TextFile::reader(FileHandle file)
{
    const std::lock_guard held(table_->mutex);
    return Reader(linesOf<LineReader>(table_->at(file)));
}

TextFile::Writer TextFile::writer(FileHandle file)
{
    const std::lock_guard held(table_->mutex);
    return Writer(*this, file, linesOf<LineWriter>(table_->at(file)));
}

void TextFile::dropRefusedFile(FileHandle file, int error)
{
    {
        const std::lock_guard held(table_->mutex);
        table_->take(file); // out of the table, closed as it goes
    }
    raiseRefusal(FileRequest::write, error);
}

void TextFile::holdUnchanged(FileHandle file)
{
    const std::lock_guard held(table_->mutex);
    OpenFile& open = table_->at(file);
    linesOf<LineReader>(open);
    struct stat status = statusOf(open.descriptor, FileRequest::read);
    int locked = ::fcntl(open.descriptor.number(), F_DUPFD_CLOEXEC, 0);
    if (locked < 0)
        raiseRefusal(FileRequest::openForReading, errno);
    table_->readHolds.push_back(ReadHold{open.resolvedName, versionOf(status), Descriptor(locked)});
}

void TextFile::releaseHold(std::string_view name)
{
    const std::lock_guard held(table_->mutex);
    const std::string resolvedName = resolveForOpening(name, table_->spelling).resolved();
    std::erase_if(table_->readHolds, [&](const ReadHold& hold) { return hold.resolvedName == resolvedName; });
}

Text TextFile::leadingBytes(FileHandle file, std::size_t most)
{
    const std::lock_guard held(table_->mutex);
    OpenFile& open = table_->at(file);
    linesOf<LineReader>(open);
    return leadingBytesOf(open.descriptor, most);
}

void TextFile::closeFile(FileHandle file)
{
    const std::lock_guard held(table_->mutex);
    // Out of the table whatever happens; a replacing file that fails goes.
    std::unique_ptr<OpenFile> open = table_->take(file);
    if (std::holds_alternative<LineReader>(open->lines))
        table_->refuseChangedUnder(open->resolvedName, statusOf(open->descriptor, FileRequest::read));
    if (int error = open->replacement ? writeOutAndReplace(*open) : writeOutAndClose(*open))
        raiseRefusal(FileRequest::write, error);
}

std::optional<FileHandle> TextFile::openForFollowing(std::string_view name, FileHandle writtenFile)
{
    const std::lock_guard held(table_->mutex);
    OpenFile& written = table_->at(writtenFile);
    std::shared_ptr<WrittenExtent> extent = linesOf<LineWriter>(written).extentToFollow();
    const FileHandle follower = openForReading(name);
    OpenFile& reading = table_->at(follower);
    if (reading.identity != written.identity) {
        table_->take(follower);
        return std::nullopt;
    }
    std::get<LineReader>(reading.lines).follow(std::move(extent));
    return follower;
}

void TextFile::endFollowing(FileHandle follower)
{
    const std::lock_guard held(table_->mutex);
    linesOf<LineReader>(table_->at(follower)).endFollowing();
}

void TextFile::setWorkBeside(std::function<void()> stop)
{
    const std::lock_guard held(table_->mutex);
    table_->stopWorkBeside = std::move(stop);
}

void TextFile::stopWorkBeside()
{
    // Not under the lock: the work beside may need it to end.
    std::function<void()> stop;
    {
        const std::lock_guard held(table_->mutex);
        stop = std::exchange(table_->stopWorkBeside, nullptr);
    }
    if (stop)
        stop();
}

void TextFile::closeAllFiles()
{
    stopWorkBeside();
    const std::lock_guard held(table_->mutex);
    for (std::unique_ptr<OpenFile>& file : table_->files)
        if (file != nullptr && file->kept)
            writeOutAndClose(*file);
    table_->files.clear();
    table_->scratchFiles.clear();
    table_->readHolds.clear();
}

void TextFile::deleteFile(std::string_view name)
{
    const std::lock_guard held(table_->mutex);
    DosName target = resolveDosName(name, table_->spelling);
    std::vector<std::string> matches = matchingFiles(target);
    if (matches.empty())
        raiseFailure(ErrorCode::fileNotFound, FailureReason::noSuchFile, std::string(name));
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
            raiseRefusal(FileRequest::remove, Refusal::sharingConflict, hostPath);
        if (::unlink(hostPath.c_str()) != 0)
            raiseRefusal(FileRequest::remove, errno, hostPath);
        if (scratch != table_->scratchFiles.end())
            table_->scratchFiles.erase(scratch);
    }
}

bool TextFile::reachesOpenFile(FileHandle file, std::string_view name)
{
    const std::lock_guard held(table_->mutex);
    return reaches(table_->at(file), resolveDosName(name, table_->spelling));
}
