#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "services/files/dos_name.h"
#include "services/files/line_reader.h"
#include "services/files/line_writer.h"

// One file in the open-file table, as returned by an open.
struct FileHandle {
    int slot = -1;

    friend bool operator==(const FileHandle&, const FileHandle&) = default;
};

// Sequential text files under DOS-style names, a line at a time, in the line
// format of LineReader and LineWriter. Every refusal raises the failure code
// the program reports for it.
class TextFile {
public:
    // Names are taken with the spelling given: capitals for the names the
    // program's own prompt gives.
    explicit TextFile(NameSpelling spelling = NameSpelling::capitals);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Open an existing file at its first byte. The same file may be open for
    // reading more than once.
    FileHandle openForReading(std::string_view name);

    // Open a file empty for writing, creating it when missing. Fails with
    // fileAlreadyOpen when the file is open under any name. Only a plain file
    // of that one name is written, never one reached through a symbolic or
    // hard link, and the open never waits: a link, a FIFO or another special
    // file fails with pathFileAccessError at once (the null devices, which
    // never wait, are written). The service offers it to every caller,
    // though the program itself writes only scratch and replacing files.
    FileHandle openForWriting(std::string_view name);

    // Open a scratch file for writing, as openForWriting does: a file the
    // program writes, reads back and deletes. Only a plain file that is the
    // program's own, private to it: a link or a special file fails with
    // pathFileAccessError and is left as it is; another user's file is never
    // adopted but removed, and created afresh, or where that is not allowed,
    // refused with permissionDenied. It stays the program's own from this open
    // until deleteFile removes it, across its closes and reopens: locked, so
    // that another run gets permissionDenied rather than its file, and read
    // back only while the name stands for the file written (permissionDenied
    // otherwise).
    FileHandle openScratchFile(std::string_view name);

    // Open the file of the name, which is open for writing as writtenFile,
    // for reading on another thread while it is written: at the end of what
    // is there, a read waits for more until writtenFile is closed. Nothing
    // when the name does not reach that file.
    std::optional<FileHandle> openForFollowing(std::string_view name, FileHandle writtenFile);

    // Let a follower wait no more: what is there by now is all it reads.
    void endFollowing(FileHandle follower);

    // Raise what openScratchFile would raise for the name for a reason the
    // host can tell without a write: the name open here, a link, a special
    // file, a file this user may not write or another program holds, another
    // user's file that this user may not remove, a directory that refuses a
    // new file. Creates and changes nothing.
    void checkWritable(std::string_view name);

    // The same for what openForReplacing would raise.
    void checkReplaceable(std::string_view name);

    // Open a new, empty file that replaces the file of the name once closeFile
    // completes it; until then the old file stays as it was, and a file never
    // completed is removed. A link at the name is replaced as a name, never
    // written through. Fails before anything is written with permissionDenied
    // when another program holds the old file, and with pathFileAccessError
    // when the name holds a directory, a special file or a read-only file.
    // The new file takes the old one's owner, group, permissions and extended
    // attributes where this user may set them (see createReplacement).
    FileHandle openForReplacing(std::string_view name);

    using BufferAhead = LineReader::BufferAhead;

    // A file open for reading, looked up and checked once for a pass that
    // reads it line by line; valid until the file is closed.
    class Reader {
    public:
        // The next line. The text stays valid until the next readLine of the
        // same file or its close. Fails with inputPastEnd when no byte is left.
        std::string_view readLine() { return lines_->readLine(); }

        // Whether the next readLine would find no byte. Consumes nothing.
        bool atEnd() { return lines_->atEnd(); }

        // The place in the file, from 0, of the next byte to be read; and a
        // skip forward to another (see LineReader::skipTo).
        std::uint64_t place() const { return lines_->place(); }
        void skipTo(std::uint64_t place) { lines_->skipTo(place); }

        // The buffer from the line last read on; see LineReader::bufferAhead.
        BufferAhead bufferAhead() const { return lines_->bufferAhead(); }

        // Read up to most lines in one go, handing each to
        // visit(line, ending, ahead), and say how many were read; the line it
        // stops before is read as usual. See LineReader::readLinesInPlace.
        template <typename Visit>
        std::size_t readLinesInPlace(std::size_t most, Visit visit)
        {
            return lines_->readLinesInPlace(most, visit);
        }

    private:
        friend class TextFile;
        explicit Reader(LineReader& lines) : lines_(&lines) {}
        LineReader* lines_;
    };

    // A file open for writing, looked up and checked once for a pass that
    // writes it line by line; valid until the file is closed.
    class Writer {
    public:
        // What ends every line written.
        static constexpr std::string_view lineEnd = LineWriter::lineEnd;

        void writeLine(std::string_view text) { writeLine({text}); }

        // One line of the parts, one after another, with no join in between.
        void writeLine(std::initializer_list<std::string_view> parts)
        {
            if (int error = lines_->writeLine(parts))
                files_->dropRefusedFile(file_, error);
        }

        // Room in the file's buffer for a line of up to most bytes, built
        // there by the caller and then written with writeLineInRoom; null
        // when the buffer has not that much room left.
        char* lineRoom(std::size_t most) { return lines_->lineRoom(most); }
        void writeLineInRoom(std::size_t length) { lines_->writeLineInRoom(length); }

        // Whole lines in the written form, each text followed by CR LF, as
        // they stand.
        void writeLines(std::string_view lines)
        {
            if (int error = lines_->writeLines(lines))
                files_->dropRefusedFile(file_, error);
        }

    private:
        friend class TextFile;
        Writer(TextFile& files, FileHandle file, LineWriter& lines) : files_(&files), file_(file), lines_(&lines) {}
        TextFile* files_;
        FileHandle file_;
        LineWriter* lines_;
    };

    // Fail with badFileNumber for a handle that is not open and with
    // badFileMode for one open the other way.
    Reader reader(FileHandle file);
    Writer writer(FileHandle file);

    std::string_view readLine(FileHandle file) { return reader(file).readLine(); }
    bool atEnd(FileHandle file) { return reader(file).atEnd(); }
    void writeLine(FileHandle file, std::string_view text) { writer(file).writeLine(text); }

    // Keep the file open for reading as `file` as it is now, until
    // releaseHold: it stays locked for reading across its closes and reopens,
    // and each of them under its name fails with permissionDenied when it finds
    // the file changed since (another file at the name, another size, or a
    // write or any other change): another program wrote it as it was read.
    void holdUnchanged(FileHandle file);
    void releaseHold(std::string_view name);

    // Up to most bytes from the start of a file open for reading, as they
    // lie on the disk (no line format applied), leaving the reading place
    // where it is.
    Text leadingBytes(FileHandle file, std::size_t most);

    // Write out what is waiting, close the file and remove it from the table.
    // A file opened for replacing takes the place of the old one now.
    void closeFile(FileHandle file);

    // Work on another thread over files of this table (a follower's reads, a
    // writer's lines): closeAllFiles calls stop first, which returns once that
    // work touches no file any more. An empty function clears it. The table's
    // opens, closes and deletes may come from both threads.
    void setWorkBeside(std::function<void()> stop);

    // Stop that work now, as closeAllFiles does first, and leave the files as
    // they are: for a way out that waits for a key before it closes them.
    void stopWorkBeside();

    // Close every open file on the way out of the program, and remove the
    // files that were never finished: every scratch file not yet deleted and
    // every replacing file not yet complete. A kept file whose waiting data
    // cannot be written is closed all the same: nothing is raised, since no
    // one is left to report it to.
    void closeAllFiles();

    // Delete the files the name matches (wildcards allowed, though the
    // program deletes only its intermediate file, by name). A file another
    // program holds locked is not deleted: permissionDenied.
    void deleteFile(std::string_view name);

    // Whether the name reaches the file open as `file`, under the same resolved
    // name or another name (a link) for the same file.
    bool reachesOpenFile(FileHandle file, std::string_view name);

private:
    // A file the host refused a transfer is closed at once; what was waiting
    // is lost.
    [[noreturn]] void dropRefusedFile(FileHandle file, int error);

    struct Table;
    std::unique_ptr<Table> table_;
};
