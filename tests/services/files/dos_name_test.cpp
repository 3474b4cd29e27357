#include "services/files/dos_name.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/text/text_rules.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The resolved form of a host directory: drive C: and backslashes.
std::string resolvedFormOf(const fs::path& directory)
{
    std::string resolved = "C:" + directory.string();
    std::ranges::replace(resolved, '/', '\\');
    return resolved;
}

// As many steps up as the directory lies below the root.
std::string climbToRoot(const fs::path& directory = fs::current_path(), std::string_view step = "..\\")
{
    std::string climb;
    for (auto component = ++directory.begin(); component != directory.end(); ++component)
        climb += step;
    return climb;
}

class DosNameTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string here = resolvedFormOf(dir.path());
};

TEST_F(DosNameTest, RelativeNamesAreUpperCasedBelowTheWorkingDirectory)
{
    fs::create_directory("sub");
    struct Case {
        std::string name, resolved, hostPath;
    };
    std::string parent = resolvedFormOf(dir.path().parent_path());
    for (const Case& c : {
             Case{"files.lst", here + "\\FILES.LST", "./FILES.LST"},
             Case{"c:files.lst", here + "\\FILES.LST", "./FILES.LST"},
             Case{"C:.\\new\\..\\Files.Lst", here + "\\FILES.LST", "./FILES.LST"},
             Case{"new/x.tmp", here + "\\NEW\\X.TMP", "./NEW/X.TMP"},
             Case{"sub\\\\x.tmp", here + "\\sub\\X.TMP", "./sub/X.TMP"},
             Case{"..\\up.txt", parent + "\\UP.TXT", "./../UP.TXT"},
             Case{climbToRoot() + "x", "C:\\X", "./" + climbToRoot(dir.path(), "../") + "X"},
             Case{"\x80\xE4z.\x9A", here + "\\\x80\xE4Z.\x9A", "./\x80\xE4Z.\x9A"},
         }) {
        DosName name = resolveDosName(c.name);
        EXPECT_EQ(name.resolved(), c.resolved) << c.name;
        EXPECT_EQ(name.hostPath(), c.hostPath) << c.name;
        EXPECT_FALSE(name.hasWildcard) << c.name;
    }
}

TEST_F(DosNameTest, AbsoluteNamesStartAtTheHostRootAndFindItsDirectoriesWhateverTheirCase)
{
    DosName name = resolveDosName(upperCase(here) + "\\x.lst");
    EXPECT_EQ(name.resolved(), here + "\\X.LST");
    EXPECT_EQ(name.hostPath(), (dir.path() / "X.LST").string());

    EXPECT_EQ(resolveDosName("C:\\").hostPath(), "/");
    EXPECT_EQ(resolveDosName("/TMP/../Etc/").resolved(), "C:\\etc");
    EXPECT_EQ(resolveDosName("/TMP/../Etc/").hostPath(), "/etc");
}

TEST_F(DosNameTest, TheWorkingDirectoryIsTakenAsTheHostHasIt)
{
    // Characters no DOS name may hold, several dots, and a length far over
    // what a DOS name may reach.
    fs::path odd = dir.path() / "bbs-1.2.3+a;b" / std::string(100, 'd') / std::string(100, 'e');
    fs::create_directories(odd);
    fs::current_path(odd);
    DosName name = resolveDosName("files.lst");
    EXPECT_EQ(name.resolved(), resolvedFormOf(odd) + "\\FILES.LST");
    EXPECT_EQ(name.hostPath(), "./FILES.LST");
    EXPECT_EQ(resolveDosName("..\\..\\X").resolved(), resolvedFormOf(dir.path() / "bbs-1.2.3+a;b") + "\\X");
}

TEST_F(DosNameTest, AnExactEntryWinsOverOthersThatDifferOnlyByCase)
{
    for (const char* entry : {"files.lst", "FILES.LST", "Readme.txt", "readme.TXT", "README.txt"})
        dir.write(entry, "");
    fs::create_directory("Sub");
    dir.write("Sub/Inner.txt", "");

    EXPECT_EQ(resolveDosName("files.lst").entry, "FILES.LST");
    EXPECT_EQ(resolveDosName("readme.txt").entry, "README.txt"); // first in byte order
    EXPECT_EQ(resolveDosName("SUB\\INNER.TXT").hostPath(), "./Sub/Inner.txt");
    EXPECT_EQ(resolveDosName("SUB\\INNER.TXT").resolved(), here + "\\Sub\\Inner.txt");
    EXPECT_EQ(resolveDosName("sub\\missing.txt").hostPath(), "./Sub/MISSING.TXT");
}

TEST_F(DosNameTest, ANameAsGivenTakesItsOwnSpellingFirstAndRefusesSeveralMatchesByCaseOnly)
{
    for (const char* entry : {"files.lst", "FILES.LST", "Readme.txt", "readme.TXT", "One.lst"})
        dir.write(entry, "");
    fs::create_directory("Sub");
    fs::create_directory("SUB");
    dir.write("Sub/Inner.txt", "");
    constexpr NameSpelling given = NameSpelling::asGiven;

    EXPECT_EQ(resolveDosName("files.lst", given).entry, "files.lst");
    EXPECT_EQ(resolveDosName("FILES.LST", given).entry, "FILES.LST");
    EXPECT_EQ(resolveDosName("one.LST", given).entry, "One.lst"); // the one match by case
    EXPECT_EQ(resolveDosName("Sub/inner.txt", given).hostPath(), "./Sub/Inner.txt");
    EXPECT_EQ(resolveDosName("Sub/new.bbs", given).entry, "NEW.BBS"); // a new file in capitals
    for (const char* name : {"README.TXT", "sub/INNER.TXT"}) {
        try {
            resolveDosName(name, given);
            ADD_FAILURE() << name << " resolved";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.code, ErrorCode::fileNotFound) << name;
            EXPECT_EQ(failure.reason, FailureReason::caseAmbiguous) << name;
            EXPECT_EQ(failure.detail, name[0] == 'R' ? "Readme.txt, readme.TXT" : "SUB, Sub") << name;
        }
    }
}

TEST_F(DosNameTest, ForbiddenCharactersMisplacedDotsAndClimbingAboveTheRootAreBadNames)
{
    std::vector<std::string> names = {"A\"B", "A+B", "A,B", "AB:C", "1:X", "A;B", "A<B", "A=B", "A>B", "A[B",
                                      "A]B", "A|B", "A\x1F", std::string("A\0B", 3), "A\tB", "DIR\\A\x01\\..\\B",
                                      "A.B.C", ".PROFILE", "...", "SUB\\.X\\Y", "C:\\..", "\\A\\..\\..\\B"};
    names.push_back(climbToRoot() + "..\\X");
    for (const std::string& name : names)
        EXPECT_EQ(failureOf([&] { resolveDosName(name); }), ErrorCode::badFileName) << name;
}

TEST_F(DosNameTest, TheLengthLimitCountsTheDriveAndTheResolvedComponentsOfTheName)
{
    std::string longest = "C:\\" + std::string(126, 'A');
    EXPECT_EQ(resolveDosName(longest).resolved().size(), 129u);
    EXPECT_EQ(failureOf([&] { resolveDosName(longest + "A"); }), ErrorCode::badFileName);
    EXPECT_EQ(failureOf([&] { resolveDosName("C:" + std::string(126, 'A')); }), std::nullopt);
    EXPECT_EQ(failureOf([&] { resolveDosName(std::string(127, 'A')); }), ErrorCode::badFileName);
    EXPECT_EQ(failureOf([&] { resolveDosName(longest + "\\X\\.\\..\\"); }), std::nullopt);
}

TEST_F(DosNameTest, EveryDriveButCIsMissing)
{
    for (const char* name : {"D:X", "d:\\X", "A:", "Z:FILES.LST"})
        EXPECT_EQ(failureOf([&] { resolveDosName(name); }), ErrorCode::deviceUnavailable) << name;
    EXPECT_EQ(failureOf([] { resolveDosName("D:X<"); }), ErrorCode::deviceUnavailable);
}

TEST_F(DosNameTest, AsterisksAndQuestionMarksMarkAWildcard)
{
    for (const char* name : {"*.TMP", "A?.B", "DIR\\*.*", "*\\X"})
        EXPECT_TRUE(resolveDosName(name).hasWildcard) << name;
    EXPECT_EQ(resolveDosName("*.tmp").entry, "*.TMP");
}

TEST(DosNamePattern, MatchesBeforeAndAfterTheLastDotSeparately)
{
    struct Case {
        const char* entry;
        const char* pattern;
        bool matches;
    };
    for (Case c : {Case{"FILES.TMP", "*.TMP", true},     Case{"files.tmp", "*.TMP", true},
                   Case{"FILES.TMP", "*.*", true},       Case{"FILES", "*.*", true},
                   Case{"FILES", "*", true},             Case{"FILES.TMP", "*", false},
                   Case{"FILES.TMP", "*.", false},       Case{"FILES", "*.", true},
                   Case{"FILES.TMP", "F*S.TMP", true},   Case{"FILES.TMP", "F*.TMP", true},
                   Case{"FILES.TMP", "FILE?.TMP", true}, Case{"FILE.TMP", "FILE?.TMP", true},
                   Case{"FILE.TMP", "FIL?.T??", true},   Case{"FILE.TMP", "FI?.TMP", false},
                   Case{"FILE.TMP", "FILE.TM", false},   Case{"FILE.TMPX", "FILE.TMP", false},
                   Case{"A.B.TMP", "*.TMP", true},       Case{"A.B.TMP", "A.*", false},
                   Case{"FILE.TMP", "?ILE.*", true},     Case{"ILE.TMP", "?ILE.*", false}})
        EXPECT_EQ(matchesDosPattern(c.entry, c.pattern), c.matches) << c.entry << " " << c.pattern;
}

TEST_F(DosNameTest, MatchingFindsOrdinaryVisibleFilesInByteOrder)
{
    for (const char* entry : {"b.tmp", "A.TMP", "c.Tmp", ".hidden.tmp", "keep.lst"})
        dir.write(entry, "");
    fs::create_directory("dir.tmp");
    fs::create_symlink("A.TMP", "link.tmp");

    EXPECT_EQ(matchingFiles(resolveDosName("*.TMP")),
              (std::vector<std::string>{"A.TMP", "b.tmp", "c.Tmp", "link.tmp"}));
    EXPECT_EQ(matchingFiles(resolveDosName("b.tmp")), (std::vector<std::string>{"b.tmp"}));
    EXPECT_TRUE(matchingFiles(resolveDosName("dir.tmp")).empty());
    EXPECT_TRUE(matchingFiles(resolveDosName("missing.tmp")).empty());
    EXPECT_TRUE(matchingFiles(resolveDosName("nowhere\\*.tmp")).empty());
    EXPECT_TRUE(matchingFiles(resolveDosName("*\\keep.lst")).empty());
}

} // namespace
