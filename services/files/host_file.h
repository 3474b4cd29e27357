#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>

#include "services/files/dos_name.h"
#include "services/files/host_refusal.h"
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

// An open host file, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int number) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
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
    ~Replacement();

    const std::string& finalPath() const { return finalPath_; }

    // Put the new file in the old one's place; the host's error number, 0
    // when it took its place.
    int complete();

private:
    std::string newPath_;
    std::string finalPath_;
};

// Create the new file beside the one at the name, under a name no listing can
// have (a leading dot, which names refuse), exclusively: never an existing
// file, never through a link. It takes the old file's permissions.
std::pair<Descriptor, Replacement> createReplacement(const DosName& name);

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
    ~ScratchHold();

    FileIdentity identity() const { return identity_; }

private:
    std::string hostPath_;
    FileIdentity identity_;
    Descriptor locked_;
};
