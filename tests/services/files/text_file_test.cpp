/*
 * Checks how text files are read, written, locked, replaced, held and deleted through TextFile,
 * and how LineReader and LineWriter behave at small buffer sizes. The fixture pairs a temporary
 * directory with a TextFile; tests put bytes there, act by relative name and compare error codes,
 * directory entries and raw bytes. What would alter the whole process, such as a dropped user or a
 * lowered limit, runs in a forked child whose exit status carries the code back. Locks of other
 * programs are held by a second child, which two pipes keep in step with the test.
 */
#include "services/files/text_file.h"

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "services/files/file_buffer.h"
#include "services/files/line_reader.h"
#include "services/files/line_writer.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// What the exit status of a child says about how its action went.
constexpr int unexpectedEnd = 255;

// Run the action in a child process (as the user nobody when the tests run as
// root, whose writes file permissions do not stop) and give the code it failed
// with.
std::optional<ErrorCode> failureInChild(const std::function<void()>& action, bool unprivileged = false)
{
    // The child works on a copy of this process, so limits, signals and user ids it changes end
    // with it. It leaves by _exit, which runs no exit handlers and no destructors of the test's
    // objects, so the parent's temporary directory stays alone. Whatever the action builds must
    // therefore be destroyed inside the action.
    pid_t child = ::fork();
    if (child == 0) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups, so the extra groups go first, then the group, and the user last. When the tests
        // do not run as root, nothing is dropped and the action runs as the current user.
        if (unprivileged && ::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            uid_t user = nobody != nullptr ? nobody->pw_uid : 65534;
            gid_t group = nobody != nullptr ? nobody->pw_gid : 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)
                ::_exit(unexpectedEnd);
        }
        // The code travels as an exit status, which keeps just eight bits, and 0 already means
        // that the action succeeded. Codes from 1 to 254 come back unchanged; 255 is kept for a
        // child that could not change its user.
        std::optional<ErrorCode> code = failureOf(action);
        ::_exit(code ? static_cast<int>(*code) : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal, or one that failed to drop its rights, gives -1. No code sent
    // through the exit status can be -1, so such an end cannot pass for an expected failure or for
    // success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == unexpectedEnd)
        return ErrorCode{-1};
    if (WEXITSTATUS(status) == 0)
        return std::nullopt;
    // Code 52, for example, leaves the child as exit status 52 and is turned back into
    // ErrorCode{52} here.
    return ErrorCode{static_cast<std::int16_t>(WEXITSTATUS(status))};
}

// In a child whose files may not grow past the limit, open a file and write
// 2000 lines of 99 bytes to it; the code that failed with.
std::optional<ErrorCode> failureWritingPastASizeLimit(std::size_t limit,
                                                      const std::function<FileHandle(TextFile&)>& open)
{
    // Passing the size limit normally raises SIGXFSZ, which kills the process; with the signal
    // ignored, the write itself fails and the code under test sees an error. Each line takes 99 +
    // 2 bytes, so the loop offers 202,000 bytes, and a limit has to lie below that to be hit.
    return failureInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit fileSize{};
        ::getrlimit(RLIMIT_FSIZE, &fileSize);
        // Lowering the soft limit alone needs no rights. It is set before the file is opened, so
        // it covers all that the open and the writes put on disk.
        fileSize.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        TextFile files;
        FileHandle file = open(files);
        // No close follows the loop, so the expected failure has to come from a writeLine. The
        // files object is then destroyed as the failure leaves the action, before the child exits.
        for (int line = 0; line < 2000; ++line)
            files.writeLine(file, Text(99, 'x'));
    });
}

// The two kinds of advisory lock programs take: flock, and fcntl record
// locks (also what lockf takes).
enum class LockStyle { flock, recordLock };

// Take the lock the way the style does; whether it was granted.
bool takeLock(int file, int operation, LockStyle style)
{
    // LOCK_NB turns a wait into a refusal, so a lock held elsewhere gives false at once instead of
    // hanging the test.
    if (style == LockStyle::flock)
        return ::flock(file, operation | LOCK_NB) == 0;
    // The zeroed start and length, counted from SEEK_SET, cover the file from its first byte to
    // its end, however far it grows.
    struct flock wholeFile {};
    // Everything other than LOCK_EX becomes a read lock. A write lock needs a descriptor open for
    // writing.
    wholeFile.l_type = operation == LOCK_EX ? F_WRLCK : F_RDLCK;
    wholeFile.l_whence = SEEK_SET;
    // Record locks belong to a process and do not conflict within it, so this style shows a
    // conflict only when the holder is another process.
    return ::fcntl(file, F_SETLK, &wholeFile) == 0;
}

// Another process that holds a file under an advisory lock until this goes.
class LockHeldElsewhere {
public:
    // Forks a child that takes the lock and reports the result through the ready pipe. The
    // constructor waits for that report, so by the time it returns the lock is either held or
    // refused, and locked() tells which. Tests assert locked() before they rely on the conflict.
    LockHeldElsewhere(const std::string& path, int operation, LockStyle style = LockStyle::flock)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        child_ = ::fork();
        // The child has to close its copy of the release pipe's writing end: while it held that
        // end open itself, its read would never come to the end of the pipe and it would never
        // exit.
        if (child_ == 0) {
            ::close(release[1]);
            // Opened for reading and writing because an exclusive record lock is granted only on a
            // writable descriptor; a shared one needs it readable.
            int file = ::open(path.c_str(), O_RDWR);
            char locked = file >= 0 && takeLock(file, operation, style) ? 'y' : 'n';
            char released;
            // Hold the lock until the other end of the release pipe closes.
            if (::write(ready[1], &locked, 1) == 1 && ::read(release[0], &released, 1) >= 0)
                ::_exit(0);
            ::_exit(1);
        }
        ::close(ready[1]);
        ::close(release[0]);
        // The writing end stays open as long as this object lives; that open end is what keeps the
        // child waiting in its read.
        release_ = release[1];
        char locked = 'n';
        // The parent has closed its own copy of the ready pipe's writing end, so a child that dies
        // before reporting makes this read return 0, and the lock counts as not held.
        locked_ = ::read(ready[0], &locked, 1) == 1 && locked == 'y';
        ::close(ready[0]);
    }
    // Closing the pipe lets the child's read return and the child exit; waiting for it then makes
    // sure that the lock is gone before the next statement. Tests that take the lock again right
    // after a block or a temporary rely on this.
    ~LockHeldElsewhere()
    {
        ::close(release_);
        ::waitpid(child_, nullptr, 0);
    }
    // A copy would close the same descriptor and wait for the same child a second time.
    LockHeldElsewhere(const LockHeldElsewhere&) = delete;
    LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;

    bool locked() const { return locked_; }

private:
    pid_t child_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

class TextFileTest : public ::testing::Test {
protected:
    // Every line of a file, reading as the passes do: atEnd before each line.
    std::vector<Text> linesOf(std::string_view name)
    {
        FileHandle file = files.openForReading(name);
        std::vector<Text> lines;
        // The second atEnd call shows that asking is free of effects: a byte it swallowed would be
        // missing from the line read next. Once the end is reached, readLine has to fail instead
        // of giving an empty line.
        while (!files.atEnd(file)) {
            EXPECT_FALSE(files.atEnd(file)) << "atEnd consumed a byte";
            lines.emplace_back(files.readLine(file));
        }
        EXPECT_EQ(failureOf([&] { files.readLine(file); }), ErrorCode::inputPastEnd);
        // Closed so that the caller can open the same name for writing afterwards; a file still
        // open here would be refused as already open.
        files.closeFile(file);
        return lines;
    }

    void writeLines(std::string_view name, const std::vector<Text>& lines)
    {
        FileHandle file = files.openForWriting(name);
        for (const Text& line : lines)
            files.writeLine(file, line);
        // The close sends out what still waits in the buffer; a test that reads the bytes back
        // before it could see a short file.
        files.closeFile(file);
    }

    std::vector<std::string> entries() const { return dir.entries(); }

    // Let the user nobody into the directory, for the tests that drop to it.
    void openToEveryone() const { fs::permissions(dir.path(), fs::perms::all); }

    // Declared before files and so destroyed after it: the TextFile closes its files and removes
    // its scratch files while the directory still exists.
    TempDir dir;
    TextFile files;
};

struct LineCase {
    // Cases with a zero byte carry the sv suffix, since a plain literal would end at that byte.
    // Literals are split after \x1a because a hex escape takes in all hex digits that follow, so
    // "\x1aDEF" would be one escape.
    std::string_view bytes;
    std::vector<Text> lines;
};

// A CR ends a line and takes one LF after it along: "ABC\r\n\n" gives "ABC" and then "\n". An LF
// elsewhere is content, and a CR right after such an LF is content too: in "A\n\n\r\rB" the first
// CR stays and the second ends the line. \x1a ends the file, so "A\r\x1aB" is one line. Zero bytes
// are dropped yet still count as something to read, so "\0" is one empty line, and one between LF
// and CR parts them: "A\n\0\rB" gives "A\n" and "B".
const std::vector<LineCase> lineCases = {
    {"", {}},
    {"ABC\r\n", {"ABC"}},
    {"ABC\r\n\r\n", {"ABC", ""}},
    {"ABC", {"ABC"}},
    {"\r\n", {""}},
    {"ABC\r\n\x1a"
     "DEF\r\n",
     {"ABC"}},
    {"AB\x1a"
     "C",
     {"AB"}},
    {"\x1a", {}},
    {"A\r\x1a"
     "B",
     {"A"}},
    {"A\r\rB", {"A", "", "B"}},
    {"A\nB\r\n", {"A\nB"}},
    {"A\n\rB\r\n", {"A\n\rB"}},
    {"A\n\n\r\rB", {"A\n\n\r", "B"}},
    {"ABC\r\n\n", {"ABC", "\n"}},
    {"A\n", {"A\n"}},
    {"A\n\x1a", {"A\n"}},
    {"A\0B\r\n"sv, {"AB"}},
    {"\0"sv, {""}},
    {"A\r\n\0"sv, {"A", ""}},
    {"A\n\0\rB"sv, {"A\n", "B"}},
    {"\xCD\xFB\x7F\r\n", {"\xCD\xFB\x7F"}},
};

TEST_F(TextFileTest, LinesAreReadByTheCarriageReturnLineFeedAndEndMarkRules)
{
    for (const LineCase& c : lineCases) {
        dir.write("CASE.TXT", c.bytes);
        EXPECT_EQ(linesOf("CASE.TXT"), c.lines) << testing::PrintToString(std::string(c.bytes));
    }
}

// The buffer ahead of a line read in place starts with the line and its CR
// and runs to the end of its fill, whose number rises with every fill; a line
// collected outside the buffer has none.
TEST_F(TextFileTest, TheBufferAheadOfALineStartsWithItAndEndsWithItsFill)
{
    // The small sizes force lines to be collected across fills: "AB" with its CR needs three bytes
    // and cannot lie whole in a buffer of one or two. At 64 these short cases fit into one fill,
    // so both outcomes are met.
    for (std::size_t bufferSize : {1, 2, 3, 5, 64}) {
        for (const LineCase& c : lineCases) {
            // The added text gives cases without \x1a further lines to read, so that one fill can
            // hold several lines and its number and end can be compared. After \x1a it is not
            // reached.
            dir.write("CASE.TXT", std::string(c.bytes) + "\r\nAB\r\nCD\r\n");
            int descriptor = ::open("CASE.TXT", O_RDONLY);
            LineReader reader(descriptor, bufferSize);
            std::optional<LineReader::BufferAhead> before;
            while (!reader.atEnd()) {
                const std::string_view line = reader.readLine();
                const LineReader::BufferAhead ahead = reader.bufferAhead();
                SCOPED_TRACE(testing::PrintToString(std::string(line)));
                if (ahead.bytes.empty()) {
                    EXPECT_EQ(ahead.fill, 0U);
                    continue;
                }
                // The line's bytes and its CR are compared directly, which also shows that no zero
                // byte was dropped from a line that is said to lie in place.
                EXPECT_EQ(ahead.bytes.substr(0, line.size() + 1), std::string(line) + "\r");
                EXPECT_LE(ahead.bytes.size(), bufferSize);
                // The views of one fill start at different lines, so it is their ends that are
                // compared. Lines collected outside the buffer do not touch before, so the
                // comparison reaches across them.
                if (before) {
                    // One fill ends in one place; a later one is numbered higher.
                    const bool sameEnd =
                        before->bytes.data() + before->bytes.size() == ahead.bytes.data() + ahead.bytes.size();
                    EXPECT_TRUE(ahead.fill > before->fill || (ahead.fill == before->fill && sameEnd));
                }
                before = ahead;
            }
            ::close(descriptor);
        }
    }
}

TEST_F(TextFileTest, TheReadFormDoesNotDependOnTheBufferSize)
{
    // With a buffer of one byte, each CR LF pair, each LF CR pair and each \x1a after a CR is
    // split between two fills, so whatever the rules need to know about the byte before has to
    // outlive a refill.
    for (std::size_t bufferSize : {1, 2, 3, 5}) {
        for (const LineCase& c : lineCases) {
            dir.write("CASE.TXT", c.bytes);
            int descriptor = ::open("CASE.TXT", O_RDONLY);
            LineReader reader(descriptor, bufferSize);
            std::vector<Text> lines;
            while (!reader.atEnd())
                lines.emplace_back(reader.readLine());
            ::close(descriptor);
            EXPECT_EQ(lines, c.lines) << bufferSize << ": " << testing::PrintToString(std::string(c.bytes));
        }
    }
}

// The place before each line, and a reader that skips there from the start or
// from any line before, which then reads the same lines on.
TEST_F(TextFileTest, ASkipToTheStartOfALineReadsOnFromThatLine)
{
    // By the rules of lineCases the six lines start at bytes 0, 7, 9, 15, 17 and 88 of 92. The CR
    // after "B\n" is content, so a skip must not take the byte after it for a line start. The 70
    // x's are longer than the largest buffer used here, so skips and reads have to cross fills.
    const std::string bytes = "FIRST\r\nA\rB\n\rC\r\n\r\n" + std::string(70, 'x') + "\rLAST";
    dir.write("CASE.TXT", bytes);
    const auto linesFrom = [](LineReader& reader) {
        std::vector<Text> lines;
        while (!reader.atEnd())
            lines.emplace_back(reader.readLine());
        return lines;
    };
    for (std::size_t bufferSize : {1, 3, 64}) {
        const int descriptor = ::open("CASE.TXT", O_RDONLY);
        LineReader reader(descriptor, bufferSize);
        std::vector<std::uint64_t> places;
        std::vector<Text> lines;
        while (!reader.atEnd()) {
            // Taken after atEnd and before readLine, which is the point where a caller would note
            // a place to come back to.
            places.push_back(reader.place());
            lines.emplace_back(reader.readLine());
        }
        EXPECT_EQ(reader.place(), bytes.size());
        ::close(descriptor);
        for (std::size_t to = 0; to < places.size(); ++to) {
            // Tries each start up to the target itself: with readFirst equal to to, the skip goes
            // nowhere and must leave the reader as it is. Skips are made forward only.
            for (std::size_t readFirst = 0; readFirst <= to; ++readFirst) {
                // A fresh descriptor starts at byte 0, while the offset of the one read above has
                // moved on.
                const int again = ::open("CASE.TXT", O_RDONLY);
                LineReader skipping(again, bufferSize);
                for (std::size_t line = 0; line < readFirst; ++line)
                    skipping.readLine();
                skipping.skipTo(places[to]);
                EXPECT_EQ(linesFrom(skipping), std::vector<Text>(lines.begin() + static_cast<long>(to), lines.end()))
                    << bufferSize << ": to line " << to << " after " << readFirst;
                ::close(again);
            }
        }
    }
}

// Each way of writing a line: whole, in two parts, built in the buffer's
// room where it has room (by parts where not) and as bytes in the written form.
enum class LineWay { whole, inTwoParts, inRoom, asWrittenBytes };

// Gives 0 on success, as the writer's own calls do in the tests; the -1 after the switch would
// fail the caller's comparison.
int writeLineBy(LineWriter& writer, LineWay way, std::string_view line)
{
    switch (way) {
    case LineWay::whole:
        return writer.writeLine(line);
    case LineWay::inTwoParts:
        // Seven bytes split into three and four, "ABC" and "DEFG"; an empty line becomes two empty
        // parts and must still be written as one line.
        return writer.writeLine({line.substr(0, line.size() / 2), line.substr(line.size() / 2)});
    case LineWay::inRoom:
        // A null pointer says that the buffer cannot offer room for this line, which happens at
        // the small sizes; the line then goes out whole. The bytes copied into the room count as a
        // line only once writeLineInRoom is told their number.
        if (char* room = writer.lineRoom(line.size())) {
            std::copy(line.begin(), line.end(), room);
            writer.writeLineInRoom(line.size());
            return 0;
        }
        return writer.writeLine(line);
    case LineWay::asWrittenBytes:
        return writer.writeLines(std::string(line) + "\r\n");
    }
    return -1;
}

TEST_F(TextFileTest, TheWrittenFormDoesNotDependOnTheBufferSize)
{
    // The lines hold 30 bytes and their ends 12, so all 42 fit into the buffer of 64 and may wait
    // there until writeWaiting. The run of 20 is longer than the buffers of 1 to 8 and has to be
    // passed on in some other way.
    const std::vector<std::string> lines = {"", "A", "ABCDEFG", std::string(20, 'x'), "", "BC"};
    std::string expected;
    for (const std::string& line : lines)
        expected += line + "\r\n";
    for (std::size_t bufferSize : {1, 2, 3, 5, 8, 64}) {
        for (LineWay way : {LineWay::whole, LineWay::inTwoParts, LineWay::inRoom, LineWay::asWrittenBytes}) {
            int descriptor = ::open("OUT.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            LineWriter writer(descriptor, bufferSize);
            for (const std::string_view line : lines)
                EXPECT_EQ(writeLineBy(writer, way, line), 0);
            // What waits in the buffer must go out before the descriptor is closed, or the end of
            // the file would be missing.
            EXPECT_EQ(writer.writeWaiting(), 0);
            ::close(descriptor);
            EXPECT_EQ(dir.read("OUT.TXT"), expected) << bufferSize << " " << static_cast<int>(way);
        }
    }
}

TEST_F(TextFileTest, BytesAtTheBufferBoundaryReadLikeBytesInTheMiddle)
{
    // Whole lines and the start of one more fill the first buffer load up to
    // its last byte, where each case begins.
    std::string lead;
    std::vector<Text> leadLines;
    // Adds lines of 1002 bytes while another one stays below the last byte of the buffer; the
    // partial line fills the rest. With a buffer of 4096, that would be four lines, 4008 bytes,
    // and 87 y's, so that the case starts at offset 4095. The strict comparison leaves at least
    // one y.
    while (lead.size() + 1002 < fileBufferSize - 1) {
        leadLines.push_back(Text(1000, 'x'));
        lead += leadLines.back() + "\r\n";
    }
    Text partial(fileBufferSize - 1 - lead.size(), 'y');
    for (const LineCase& c : std::vector<LineCase>{
             {"\r\nNEXT\r\n", {"", "NEXT"}},
             {"\n\rY\r\n", {"\n\rY"}},
             {"\n\n\rY", {"\n\n\rY"}},
             {"z\x1a"
              "MORE\r\n",
              {"z"}},
             {"\r\x1a"
              "MORE",
              {""}},
         }) {
        std::vector<Text> expected = leadLines;
        // The case's first line continues the partial one, so it is joined to it; the others
        // follow on their own. For "\r\nNEXT\r\n" the CR is the last byte of the first load and
        // its LF the first byte of the next.
        expected.push_back(partial + c.lines.front());
        expected.insert(expected.end(), c.lines.begin() + 1, c.lines.end());
        dir.write("EDGE.TXT", lead + partial + std::string(c.bytes));
        EXPECT_EQ(linesOf("EDGE.TXT"), expected) << testing::PrintToString(std::string(c.bytes));
    }
}

TEST_F(TextFileTest, LinesUpToTheLongestTextComeBackWholeAcrossBufferLoads)
{
    std::vector<Text> lines = {Text(30000, 'a'), Text(600, 'b'), Text(30000, 'c'), Text(maxTextLength, 'd')};
    writeLines("LONG.TXT", lines);
    EXPECT_EQ(linesOf("LONG.TXT"), lines);

    // Dropped zero bytes do not count towards the length limit: ten of them after a line of the
    // greatest length neither make it fail nor start another line.
    dir.write("DROPS.TXT", std::string(maxTextLength, 'e') + std::string(10, '\0'));
    EXPECT_EQ(linesOf("DROPS.TXT"), std::vector<Text>{Text(maxTextLength, 'e')});
}

TEST_F(TextFileTest, ALineLongerThanTheLongestTextFails)
{
    // One byte over the limit is an error; the line is not cut short or split.
    dir.write("LONG.TXT", std::string(maxTextLength + 1, 'a') + "\r\n");
    FileHandle file = files.openForReading("LONG.TXT");
    EXPECT_EQ(failureOf([&] { files.readLine(file); }), ErrorCode::illegalFunctionCall);
}

TEST_F(TextFileTest, TheEndOnceReachedStaysEvenWhenTheFileGrows)
{
    dir.write("GROWS.TXT", "A\r\n");
    FileHandle file = files.openForReading("GROWS.TXT");
    EXPECT_EQ(files.readLine(file), "A");
    EXPECT_TRUE(files.atEnd(file));
    // The temporary stream closes at the end of this statement, so the new line is on disk before
    // the end is asked for again. The end already seen has to be remembered, not looked up anew.
    std::ofstream(dir.path() / "GROWS.TXT", std::ios::app) << "B\r\n";
    EXPECT_TRUE(files.atEnd(file));
    EXPECT_EQ(failureOf([&] { files.readLine(file); }), ErrorCode::inputPastEnd);
}

TEST_F(TextFileTest, EachOpenFileKeepsItsOwnLineInHand)
{
    dir.write("ONE.TXT", "first\r\nsecond\r\n");
    FileHandle one = files.openForReading("ONE.TXT");
    FileHandle again = files.openForReading("one.txt");
    // A view into storage belonging to this handle: it must still read "first" after the other
    // handle on the same file has moved on by two lines. Two readers of one file are allowed, and
    // "one.txt" finds ONE.TXT.
    const std::string_view line = files.readLine(one);
    EXPECT_EQ(files.readLine(again), "first");
    EXPECT_EQ(files.readLine(again), "second");
    EXPECT_EQ(line, "first");
    EXPECT_EQ(files.readLine(one), "second");
}

// A copy from the page cache into a buffer just past a page boundary is
// several times slower on some processors: every transfer buffer starts on one.
TEST_F(TextFileTest, EveryTransferBufferStartsOnAPageBoundary)
{
    const auto onPageBoundary = [](const char* bytes) {
        return reinterpret_cast<std::uintptr_t>(bytes) % 4096 == 0;
    };
    dir.write("ONE.TXT", "first\r\n");
    // The files are left open, so each round needs buffers of its own, and a single lucky address
    // is not enough to pass.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(onPageBoundary(files.readLine(files.openForReading("ONE.TXT")).data()));
        // On a writer that has written nothing, the room offered is the start of its buffer; after
        // a line it would lie further on, and the check would say nothing about the buffer.
        EXPECT_TRUE(onPageBoundary(files.writer(files.openForWriting("OUT" + std::to_string(round))).lineRoom(8)));
    }
}

// Every line of a follower, read on a thread of its own.
std::thread readingAll(TextFile::Reader reader, std::vector<Text>& lines)
{
    // The reader is copied into the thread, but lines is shared by reference: it must outlive the
    // thread, and the test may look at it only after the join.
    return std::thread([reader, &lines]() mutable {
        while (!reader.atEnd())
            lines.emplace_back(reader.readLine());
    });
}

TEST_F(TextFileTest, AFollowerReadsEveryLineAsWrittenUntilTheWriterCloses)
{
    const FileHandle out = files.openScratchFile("GROWING.TMP");
    const std::optional<FileHandle> follower = files.openForFollowing("growing.tmp", out);
    ASSERT_TRUE(follower);
    std::vector<Text> read;
    std::thread reading = readingAll(files.reader(*follower), read);
    // Lines of every length up to 25 bytes, so that line ends fall on every
    // place of the transfers the follower waits between.
    std::vector<Text> written;
    for (int line = 0; line < 30'000; ++line) {
        written.push_back(Text(static_cast<std::size_t>(line % 26), 'a') + std::to_string(line % 10));
        files.writeLine(out, written.back());
    }
    // Closing the writer sends the last buffer and lets the follower reach an end; a join before
    // it would wait forever.
    files.closeFile(out);
    reading.join();
    EXPECT_EQ(read, written);
}

// A follower waits at the end while its writer is open; told to follow no
// more, it ends there (the test would hang otherwise).
TEST_F(TextFileTest, AFollowerToldToFollowNoMoreEndsAtWhatIsThere)
{
    const FileHandle out = files.openScratchFile("GROWING.TMP");
    const std::optional<FileHandle> follower = files.openForFollowing("GROWING.TMP", out);
    ASSERT_TRUE(follower);
    // The short line has not left the writer's buffer, so the follower has nothing to read yet.
    // The result is the same whether endFollowing comes before the thread starts to wait or while
    // it waits.
    files.writeLine(out, "waiting in the writer's buffer");
    std::vector<Text> read;
    std::thread reading = readingAll(files.reader(*follower), read);
    files.endFollowing(*follower);
    reading.join();
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(files.atEnd(*follower));
}

TEST_F(TextFileTest, NoFollowerForANameThatReachesAnotherFile)
{
    dir.write("OTHER.TXT", "other\r\n");
    const FileHandle out = files.openScratchFile("GROWING.TMP");
    // A name that reaches some other file gives an empty result, which the caller can handle,
    // while a name that reaches no file is a failure.
    EXPECT_FALSE(files.openForFollowing("OTHER.TXT", out));
    EXPECT_EQ(failureOf([&] { files.openForFollowing("MISSING.TMP", out); }), ErrorCode::fileNotFound);
}

TEST_F(TextFileTest, LinesAreWrittenUnchangedWithCarriageReturnLineFeed)
{
    // CR, LF, \x1a and zero bytes inside a line go out as they are, although a reader would treat
    // them as line ends, the end of the file or nothing. The explicit length keeps the zero byte
    // in "\0Z". The check is made on raw bytes because such lines do not read back the same.
    writeLines("OUT.TXT", {"ABC", "", Text(80, '\xCD'), "A\rB\n\x1a", std::string("\0Z", 2)});
    EXPECT_EQ(dir.read("OUT.TXT"), "ABC\r\n\r\n" + Text(80, '\xCD') + "\r\nA\rB\n\x1a\r\n" + std::string("\0Z\r\n", 4));
}

TEST_F(TextFileTest, WritingMoreThanABufferKeepsEveryByteInOrder)
{
    std::vector<Text> lines;
    std::string expected;
    for (int number = 0; number < 3000; ++number) {
        // The lengths repeat after 97 lines and the letters after 26, so a pair of both comes
        // again only after 2522 lines; a block written twice or out of place changes the result.
        lines.push_back(Text(static_cast<std::size_t>(number % 97), static_cast<char>('A' + number % 26)));
        expected += lines.back() + "\r\n";
    }
    // Longer than three buffers, so one line alone needs several transfers while earlier lines may
    // still be waiting ahead of it.
    lines.push_back(Text(3 * fileBufferSize + 7, 'z'));
    expected += lines.back() + "\r\n";
    writeLines("BIG.TXT", lines);
    EXPECT_EQ(dir.read("BIG.TXT"), expected);
}

TEST_F(TextFileTest, OpeningForWritingEmptiesAnExistingFile)
{
    dir.write("OLD.TXT", "old content\r\n");
    files.closeFile(files.openForWriting("OLD.TXT"));
    EXPECT_EQ(dir.read("OLD.TXT"), "");
}

TEST_F(TextFileTest, ANewFileTakesTheResolvedNameAndAnExistingOneIsReplacedWhateverItsCase)
{
    // A name that matches nothing is created in capitals, while one that matches an entry apart
    // from case reuses that entry and its spelling.
    writeLines("new.txt", {"made"});
    dir.write("listing.bbs", "old\r\n");
    writeLines("LISTING.BBS", {"new"});
    EXPECT_EQ(entries(), (std::vector<std::string>{"NEW.TXT", "listing.bbs"}));
    EXPECT_EQ(dir.read("listing.bbs"), "new\r\n");
    EXPECT_EQ(linesOf("Listing.Bbs"), std::vector<Text>{"new"});
}

TEST_F(TextFileTest, AFileOpenUnderAnyNameCannotBeOpenedForWriting)
{
    dir.write("FILES.TMP", "x\r\n");
    fs::create_hard_link("FILES.TMP", "HARD.TMP");
    fs::create_symlink("FILES.TMP", "SOFT.TMP");
    FileHandle open = files.openForReading("FILES.TMP");
    // The handle was opened under one name, but the refusal has to follow the file: through case,
    // a dot step, a step back out of NEW, which does not exist here, a hard link and a symbolic
    // link.
    for (std::string name : {"FILES.TMP", "files.tmp", ".\\FILES.TMP", "NEW\\..\\FILES.TMP", "HARD.TMP",
                             "SOFT.TMP"}) {
        EXPECT_EQ(failureOf([&] { files.openForWriting(name); }), ErrorCode::fileAlreadyOpen) << name;
        EXPECT_TRUE(files.reachesOpenFile(open, name)) << name;
    }
    std::string absolute = "C:" + (dir.path() / "FILES.TMP").string();
    EXPECT_EQ(failureOf([&] { files.openForWriting(absolute); }), ErrorCode::fileAlreadyOpen);
    EXPECT_FALSE(files.reachesOpenFile(open, "FILES.BBS"));
    // The refused opens must not have emptied the file before they noticed that it was open.
    EXPECT_EQ(dir.read("FILES.TMP"), "x\r\n");

    FileHandle output = files.openForWriting("OUT.TMP");
    EXPECT_EQ(failureOf([&] { files.openForWriting("out.tmp"); }), ErrorCode::fileAlreadyOpen);
    files.closeFile(output);
    files.closeFile(open);
    // A file with a second hard link is refused for writing in itself, so the extra name goes
    // first; what remains to be shown is that the closed handle no longer blocks the open.
    fs::remove("HARD.TMP");
    EXPECT_EQ(failureOf([&] { files.closeFile(files.openForWriting("FILES.TMP")); }), std::nullopt);
}

TEST_F(TextFileTest, CloseAllFilesWritesOutWhatIsWaitingAndEmptiesTheTable)
{
    dir.write("IN.TXT", "x\r\n");
    FileHandle input = files.openForReading("IN.TXT");
    FileHandle first = files.openForWriting("ONE.TXT");
    FileHandle second = files.openForWriting("TWO.TXT");
    files.writeLine(first, "one");
    files.writeLine(second, "two");
    files.closeAllFiles();
    EXPECT_EQ(dir.read("ONE.TXT"), "one\r\n");
    EXPECT_EQ(dir.read("TWO.TXT"), "two\r\n");
    // A closed handle answers with code 52, whether it was closed singly or with all the others.
    // Closing all files again with an empty table is allowed.
    for (FileHandle closed : {input, first, second})
        EXPECT_EQ(failureOf([&] { files.closeFile(closed); }), ErrorCode{52});
    EXPECT_EQ(failureOf([&] { files.closeAllFiles(); }), std::nullopt);
    EXPECT_EQ(failureOf([&] { files.closeFile(files.openForWriting("IN.TXT")); }), std::nullopt);
}

TEST_F(TextFileTest, AHandleUsedAgainstItsDirectionOrAfterItsCloseIsRefused)
{
    dir.write("IN.TXT", "x\r\n");
    FileHandle input = files.openForReading("IN.TXT");
    FileHandle output = files.openForWriting("OUT.TXT");
    // Use against the direction gives code 54 while the file is open. After the close the same
    // handle gives 52, as does a FileHandle that was never given out.
    EXPECT_EQ(failureOf([&] { files.writeLine(input, "x"); }), ErrorCode{54});
    EXPECT_EQ(failureOf([&] { files.readLine(output); }), ErrorCode{54});
    EXPECT_EQ(failureOf([&] { files.atEnd(output); }), ErrorCode{54});
    files.closeFile(input);
    EXPECT_EQ(failureOf([&] { files.readLine(input); }), ErrorCode{52});
    EXPECT_EQ(failureOf([&] { files.readLine(FileHandle{}); }), ErrorCode{52});
}

TEST_F(TextFileTest, DeletingRemovesTheFileOfTheNameWhateverItsCase)
{
    dir.write("files.tmp", "");
    dir.write("KEEP.TXT", "");
    files.deleteFile("FILES.TMP");
    EXPECT_EQ(entries(), std::vector<std::string>{"KEEP.TXT"});
    EXPECT_EQ(failureOf([&] { files.deleteFile("FILES.TMP"); }), ErrorCode::fileNotFound);
    // Deleting reports a missing directory as a missing file, unlike the opens, which have a path
    // code of their own for it. A directory at the name is likewise treated as no file.
    EXPECT_EQ(failureOf([&] { files.deleteFile("NOWHERE\\FILES.TMP"); }), ErrorCode::fileNotFound);
    fs::create_directory("DIR.TMP");
    EXPECT_EQ(failureOf([&] { files.deleteFile("DIR.TMP"); }), ErrorCode::fileNotFound);
}

TEST_F(TextFileTest, DeletingAnOpenFileFailsUnderAnyOfItsNames)
{
    dir.write("FILES.TMP", "");
    fs::create_hard_link("FILES.TMP", "HARD.TMP");
    FileHandle open = files.openForReading("FILES.TMP");
    EXPECT_EQ(failureOf([&] { files.deleteFile("files.tmp"); }), ErrorCode::fileAlreadyOpen);
    EXPECT_EQ(failureOf([&] { files.deleteFile("HARD.TMP"); }), ErrorCode::fileAlreadyOpen);
    files.closeFile(open);
    files.deleteFile("HARD.TMP");
    files.deleteFile("FILES.TMP");
    EXPECT_EQ(entries(), std::vector<std::string>{});
}

TEST_F(TextFileTest, AWildcardDeletesEveryOrdinaryMatchInByteOrderUntilAnOpenOne)
{
    for (const char* entry : {"A.TMP", "b.tmp", "C.TMP", "KEEP.LST", ".hidden.tmp"})
        dir.write(entry, "");
    fs::create_directory("DIR.TMP");
    FileHandle open = files.openForReading("C.TMP");
    // Matches go in byte order: A.TMP is removed, then the open C.TMP stops the work. Capitals
    // sort before small letters, so b.tmp comes after C.TMP and is still there.
    EXPECT_EQ(failureOf([&] { files.deleteFile("*.TMP"); }), ErrorCode::fileAlreadyOpen);
    EXPECT_EQ(entries(), (std::vector<std::string>{".hidden.tmp", "C.TMP", "DIR.TMP", "KEEP.LST", "b.tmp"}));
    files.closeFile(open);
    files.deleteFile("?.tmp");
    EXPECT_EQ(entries(), (std::vector<std::string>{".hidden.tmp", "DIR.TMP", "KEEP.LST"}));
    // What is left that looks like a match is a hidden file and a directory. A wildcard passes
    // over both, so it matches nothing and fails like a missing name.
    EXPECT_EQ(failureOf([&] { files.deleteFile("*.TMP"); }), ErrorCode::fileNotFound);
}

TEST_F(TextFileTest, NamesAreCheckedBeforeAnyOpenOrDelete)
{
    struct Case {
        std::string name;
        ErrorCode code;
    };
    for (const Case& c : {Case{"*.LST", ErrorCode::badFileName}, Case{"FILES.L?T", ErrorCode::badFileName},
                          Case{"A<B.LST", ErrorCode::badFileName}, Case{"A.B.LST", ErrorCode::badFileName},
                          Case{"C:\\..\\X", ErrorCode::badFileName},
                          Case{std::string(130, 'A'), ErrorCode::badFileName},
                          Case{"D:FILES.LST", ErrorCode::deviceUnavailable}}) {
        EXPECT_EQ(failureOf([&] { files.openForReading(c.name); }), c.code) << c.name;
        EXPECT_EQ(failureOf([&] { files.openForWriting(c.name); }), c.code) << c.name;
    }
    EXPECT_EQ(failureOf([&] { files.deleteFile("A<B.LST"); }), ErrorCode::badFileName);
    EXPECT_EQ(failureOf([&] { files.deleteFile("D:X"); }), ErrorCode::deviceUnavailable);
    // The empty directory shows that the refused opens for writing made no file on the way to
    // their error.
    EXPECT_EQ(entries(), std::vector<std::string>{});
}

TEST_F(TextFileTest, MissingFilesDirectoriesAndFilesInPlaceOfDirectoriesHaveTheirCodes)
{
    dir.write("PLAIN.TXT", "");
    fs::create_directory("DIR");
    struct Case {
        const char* name;
        ErrorCode reading, writing;
    };
    // ErrorCode{0} marks the case whose write is not tried: opening a missing file for writing
    // would create it and spoil the list of entries checked at the end.
    for (Case c : {Case{"MISSING.TXT", ErrorCode::fileNotFound, ErrorCode{0}},
                   Case{"NOWHERE\\X.TXT", ErrorCode::pathNotFound, ErrorCode::pathNotFound},
                   Case{"PLAIN.TXT\\X.TXT", ErrorCode::pathNotFound, ErrorCode::pathNotFound},
                   Case{"DIR", ErrorCode::pathFileAccessError, ErrorCode::pathFileAccessError},
                   Case{"C:\\", ErrorCode::pathFileAccessError, ErrorCode::pathFileAccessError}}) {
        EXPECT_EQ(failureOf([&] { files.openForReading(c.name); }), c.reading) << c.name;
        if (c.writing != ErrorCode{0}) {
            EXPECT_EQ(failureOf([&] { files.openForWriting(c.name); }), c.writing) << c.name;
        }
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"DIR", "PLAIN.TXT"}));
}

TEST_F(TextFileTest, OnlyFilesAreReadNeverADeviceOrAPipeThatMayNotEnd)
{
    // Opening a pipe for reading without a writer normally blocks, so a missing refusal would hang
    // this test instead of failing it.
    ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
    for (const char* name : {"/dev/zero", "/dev/null", "PIPE"})
        EXPECT_EQ(failureOf([&] { files.openForReading(name); }), ErrorCode::pathFileAccessError) << name;
}

TEST_F(TextFileTest, AccessThePermissionsRefuseGivesThePathFileAccessError)
{
    openToEveryone();
    dir.write("SECRET.TXT", "secret\r\n");
    // The owner's bits go as well, so the refusal also holds when the tests run as an ordinary
    // user, who then owns these files.
    fs::permissions("SECRET.TXT", fs::perms::none);
    dir.write("READONLY.TXT", "kept\r\n");
    fs::permissions("READONLY.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory("LOCKED");
    dir.write("LOCKED/INSIDE.TXT", "inside\r\n");
    // Without write permission on the directory, no entry can be added or removed, though the
    // files in it can still be reached.
    fs::permissions("LOCKED", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory("SHUT");
    dir.write("SHUT/INSIDE.TXT", "inside\r\n");
    fs::permissions("SHUT", fs::perms::none);

    // Builds the TextFile inside the child, after the change of user, so that everything it opens
    // is judged by that user's rights.
    auto inChild = [](std::function<void(TextFile&)> action) {
        return failureInChild(
            [&] {
                TextFile files;
                action(files);
            },
            true);
    };
    EXPECT_EQ(inChild([](TextFile& files) { files.openForReading("SECRET.TXT"); }), ErrorCode::pathFileAccessError);
    EXPECT_EQ(inChild([](TextFile& files) { files.openForWriting("READONLY.TXT"); }),
              ErrorCode::pathFileAccessError);
    EXPECT_EQ(inChild([](TextFile& files) { files.openForWriting("LOCKED\\NEW.TXT"); }),
              ErrorCode::pathFileAccessError);
    EXPECT_EQ(inChild([](TextFile& files) { files.deleteFile("LOCKED\\INSIDE.TXT"); }),
              ErrorCode::pathFileAccessError);
    EXPECT_EQ(inChild([](TextFile& files) { files.openForReading("SHUT\\INSIDE.TXT"); }),
              ErrorCode::pathFileAccessError);
    EXPECT_EQ(inChild([](TextFile& files) { files.closeFile(files.openForReading("READONLY.TXT")); }),
              std::nullopt);

    // The permissions come back before the checks, since an ordinary user could not look into
    // these files and the directory could not be cleared at the end.
    fs::permissions("SHUT", fs::perms::owner_all);
    fs::permissions("LOCKED", fs::perms::owner_all);
    fs::permissions("SECRET.TXT", fs::perms::owner_all);
    EXPECT_EQ(dir.read("READONLY.TXT"), "kept\r\n");
    EXPECT_EQ(dir.read("LOCKED/INSIDE.TXT"), "inside\r\n");
    EXPECT_FALSE(dir.exists("LOCKED/NEW.TXT"));
}

TEST_F(TextFileTest, AFileAnotherProgramHoldsGivesAPermissionDeniedAndStaysAsItWas)
{
    dir.write("SHARED.TXT", "kept\r\n");
    std::string path = (dir.path() / "SHARED.TXT").string();
    {
        // A shared lock held elsewhere stops writing but not reading. The unchanged bytes show
        // that the file is not emptied before the lock has been obtained.
        LockHeldElsewhere reader(path, LOCK_SH);
        ASSERT_TRUE(reader.locked());
        EXPECT_EQ(failureOf([&] { files.openForWriting("SHARED.TXT"); }), ErrorCode::permissionDenied);
        EXPECT_EQ(dir.read("SHARED.TXT"), "kept\r\n");
        EXPECT_EQ(linesOf("SHARED.TXT"), std::vector<Text>{"kept"});
    }
    {
        LockHeldElsewhere writer(path, LOCK_EX);
        ASSERT_TRUE(writer.locked());
        EXPECT_EQ(failureOf([&] { files.openForReading("SHARED.TXT"); }), ErrorCode::permissionDenied);
        EXPECT_EQ(failureOf([&] { files.openForWriting("SHARED.TXT"); }), ErrorCode::permissionDenied);
        EXPECT_EQ(dir.read("SHARED.TXT"), "kept\r\n");
    }
    // The other way round: a file open for writing keeps even a shared lock from being granted, so
    // the program's own lock is exclusive.
    FileHandle mine = files.openForWriting("SHARED.TXT");
    LockHeldElsewhere other(path, LOCK_SH);
    EXPECT_FALSE(other.locked());
    files.closeFile(mine);
}

TEST_F(TextFileTest, AFullDiskFailsTheTransferAndClosesTheFile)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // This device can be opened, but each write of bytes to it fails as if the disk were full. A
    // short line merely waits in the buffer, so the failure appears at the close.
    FileHandle full = files.openForWriting("/dev/full");
    files.writeLine(full, "waiting");
    EXPECT_EQ(failureOf([&] { files.closeFile(full); }), ErrorCode::diskFull);

    full = files.openForWriting("C:\\DEV\\FULL");
    // A line of a whole buffer forces a transfer, so writeLine itself fails. That failure closes
    // the file too, and the handle answers 52 afterwards. A file with nothing waiting closes
    // without a transfer and so without an error.
    EXPECT_EQ(failureOf([&] { files.writeLine(full, Text(fileBufferSize, 'x')); }), ErrorCode::diskFull);
    EXPECT_EQ(failureOf([&] { files.closeFile(full); }), ErrorCode{52});
    EXPECT_EQ(failureOf([&] { files.closeFile(files.openForWriting("/dev/full")); }), std::nullopt);
}

TEST_F(TextFileTest, CloseAllFilesClosesEveryFileEvenWhenTheDiskIsFull)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    FileHandle full = files.openForWriting("/dev/full");
    FileHandle kept = files.openForWriting("KEPT.TXT");
    files.writeLine(full, "lost");
    files.writeLine(kept, "kept");
    // The failure of one file is not reported here and must not stop the others: the line in
    // KEPT.TXT still has to reach the disk.
    EXPECT_EQ(failureOf([&] { files.closeAllFiles(); }), std::nullopt);
    EXPECT_EQ(dir.read("KEPT.TXT"), "kept\r\n");
    EXPECT_EQ(failureOf([&] { files.closeFile(full); }), ErrorCode{52});
}

TEST_F(TextFileTest, AFileSizeLimitFailsTheWriteWithTheLinesBeforeOnDisk)
{
    // The limit lies 100 bytes beyond one buffer, so a later transfer is cut partway. The size on
    // disk equals the limit exactly, which shows that the part that fitted was written before the
    // failure was reported.
    std::size_t limit = fileBufferSize + 100;
    EXPECT_EQ(failureWritingPastASizeLimit(limit, [](TextFile& f) { return f.openForWriting("BIG.TXT"); }),
              ErrorCode::diskFull);
    EXPECT_EQ(fs::file_size("BIG.TXT"), limit);
}

TEST_F(TextFileTest, RunningOutOfFileHandlesFailsTheOpens)
{
    dir.write("EXISTING.TXT", "x\r\n");
    auto withFreeHandles = [](int free, std::function<void(TextFile&)> action) {
        return failureInChild([&] {
            TextFile files;
            // A new descriptor takes the lowest free number, so opening and closing one finds it.
            // The limit is one more than the highest number allowed: with 5 free and one handle
            // wanted it becomes 6, which permits 5 and nothing above it.
            int lowestFree = ::open("/", O_RDONLY);
            ::close(lowestFree);
            rlimit handles{};
            ::getrlimit(RLIMIT_NOFILE, &handles);
            handles.rlim_cur = static_cast<rlim_t>(lowestFree + free);
            ::setrlimit(RLIMIT_NOFILE, &handles);
            action(files);
        });
    };
    auto withoutFreeHandles = [&](std::function<void(TextFile&)> action) { return withFreeHandles(0, action); };
    // Without handles, reading reports the file as not found, while writing reports too many
    // files.
    EXPECT_EQ(withoutFreeHandles([](TextFile& files) { files.openForReading("EXISTING.TXT"); }),
              ErrorCode::fileNotFound);
    EXPECT_EQ(withoutFreeHandles([](TextFile& files) { files.openForWriting("EXISTING.TXT"); }),
              ErrorCode::tooManyFiles);
    EXPECT_EQ(withoutFreeHandles([](TextFile& files) { files.openForWriting("NEW.TXT"); }), ErrorCode::tooManyFiles);
    // The scratch file is created, then its lock needs a handle of its own.
    EXPECT_EQ(withFreeHandles(1, [](TextFile& files) { files.openScratchFile("NEW.TMP"); }),
              ErrorCode::tooManyFiles);
    // The scratch file that was created but could not be locked is gone again, and the existing
    // file was not emptied by the failed open.
    EXPECT_EQ(entries(), std::vector<std::string>{"EXISTING.TXT"});
    EXPECT_EQ(dir.read("EXISTING.TXT"), "x\r\n");
}

TEST_F(TextFileTest, AReadTheDeviceFailsGivesTheDeviceError)
{
    // Opening this file succeeds, but reading at address 0 fails with an input error, as nothing
    // is mapped there. The failure leaves the handle open, so the readLine that follows meets the
    // same error and not code 52.
    FileHandle memory = files.openForReading("/proc/self/mem");
    EXPECT_EQ(failureOf([&] { files.atEnd(memory); }), ErrorCode::deviceIoError);
    EXPECT_EQ(failureOf([&] { files.readLine(memory); }), ErrorCode::deviceIoError);
}

TEST_F(TextFileTest, AFileThatIsAlreadyEmptyIsNotCutWhenOpenedForWriting)
{
    dir.write("EMPTY.TXT", "");
    dir.write("FULL.TXT", "old content\r\n");
    // An old time makes each change visible: cutting a file sets its modification time, even when
    // it was empty already. EMPTY.TXT must keep the old time, FULL.TXT must lose it.
    const fs::file_time_type longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    fs::last_write_time("EMPTY.TXT", longAgo);
    fs::last_write_time("FULL.TXT", longAgo);
    files.closeFile(files.openForWriting("EMPTY.TXT"));
    files.closeFile(files.openForWriting("FULL.TXT"));
    EXPECT_EQ(fs::last_write_time("EMPTY.TXT"), longAgo);
    EXPECT_NE(fs::last_write_time("FULL.TXT"), longAgo);
    EXPECT_EQ(dir.read("FULL.TXT"), "");
}

// What stands at a name before a file is opened for writing there.
struct NameCase {
    std::string description;
    std::function<void()> make; // makes TARGET.TXT's stand-in at the name OUT.TXT
};

// Used for opens that refuse such names and for replacing, which accepts the links. The dangling
// link shows whether a file gets created at the far end, and the FIFO shows whether an open waits
// for a reader.
const std::vector<NameCase> linkAndSpecialCases = {
    {"a symbolic link", [] { fs::create_symlink("TARGET.TXT", "OUT.TXT"); }},
    {"a dangling symbolic link", [] { fs::create_symlink("NOWHERE.TXT", "OUT.TXT"); }},
    {"a hard link", [] { fs::create_hard_link("TARGET.TXT", "OUT.TXT"); }},
    {"a FIFO", [] { ASSERT_EQ(::mkfifo("OUT.TXT", 0600), 0); }},
};

TEST_F(TextFileTest, ALinkOrASpecialFileIsNeverWrittenThroughAndNeverWaitedOn)
{
    struct Open {
        std::string name;
        std::function<FileHandle(TextFile&)> open;
    };
    const Open opens[] = {
        {"openForWriting", [](TextFile& f) { return f.openForWriting("OUT.TXT"); }},
        {"openScratchFile", [](TextFile& f) { return f.openScratchFile("OUT.TXT"); }},
    };
    for (const Open& how : opens)
        for (const NameCase& c : linkAndSpecialCases) {
            const std::string& openName = how.name;
            TempDir caseDir;
            caseDir.write("TARGET.TXT", "kept\r\n");
            c.make();
            {
                // The inner block destroys the TextFile before the directory is looked at, so its
                // clean-up is tested as well: it must not remove a name whose open was refused.
                TextFile caseFiles;
                EXPECT_EQ(failureOf([&] { how.open(caseFiles); }), ErrorCode::pathFileAccessError)
                    << openName << ": " << c.description;
            }
            EXPECT_EQ(caseDir.read("TARGET.TXT"), "kept\r\n") << openName << ": " << c.description;
            // Two entries and no more: NOWHERE.TXT was not created through the dangling link.
            EXPECT_EQ(caseDir.entries(), (std::vector<std::string>{"OUT.TXT", "TARGET.TXT"}))
                << openName << ": " << c.description;
        }
}

TEST_F(TextFileTest, AReplacingFileTakesTheOldOnesPlaceOnlyOnceClosed)
{
    dir.write("FILES.BBS", "old\r\n");
    fs::permissions("FILES.BBS", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    FileHandle replacing = files.openForReplacing("files.bbs");
    EXPECT_EQ(failureOf([&] { files.openForWriting("FILES.BBS"); }), ErrorCode::fileAlreadyOpen);
    // Three buffers' worth cannot wait in memory, so bytes do reach the disk, yet in a hidden file
    // beside the old one. That file's dot sorts before letters, which is why it is the first
    // entry.
    files.writeLine(replacing, Text(3 * fileBufferSize, 'n'));
    EXPECT_EQ(dir.read("FILES.BBS"), "old\r\n");
    ASSERT_EQ(entries().size(), 2U);
    EXPECT_TRUE(entries().front().starts_with(".")) << entries().front();
    files.closeFile(replacing);
    // The new content appears under the existing spelling FILES.BBS although the open used small
    // letters, and it takes over the old file's permissions.
    EXPECT_EQ(dir.read("FILES.BBS"), Text(3 * fileBufferSize, 'n') + "\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"FILES.BBS"});
    EXPECT_EQ(fs::status("FILES.BBS").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    files.writeLine(replacing = files.openForReplacing("NEW.BBS"), "new");
    files.closeFile(replacing);
    EXPECT_EQ(dir.read("NEW.BBS"), "new\r\n");
}

TEST_F(TextFileTest, AReplacingFileNeverCompletedGoesAndTheOldOneStays)
{
    dir.write("FILES.BBS", "old\r\n");
    files.writeLine(files.openForReplacing("FILES.BBS"), Text(2 * fileBufferSize, 'n'));
    // Closing all files drops a replacement that was not closed by itself: its hidden file goes
    // and the old one stays, because nobody has said that it is complete.
    files.closeAllFiles();
    EXPECT_EQ(entries(), std::vector<std::string>{"FILES.BBS"});
    EXPECT_EQ(dir.read("FILES.BBS"), "old\r\n");

    EXPECT_EQ(failureWritingPastASizeLimit(fileBufferSize,
                                           [](TextFile& f) { return f.openForReplacing("FILES.BBS"); }),
              ErrorCode::diskFull);
    EXPECT_EQ(entries(), std::vector<std::string>{"FILES.BBS"});
    EXPECT_EQ(dir.read("FILES.BBS"), "old\r\n");
}

TEST_F(TextFileTest, ALinkAtANameBeingReplacedIsReplacedAsANameAndASpecialFileIsRefused)
{
    for (const NameCase& c : linkAndSpecialCases) {
        TempDir caseDir;
        caseDir.write("TARGET.TXT", "kept\r\n");
        c.make();
        TextFile caseFiles;
        // The open, the write and the close count as one action, since a replacement takes effect
        // only at the close. The FIFO is the one case expected to fail.
        std::optional<ErrorCode> failure = failureOf([&] {
            FileHandle replacing = caseFiles.openForReplacing("OUT.TXT");
            caseFiles.writeLine(replacing, "new");
            caseFiles.closeFile(replacing);
        });
        EXPECT_EQ(caseDir.read("TARGET.TXT"), "kept\r\n") << c.description;
        EXPECT_EQ(caseDir.entries(), (std::vector<std::string>{"OUT.TXT", "TARGET.TXT"})) << c.description;
        // symlink_status looks at the name itself; status would follow a link and could take its
        // target for the new file. For the links, OUT.TXT must have become a regular file while
        // TARGET.TXT keeps its bytes.
        if (fs::is_fifo(fs::symlink_status("OUT.TXT"))) {
            EXPECT_EQ(failure, ErrorCode::pathFileAccessError);
        } else {
            EXPECT_EQ(failure, std::nullopt) << c.description;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("OUT.TXT"))) << c.description;
            EXPECT_EQ(caseDir.read("OUT.TXT"), "new\r\n") << c.description;
        }
    }
    fs::create_directory("DIR.BBS");
    EXPECT_EQ(failureOf([&] { files.openForReplacing("DIR.BBS"); }), ErrorCode::pathFileAccessError);
    EXPECT_EQ(entries(), std::vector<std::string>{"DIR.BBS"});
}

TEST_F(TextFileTest, AScratchFileStaysTheProgramsOwnUntilDeletedAndGoesWithCloseAllFiles)
{
    FileHandle scratch = files.openScratchFile("FILES.TMP");
    files.writeLine(scratch, "mine");
    files.closeFile(scratch);
    const std::string path = (dir.path() / "FILES.TMP").string();
    for (LockStyle style : {LockStyle::flock, LockStyle::recordLock}) {
        // Even a shared lock is refused after the close, for both kinds of lock, so the program's
        // claim on a scratch file lasts beyond the handle.
        LockHeldElsewhere other(path, LOCK_SH, style);
        EXPECT_FALSE(other.locked()) << "the lock is kept across the close";
    }
    {
        // A second TextFile stands in for another run. It can neither take over nor delete the
        // file, and its closeAllFiles must leave alone what it did not make.
        TextFile secondRun;
        EXPECT_EQ(failureOf([&] { secondRun.openScratchFile("FILES.TMP"); }), ErrorCode::permissionDenied);
        EXPECT_EQ(failureOf([&] { secondRun.deleteFile("FILES.TMP"); }), ErrorCode::permissionDenied);
        secondRun.closeAllFiles();
    }
    EXPECT_EQ(dir.read("FILES.TMP"), "mine\r\n");
    EXPECT_EQ(linesOf("FILES.TMP"), std::vector<Text>{"mine"});
    files.closeAllFiles();
    EXPECT_EQ(entries(), std::vector<std::string>{});

    // Deleting the scratch file ends the claim on its name, so a file that someone puts there
    // later survives closeAllFiles.
    files.closeFile(files.openScratchFile("FILES.TMP"));
    files.deleteFile("FILES.TMP");
    dir.write("FILES.TMP", "someone else's\r\n");
    files.closeAllFiles();
    EXPECT_EQ(dir.read("FILES.TMP"), "someone else's\r\n");
}

TEST_F(TextFileTest, LocksOfEitherKindThatAnotherProgramHoldsAreHonoured)
{
    const std::string path = (dir.path() / "SHARED.TXT").string();
    for (LockStyle style : {LockStyle::flock, LockStyle::recordLock}) {
        dir.write("SHARED.TXT", "kept\r\n");
        LockHeldElsewhere writer(path, LOCK_EX, style);
        ASSERT_TRUE(writer.locked());
        EXPECT_EQ(failureOf([&] { files.openForReading("SHARED.TXT"); }), ErrorCode::permissionDenied);
        EXPECT_EQ(failureOf([&] { files.openForWriting("SHARED.TXT"); }), ErrorCode::permissionDenied);
        EXPECT_EQ(failureOf([&] { files.openScratchFile("SHARED.TXT"); }), ErrorCode::permissionDenied);
        // Replacing would leave the old file's bytes alone and change just what the name leads to,
        // but it too respects the other program's lock.
        EXPECT_EQ(failureOf([&] { files.openForReplacing("SHARED.TXT"); }), ErrorCode::permissionDenied);
        EXPECT_EQ(failureOf([&] { files.deleteFile("SHARED.TXT"); }), ErrorCode::permissionDenied);
        EXPECT_EQ(dir.read("SHARED.TXT"), "kept\r\n");
        EXPECT_EQ(entries(), std::vector<std::string>{"SHARED.TXT"});
    }
    dir.write("READ.TXT", "kept\r\n");
    LockHeldElsewhere reader((dir.path() / "READ.TXT").string(), LOCK_SH, LockStyle::recordLock);
    ASSERT_TRUE(reader.locked());
    EXPECT_EQ(linesOf("READ.TXT"), std::vector<Text>{"kept"});
    // A shared lock lets the file be read, yet it is enough to stop a replacement.
    EXPECT_EQ(failureOf([&] { files.openForReplacing("READ.TXT"); }), ErrorCode::permissionDenied);
}

TEST_F(TextFileTest, AReplacingFileIsNotPutInPlaceOfAFileAnotherProgramTookMeanwhile)
{
    dir.write("FILES.BBS", "old\r\n");
    FileHandle replacing = files.openForReplacing("FILES.BBS");
    files.writeLine(replacing, "new");
    // The lock is taken after openForReplacing succeeded, so the close has to look again before it
    // puts the new file in place. When it is refused, the hidden file goes as well.
    LockHeldElsewhere other((dir.path() / "FILES.BBS").string(), LOCK_SH, LockStyle::recordLock);
    ASSERT_TRUE(other.locked());
    EXPECT_EQ(failureOf([&] { files.closeFile(replacing); }), ErrorCode::permissionDenied);
    EXPECT_EQ(dir.read("FILES.BBS"), "old\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"FILES.BBS"});
}

// The reason a failure gives, or nothing when the action succeeds.
std::optional<FailureReason> reasonOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Failure& failure) {
        // Gives the finer reason, where failureOf gives just the code; several causes can share
        // one code. Exceptions of other types pass through.
        return failure.reason;
    }
    return std::nullopt;
}

// How another program may change a file as it is read.
struct ChangeCase {
    std::string description;
    std::function<void()> change; // of LISTING.LST, which holds "one\r\ntwo\r\n"
};

// Between them the cases alter different traits. The first and the last leave the same bytes and
// size, so the contents alone cannot give them away; the last brings another file under the name.
// Cutting at 5 leaves "one\r\n", the line already read.
const std::vector<ChangeCase> changeCases = {
    {"rewritten, cut and written again",
     [] { std::ofstream("LISTING.LST", std::ios::binary | std::ios::trunc) << "one\r\ntwo\r\n"; }},
    {"rewritten in place",
     [] {
         int file = ::open("LISTING.LST", O_WRONLY);
         ASSERT_EQ(::pwrite(file, "ONE", 3, 0), 3);
         ::close(file);
     }},
    {"cut behind the reader", [] { fs::resize_file("LISTING.LST", 5); }},
    {"grown", [] { std::ofstream("LISTING.LST", std::ios::binary | std::ios::app) << "three\r\n"; }},
    {"replaced by another file",
     [] {
         // The stream closes at the end of this statement, so the bytes are in the file before it
         // takes the listing's name.
         std::ofstream("OTHER.LST", std::ios::binary) << "one\r\ntwo\r\n";
         fs::rename("OTHER.LST", "LISTING.LST");
     }},
};

TEST_F(TextFileTest, AHeldFileThatAnotherProgramChangesFailsItsCloseAndReopen)
{
    const fs::file_time_type longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    auto heldListing = [&] {
        dir.write("LISTING.LST", "one\r\ntwo\r\n");
        fs::last_write_time("LISTING.LST", longAgo); // so that a change now is a later time
        FileHandle listing = files.openForReading("LISTING.LST");
        files.holdUnchanged(listing);
        return listing;
    };
    for (const ChangeCase& c : changeCases) {
        FileHandle listing = heldListing();
        EXPECT_EQ(files.readLine(listing), "one");
        // The change goes through although the file is held, since the locks are advisory and
        // these writers ask for none. The hold must therefore notice the change and not rely on
        // preventing it.
        c.change();
        EXPECT_EQ(failureOf([&] { files.closeFile(listing); }), ErrorCode::permissionDenied) << c.description;
        files.releaseHold("LISTING.LST");

        // The second half closes the file unchanged, which succeeds, and alters it before the next
        // open. There the reason has to be listingChanged.
        files.closeFile(heldListing());
        c.change();
        EXPECT_EQ(reasonOf([&] { files.openForReading("LISTING.LST"); }), FailureReason::listingChanged)
            << c.description;
        // Ends the hold, so that the next case starts with a file that nothing is remembered
        // about.
        files.closeAllFiles();
    }
    FileHandle listing = heldListing();
    files.closeFile(listing);
    EXPECT_EQ(linesOf("listing.lst"), (std::vector<Text>{"one", "two"})) << "an unchanged file reads again";
    const std::string path = (dir.path() / "LISTING.LST").string();
    EXPECT_FALSE(LockHeldElsewhere(path, LOCK_EX).locked()) << "the lock is kept across the close";
    files.releaseHold("LISTING.LST");
    // The temporary's child has exited by the end of this statement, so its exclusive lock is gone
    // before the file is opened again below.
    EXPECT_TRUE(LockHeldElsewhere(path, LOCK_EX).locked());
    changeCases.front().change();
    EXPECT_EQ(linesOf("LISTING.LST"), (std::vector<Text>{"one", "two"})) << "a released file is read as it is";
}

// The user and group a test hands files to: nobody's.
struct OtherUser {
    uid_t user = 65534;
    gid_t group = 65534;

    // Uses the same lookup and the same fallback as failureInChild, so files handed to this user
    // belong to the user such a child runs as.
    OtherUser()
    {
        if (const passwd* nobody = ::getpwnam("nobody")) {
            user = nobody->pw_uid;
            group = nobody->pw_gid;
        }
    }
};

TEST_F(TextFileTest, AnotherUsersScratchFileIsNeverAdopted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to hand files to another user";
    const OtherUser other;
    dir.write("FILES.TMP", "planted\r\n");
    ASSERT_EQ(::chown("FILES.TMP", other.user, other.group), 0);
    fs::permissions("FILES.TMP", fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                     ~fs::perms::others_exec);
    const int planter = ::open("FILES.TMP", O_RDWR); // kept open to write into what the program writes
    // The scratch file has to be a new one under the same name. The planter's descriptor still
    // leads to the old file, so its write succeeds but does not show in what is read back.
    FileHandle scratch = files.openScratchFile("FILES.TMP");
    files.writeLine(scratch, "mine");
    files.closeFile(scratch);
    ASSERT_EQ(::pwrite(planter, "injected\r\n", 10, 0), 10);
    struct stat status {};
    ASSERT_EQ(::stat("FILES.TMP", &status), 0);
    EXPECT_EQ(status.st_uid, 0U);
    EXPECT_EQ(status.st_mode & 07777, 0600U);
    EXPECT_EQ(linesOf("FILES.TMP"), std::vector<Text>{"mine"});
    ::close(planter);
    files.closeAllFiles();

    // Where the other user's file may not be removed (a sticky folder), it is
    // refused and left as it was.
    openToEveryone();
    // In a sticky directory a file can be removed only by its owner, the directory's owner or
    // root. The child is none of these here, and the file's open permissions must not tempt it to
    // use the file as it is.
    fs::permissions(dir.path(), fs::perms::sticky_bit, fs::perm_options::add);
    dir.write("FILES.TMP", "root's\r\n");
    fs::permissions("FILES.TMP", fs::perms::all);
    EXPECT_EQ(failureInChild([] { TextFile().openScratchFile("FILES.TMP"); }, true), ErrorCode::permissionDenied);
    EXPECT_EQ(dir.read("FILES.TMP"), "root's\r\n");
}

TEST_F(TextFileTest, AScratchFileIsReadBackOnlyWhileItsNameStandsForTheFileWritten)
{
    FileHandle scratch = files.openScratchFile("FILES.TMP");
    files.writeLine(scratch, "mine");
    files.closeFile(scratch);
    dir.write("OTHER.TMP", "another program's\r\n");
    fs::rename("OTHER.TMP", "FILES.TMP");
    // The name now leads to a file that the program did not write, so reading back is refused, and
    // closeAllFiles must not remove that file either.
    EXPECT_EQ(failureOf([&] { files.openForReading("FILES.TMP"); }), ErrorCode::permissionDenied);
    files.closeAllFiles();
    EXPECT_EQ(dir.read("FILES.TMP"), "another program's\r\n");
}

TEST_F(TextFileTest, ADeviceAtAScratchNameIsRefusedAndLeftWhereItIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make device nodes";
    for (unsigned minor : {3U, 5U, 7U}) { // null, zero, full
        TempDir caseDir;
        ASSERT_EQ(::mknod("FILES.TMP", S_IFCHR | 0666, ::makedev(1, minor)), 0);
        {
            TextFile caseFiles;
            EXPECT_EQ(failureOf([&] { caseFiles.openScratchFile("FILES.TMP"); }), ErrorCode::pathFileAccessError)
                << minor;
        }
        struct stat status {};
        // lstat looks at the name without following a link, so the check shows that the device
        // node itself is still in place once the TextFile is gone.
        EXPECT_EQ(::lstat("FILES.TMP", &status), 0) << minor;
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << minor;
    }
}

TEST_F(TextFileTest, FilesOfTheProgramGetTheirUsualPermissions)
{
    // The mask is fixed to make the result the same everywhere: 0666 without 022 gives 0644 for
    // NEW.BBS, while a scratch file gets 0600. It belongs to the whole process and is put back
    // before the checks.
    const mode_t previous = ::umask(022);
    files.closeFile(files.openScratchFile("FILES.TMP"));
    files.closeFile(files.openForReplacing("NEW.BBS"));
    ::umask(previous);
    EXPECT_EQ(fs::status("FILES.TMP").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status("NEW.BBS").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// An access ACL giving the user one more entry: the extended attribute's
// binary form (version 2, then tag, permissions and id of each entry).
std::string accessAclFor(uid_t user)
{
    // Each entry takes 8 bytes: two for the tag, two for the permissions and four for the id. With
    // the 4 bytes of the version in front, the five entries make 44 bytes.
    auto entry = [](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &tag, 2);
        std::memcpy(bytes.data() + 2, &permissions, 2);
        std::memcpy(bytes.data() + 4, &id, 4);
        return bytes;
    };
    constexpr std::uint32_t undefinedId = 0xFFFFFFFF;
    std::string acl(4, '\0');
    acl[0] = 2;
    // The entries must stay in this order of rising tags, and a mask is required once a single
    // user is named. Entries without an id of their own carry the undefined one. Owner 6, mask 4
    // and others 0 agree with the mode 0640 that the test sets.
    acl += entry(0x01, 6, undefinedId); // the owner: rw
    acl += entry(0x02, 4, user);        // the user: r
    acl += entry(0x04, 4, undefinedId); // the group: r
    acl += entry(0x10, 4, undefinedId); // the mask: r
    acl += entry(0x20, 0, undefinedId); // others: none
    return acl;
}

std::string attributeOf(const char* path, const char* name)
{
    std::string value(256, '\0');
    ssize_t size = ::getxattr(path, name, value.data(), value.size());
    // A missing attribute gives -1 and thus an empty string, which differs from any value the test
    // expects.
    value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return value;
}

TEST_F(TextFileTest, AReplacedFileKeepsItsOwnerGroupAttributesAndAcl)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to hand files to another user";
    const OtherUser board;
    dir.write("FILES.BBS", "old\r\n");
    ASSERT_EQ(::chown("FILES.BBS", board.user, board.group), 0);
    ASSERT_EQ(::chmod("FILES.BBS", 0640), 0);
    if (::setxattr("FILES.BBS", "user.board", "kept", 4, 0) != 0)
        GTEST_SKIP() << "this file system keeps no extended attributes";
    // The id next to the owner's makes the named user someone other than the owner.
    const std::string acl = accessAclFor(board.user + 1);
    ASSERT_EQ(::setxattr("FILES.BBS", "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
    // Taken after the ACL is set, because the ACL's mask shows up in the group bits of the mode.
    struct stat before {};
    ASSERT_EQ(::stat("FILES.BBS", &before), 0);

    FileHandle replacing = files.openForReplacing("FILES.BBS");
    files.writeLine(replacing, "new");
    files.closeFile(replacing);
    struct stat after {};
    ASSERT_EQ(::stat("FILES.BBS", &after), 0);
    EXPECT_EQ(dir.read("FILES.BBS"), "new\r\n");
    EXPECT_EQ(after.st_uid, board.user);
    EXPECT_EQ(after.st_gid, board.group);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(attributeOf("FILES.BBS", "user.board"), "kept");
    EXPECT_EQ(attributeOf("FILES.BBS", "system.posix_acl_access"), acl);

    // A user who may not give the file another owner still replaces it: the
    // new file is that user's, with the old permissions.
    openToEveryone();
    // Now root owns the file and the child runs as the other user, who may write in the directory
    // but may not give files away. The replacement has to succeed all the same.
    ASSERT_EQ(::chown("FILES.BBS", 0, 0), 0);
    ASSERT_EQ(::chmod("FILES.BBS", 0666), 0);
    EXPECT_EQ(failureInChild(
                  [] {
                      TextFile userFiles;
                      userFiles.closeFile(userFiles.openForReplacing("FILES.BBS"));
                  },
                  true),
              std::nullopt);
    ASSERT_EQ(::stat("FILES.BBS", &after), 0);
    EXPECT_EQ(after.st_uid, board.user);
    EXPECT_EQ(after.st_mode & 07777, 0666U);
}

TEST_F(TextFileTest, HiddenReplacingFilesOfRunsThatAreGoneAreRemovedByTheNextReplacing)
{
    // A child that has exited and been waited for leaves a process number that no longer belongs
    // to a running process, as a run that ended would.
    pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The hidden name holds the listing's name, the process number and a counter: for process 4321
    // it would be ".FILES.BBS.4321-0". Removal needs the same listing, a process that is gone and
    // a file that nobody holds; each of the other three names breaks one of these.
    const std::string stale = ".FILES.BBS." + std::to_string(gone) + "-0";
    const std::string living = ".FILES.BBS.1-0"; // init's, which never ends
    const std::string otherListing = ".OTHER.BBS." + std::to_string(gone) + "-0";
    const std::string heldStale = ".FILES.BBS." + std::to_string(gone) + "-1";
    for (const std::string& name : {stale, living, otherListing, heldStale})
        dir.write(name, "partial");
    LockHeldElsewhere holder((dir.path() / heldStale).string(), LOCK_EX);
    ASSERT_TRUE(holder.locked());
    files.closeFile(files.openForReplacing("FILES.BBS"));
    // The stale file alone has gone. The order is that of bytes: "-" comes before digits, so the
    // name with 1 sorts first whatever number the ended process had.
    EXPECT_EQ(entries(), (std::vector<std::string>{living, heldStale, otherListing, "FILES.BBS"}));
}

} // namespace
