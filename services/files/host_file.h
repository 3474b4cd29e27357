#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <time.h>
#include <sys/types.h>

#include "services/files/dos_name.h"
#include "services/files/host_refusal.h"
#include "services/flow/fault_cleanup.h"
#include "services/text/text.h"

// The host's side of the text files: opening, locking, replacing by rename
// and holding scratch files on the Linux file system. Every refusal raises the
// failure code of the request.

// Device and inode: what makes two names stand for the same file.
struct FileIdentity {
    dev_t device;
    ino_t inode;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity identityOf(const struct stat& status);

// The file a path reaches, through links.
std::optional<FileIdentity> identityOf(const std::string& hostPath);

// The file the entry itself is, a link not followed.
std::optional<FileIdentity> entryIdentityOf(const std::string& hostPath);

// What shows that a file changed: the file itself, its size, and the times of
// its last change of content and of any change.
struct FileVersion {
    FileIdentity identity;
    off_t size;
    struct timespec modified;
    struct timespec changed;
};

FileVersion versionOf(const struct stat& status);

bool sameVersion(const FileVersion& one, const FileVersion& other);

// An open host file, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int number) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();

    int number() const { return number_; }

    // Close now; the host's error number, 0 when it closed cleanly.
    int close();

private:
    int number_;
};

// Open an existing file for reading. The open does not wait for the writer of
// a pipe: what it opened is looked at first.
Descriptor openExistingOnHost(const std::string& hostPath);

// Open the existing file for writing, or create it when it is missing. The
// last component is never followed as a symbolic link, and the open does not
// wait for the reader of a FIFO, which refuses it instead.
Descriptor openOrCreateOnHost(const std::string& hostPath);

// What stands at a scratch file's name, a link not followed; nothing when the
// name is free. Anything but a plain file of one name is refused
// (pathFileAccessError).
std::optional<struct stat> scratchEntryAt(const std::string& hostPath);

// Whether the status is that of a file of this user's own.
bool ownedByThisUser(const struct stat& status);

// Whether this user may remove an entry of another user's from the
// directory of the name.
bool mayRemoveFrom(const DosName& name);

// Open the scratch file at the path for writing, or create it: only a plain
// file of one name that is the program's own. Anything else is refused before
// it is opened and left where it is; a file of another user is never adopted:
// where this user may remove it, it goes and a fresh file takes the name,
// otherwise it is refused as held by another program. The file is private to
// the program (mode 0600).
Descriptor openScratchOnHost(const std::string& hostPath);

// The same open of an existing file, which cuts nothing; nothing when the
// file is missing.
std::optional<Descriptor> openExistingForWriting(const std::string& hostPath);

// Raise what the directory of the name would raise for a new file in it,
// creating none.
void refuseCreation(const DosName& name);

// Up to most bytes from the start of the open file, leaving its place as it
// is.
Text leadingBytesOf(const Descriptor& file, std::size_t most);

// The status of an open host file; a directory is refused as the request's
// refusal of a directory.
struct stat statusOf(const Descriptor& file, FileRequest request);

// Only a plain file under its one name is written (or a null device): a
// second name would let the write change a file that is not the one named.
void refuseAnythingButAPlainFile(const struct stat& status, const std::string& hostPath);

enum class LockKind : std::uint8_t { shared, exclusive };

// Take the advisory locks of both kinds other programs use, flock and fcntl
// record locks (held by the open file, not the process), without waiting, so
// that another program holding the file shows as a sharing conflict. Only
// files are shared this way: a device such as /dev/null serves every program
// at once.
void lock(const Descriptor& file, const struct stat& status, LockKind kind, FileRequest request,
          const std::string& hostPath);

// Whether another program holds a lock of either kind on the open file. The
// flock taken to find out stays with the descriptor.
bool heldElsewhere(const Descriptor& file);

// Open the plain file at the path to look at its locks; nothing when there is
// none, or when this user may not open it (and so cannot see its locks).
std::optional<Descriptor> openToLookAtLocks(const std::string& hostPath);

// Refuse to replace what is at the path: a directory or a special file, a
// file this user may not write, or a file another program holds. Nothing
// there, or a symbolic link, which is replaced as a name, is fine.
void refuseUnreplaceable(const std::string& hostPath, FileRequest request);

// A new file written beside the one it replaces: renamed over it once
// complete, removed when it goes before that, or by a fault signal's handler.
class Replacement {
public:
    Replacement(std::string newPath, std::string finalPath, const struct stat& status);
    Replacement(Replacement&& other) noexcept
        : newPath_(std::exchange(other.newPath_, {})), finalPath_(std::move(other.finalPath_)),
          faultSlot_(std::exchange(other.faultSlot_, noFaultSlot))
    {
    }
    Replacement& operator=(Replacement&&) = delete;
    ~Replacement();

    const std::string& finalPath() const { return finalPath_; }

    // Put the new file in the old one's place; the host's error number, 0
    // when it took its place.
    int complete();

private:
    std::string newPath_;
    std::string finalPath_;
    int faultSlot_;
};

// Create the new file beside the one at the name, under a name no listing can
// have (a leading dot, which names refuse), exclusively: never an existing
// file, never through a link. Locked while it is written, so that a later run
// can tell it from one whose run is gone: those of the same name, left by a
// run that was killed, are removed first. It takes the old file's owner,
// group, extended attributes (its ACL among them) and permissions, as far as
// this user may set them: where it may not give the file the old owner or
// group, the file keeps this user's, and an attribute it may not set is left
// out; a new listing gets the usual permissions under the umask.
std::pair<Descriptor, Replacement> createReplacement(const DosName& name);

// A scratch file held from its open to its deletion: a descriptor of its own
// keeps the locks while the file is closed between passes. Going before the
// file was deleted, it removes the file, if the name still stands for it; so
// does a fault signal's handler.
class ScratchHold {
public:
    ScratchHold(std::string hostPath, FileIdentity identity);
    ScratchHold(const ScratchHold&) = delete;
    ScratchHold& operator=(const ScratchHold&) = delete;
    ~ScratchHold();

    // Keep the locks of the open file with a descriptor of the hold's own.
    void keepLocks(const Descriptor& file);

    const std::string& hostPath() const { return hostPath_; }
    FileIdentity identity() const { return identity_; }

private:
    std::string hostPath_;
    FileIdentity identity_;
    Descriptor locked_{-1};
    int faultSlot_;
};
