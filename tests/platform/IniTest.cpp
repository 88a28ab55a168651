/*
 * Checks the INI-file calls against real files, each test working in a TempDir of its own. The
 * read suites write kSample, make one call and compare the returned count and the raw buffer
 * bytes, terminators included. The write suites go the other way: they put a known text in place,
 * make one change and compare the whole file byte for byte. Later tests cover file mode, outside
 * changes, path matching, whole sections, parallel writers and the bound profile, whose path is
 * set by one call and used by the Profile calls after it. Chinese text is expected as GBK, two
 * bytes a character.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Ini.h"
#include "tests/platform/TempDir.h"

using namespace std::string_literals;

namespace {

// "\x81\x5D" is a character whose trail byte is ']'; "\xB0\x41" and "\xB0\x61" are two
// characters whose trail bytes are 'A' and 'a', which must not match each other.
const std::string kSample =
    "; top comment\r\n"
    "[行情主站]\r\n"
    "可选站数 = 2\r\n"
    "站点1=127.0.0.1:7709\r\n"
    "NAME=first\r\n"
    "name=second\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Half=\"abc\r\n"
    "Single='x'\r\n"
    "Wide=行情\r\n"
    ";Hidden=1\r\n"
    "\r\n"
    "[Setup]\n"
    "Int1=42\n"
    "Neg=-7\n"
    "Hex=0x1F\n"
    "Junk=abc\n"
    "Lead=12abc\n"
    "Empty=\n"
    "Plus=+5\n"
    "QuotedInt=\" 0x10\"\n"
    "Spaced =  9  \n"
    "[\x81\x5D]\n"
    "k=trail\n"
    "[\xB0\x41]\n"
    "a=upper\n";

// One read: a null section asks for the list of sections, a null key for the keys of a section.
// The name becomes the test's suffix, so it must be unique in the suite and hold only letters,
// digits and underscores.
struct ReadCase {
    const char* name;
    bool missingFile;
    const char* section;
    const char* key;
    const char* def;
    DWORD size;
    std::string expected;  // the returned bytes and the terminator(s) they end with
    DWORD expectedReturn;
};

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

// Count and bytes are checked apart, because a cut read can return a count that is larger than the
// text it leaves, as TruncationKeepsWholeCharacters shows.
TEST_P(IniReadTest, ReadsAsWindowsDoes) {
    const ReadCase& c = GetParam();
    TempDir dir;
    std::string file = dir / "sample.ini";
    if (!c.missingFile) TempDir::Write(file, kSample);
    // Eight bytes more than the call is told about, filled with 'X', so that a write one past the
    // end shows up instead of damaging other memory.
    std::vector<char> out(c.size + 8, 'X');
    DWORD ret = GetPrivateProfileString(c.section, c.key, c.def, out.data(), c.size, file.c_str());
    EXPECT_EQ(ret, c.expectedReturn);
    // Takes the text and one terminator, but no more than the buffer holds. For the key list of 10
    // bytes, ret is 8 and 9 bytes are compared, "Int1\0Neg\0"; the tenth is left to the check
    // below.
    EXPECT_EQ(std::string(out.data(), std::min<size_t>(ret + 1, c.size)), c.expected);
    EXPECT_EQ(out[c.size], 'X');  // nothing written past the buffer
    // A list that did not fit returns the size less 2, since two bytes are kept for the closing
    // NULs. A single value cut short returns the size less 1 instead, as in ValueTruncated, where
    // 5 gives 4.
    if ((!c.section || !c.key) && ret == c.size - 2) {
        EXPECT_EQ(out[c.size - 1], '\0');  // still double-NUL ended
    }
}

// The s suffix keeps the embedded NULs, which a plain literal would lose on its way into
// std::string. Counts are in bytes: the section list is 8+1, 5+1, 2+1 and 2+1, so 21, without the
// final NUL. In TruncationKeepsWholeCharacters a size of 4 leaves room for 3 bytes; the third
// would be half of the second character, so it becomes NUL, yet the return stays 3.
INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, ::testing::Values(
    ReadCase{"MissingFileGivesDefault", true, "Setup", "Int1", "dflt", 64, "dflt\0"s, 4},
    ReadCase{"DefaultLosesTrailingBlanks", true, "Setup", "Int1", "d  ", 64, "d\0"s, 1},
    ReadCase{"NullDefaultIsEmpty", false, "Setup", "Nope", nullptr, 64, "\0"s, 0},
    ReadCase{"GbkSectionAndKey", false, "行情主站", "可选站数", "", 64, "2\0"s, 1},
    ReadCase{"AsciiCaseInsensitive", false, "SETUP", "int1", "", 64, "42\0"s, 2},
    ReadCase{"KeyAndValueTrimmed", false, "Setup", " spaced ", "", 64, "9\0"s, 1},
    ReadCase{"FirstDuplicateWins", false, "行情主站", "name", "", 64, "first\0"s, 5},
    ReadCase{"QuotesStripped", false, "行情主站", "Quoted", "", 64, "  spaced  \0"s, 10},
    ReadCase{"OneQuoteKept", false, "行情主站", "Half", "", 64, "\"abc\0"s, 4},
    ReadCase{"SingleQuotesStripped", false, "行情主站", "Single", "", 64, "x\0"s, 1},
    ReadCase{"CommentIsNoKey", false, "行情主站", ";Hidden", "d", 64, "d\0"s, 1},
    ReadCase{"TrailByteBracketInSectionName", false, "\x81\x5D", "k", "", 64, "trail\0"s, 5},
    ReadCase{"TrailByteLetterExact", false, "\xB0\x41", "a", "", 64, "upper\0"s, 5},
    ReadCase{"TrailByteLetterNotFolded", false, "\xB0\x61", "a", "none", 64, "none\0"s, 4},
    ReadCase{"ValueTruncated", false, "行情主站", "站点1", "", 5, "127.\0"s, 4},
    ReadCase{"TruncationKeepsWholeCharacters", false, "行情主站", "Wide", "", 4, "\xD0\xD0\0\0"s, 3},
    ReadCase{"DefaultTruncated", true, "A", "b", "abcdef", 4, "abc\0"s, 3},
    ReadCase{"KeysListedFirstOfDuplicates", false, "行情主站", nullptr, "", 128,
             "可选站数\0站点1\0NAME\0Quoted\0Half\0Single\0Wide\0\0"s, 44},
    ReadCase{"KeyListTruncated", false, "Setup", nullptr, "", 10, "Int1\0Neg\0"s, 8},
    ReadCase{"KeysOfMissingSection", false, "Nope", nullptr, "", 16, "\0"s, 0},
    ReadCase{"SectionsListed", false, nullptr, nullptr, "", 128, "行情主站\0Setup\0\x81\x5D\0\xB0\x41\0\0"s, 21},
    ReadCase{"SectionsOfMissingFile", true, nullptr, nullptr, "", 16, "\0"s, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The result is unsigned, so a negative number is expected as its 32-bit wrap: -7 is 4294967289.
struct IntCase { const char* key; int def; UINT expected; };
class IniIntTest : public ::testing::TestWithParam<IntCase> {};

// The section is asked for as "setup" while the file has "[Setup]", so each case also relies on
// names matching without regard to case.
TEST_P(IniIntTest, ReadsLeadingNumber) {
    const IntCase& c = GetParam();
    TempDir dir;
    std::string file = dir / "sample.ini";
    TempDir::Write(file, kSample);
    EXPECT_EQ(GetPrivateProfileInt("setup", c.key, c.def, file.c_str()), c.expected);
}

// The default stands in for a missing key or an empty value, not for text that is no number:
// Junk=abc gives 0 although the default is 5. Reading stops at the first character that does not
// fit, so 12abc gives 12. QuotedInt loses its quotes, then its leading blank, and 0x10 gives 16.
INSTANTIATE_TEST_SUITE_P(Values, IniIntTest, ::testing::Values(
    IntCase{"Int1", 5, 42u}, IntCase{"Neg", 5, (UINT)-7}, IntCase{"Hex", 5, 31u},
    IntCase{"Junk", 5, 0u}, IntCase{"Lead", 5, 12u}, IntCase{"Empty", 5, 5u},
    IntCase{"Missing", -3, (UINT)-3}, IntCase{"Plus", 0, 5u}, IntCase{"Spaced", 0, 9u},
    IntCase{"QuotedInt", 0, 16u}));

TEST(IniInt, MissingFileGivesDefault) {
    TempDir dir;
    EXPECT_EQ(GetPrivateProfileInt("Setup", "Int1", 77, (dir / "none.ini").c_str()), 77u);
}

// One edit and the full file text expected after it. A null value deletes the key; a null key
// deletes the section.
struct WriteCase {
    const char* name;
    const char* before;  // null: no file yet
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, ChangesOnlyWhatItMeans) {
    const WriteCase& c = GetParam();
    TempDir dir;
    std::string file = dir / "edit.ini";
    if (c.before) TempDir::Write(file, c.before);
    // Success is expected in each case, also where nothing needs to change, such as deleting a key
    // that is not there or writing the value already present.
    EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, file.c_str()));
    EXPECT_EQ(TempDir::Read(file), std::string(c.after));
}

// A replaced line keeps its key's spelling, the blanks around '=' and its own line ending; a line
// that is added ends in \r\n even in a file that uses \n. New keys go right after the section's
// last key, so the blank line and the "; note" before [B] stay where they were. Deleting a section
// takes its comments and blank lines too, and a value is cut at its first line break, so
// "v\r\n[Evil]" is stored as "v".
INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest, ::testing::Values(
    WriteCase{"ReplacesInPlace", "; c\r\n[A]\r\nk1 = old\r\n\r\n; note\n[B]\nx=1\n", "a", "K1", "new",
              "; c\r\n[A]\r\nk1 = new\r\n\r\n; note\n[B]\nx=1\n"},
    WriteCase{"ReplacesFirstDuplicate", "[A]\nk=1\nk=2\n", "A", "k", "3", "[A]\nk=3\nk=2\n"},
    WriteCase{"AppendsAfterLastKeyOfSection", "; c\r\n[A]\r\nk1 = old\r\n\r\n; note\n[B]\nx=1\n", "A", "k2", "v",
              "; c\r\n[A]\r\nk1 = old\r\nk2=v\r\n\r\n; note\n[B]\nx=1\n"},
    WriteCase{"AppendsAfterHeaderWhenNoKeys", "[A]\n; only\n[B]\n", "A", "k", "v", "[A]\nk=v\r\n; only\n[B]\n"},
    WriteCase{"EndsAnUnendedLastLine", "[A]\nk=1", "A", "j", "2", "[A]\nk=1\r\nj=2\r\n"},
    WriteCase{"AppendsNewSection", "[A]\r\nk=1", "行情主站", "站点1", "127.0.0.1",
              "[A]\r\nk=1\r\n[行情主站]\r\n站点1=127.0.0.1\r\n"},
    WriteCase{"CreatesMissingFile", nullptr, "S", "k", "v", "[S]\r\nk=v\r\n"},
    WriteCase{"KeepsKeyCaseAsWritten", "[Sec]\nMyKey=1\n", "SEC", "mykey", "2", "[Sec]\nMyKey=2\n"},
    WriteCase{"GbkSection", "[行情主站]\r\n可选站数=1\r\n", "行情主站", "可选站数", "2", "[行情主站]\r\n可选站数=2\r\n"},
    WriteCase{"DeletesKeyAndItsDuplicates", "[A]\nk=1\nK=2\nj=3\n", "A", "k", nullptr, "[A]\nj=3\n"},
    WriteCase{"DeletesEveryCopyOfSection", "[A]\nk=1\n; c\n\n[B]\nx=1\n[a]\nz=1\n", "A", nullptr, nullptr,
              "[B]\nx=1\n"},
    WriteCase{"DeletingMissingKeyKeepsFile", "[A]\n k = 1 \n", "A", "j", nullptr, "[A]\n k = 1 \n"},
    WriteCase{"LineBreakInValueCut", "[A]\n", "A", "k", "v\r\n[Evil]\r\nx=1", "[A]\nk=v\r\n"},
    WriteCase{"SameValueLeavesFile", "[A]\nk=1\n", "A", "k", "1", "[A]\nk=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniWrite, KeepsEveryOtherLineByteForByte) {
    TempDir dir;
    std::string file = dir / "keep.ini";
    const std::string before =
        ";header comment\r\n"
        "\r\n"
        "  [ Setup ]  \r\n"
        "  Alpha =  1   \r\n"
        "\t; tab comment\n"
        "no equals sign here\r\n"
        "Beta=2\r\n"
        "\r\n"
        "\r\n"
        "[Other]\n"
        "gamma=\"q\"\n";
    TempDir::Write(file, before);
    // The header is "  [ Setup ]  ", so it must be found with its blanks ignored and yet be
    // written back with them.
    ASSERT_TRUE(WritePrivateProfileString("Setup", "beta", "20", file.c_str()));
    // Delta belongs after Beta, the last key of the section, and before the two blank lines; the
    // comment and the line without '=' must not be taken for keys or dropped.
    ASSERT_TRUE(WritePrivateProfileString("Setup", "Delta", "4", file.c_str()));
    // Removing the only key of a section leaves its header in place.
    ASSERT_TRUE(WritePrivateProfileString("Other", "gamma", nullptr, file.c_str()));
    EXPECT_EQ(TempDir::Read(file),
              ";header comment\r\n"
              "\r\n"
              "  [ Setup ]  \r\n"
              "  Alpha =  1   \r\n"
              "\t; tab comment\n"
              "no equals sign here\r\n"
              "Beta=20\r\n"
              "Delta=4\r\n"
              "\r\n"
              "\r\n"
              "[Other]\n");
    char out[16];
    // The untouched line "  Alpha =  1   " still reads as "1": blanks are trimmed on reading, not
    // in the file.
    GetPrivateProfileString("setup", "alpha", "", out, sizeof out, file.c_str());
    EXPECT_STREQ(out, "1");
}

TEST(IniWrite, FailsWhenFolderIsMissing) {
    TempDir dir;
    std::string file = dir / "nodir/x.ini";
    // The write reports failure and does not create the folder on the way.
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", file.c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir / "nodir"));
}

TEST(IniWrite, DeletingFromMissingFileCreatesNothing) {
    TempDir dir;
    std::string file = dir / "none.ini";
    // There is nothing to delete, which counts as success, and an empty file must not appear as a
    // side effect.
    EXPECT_TRUE(WritePrivateProfileString("A", "k", nullptr, file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, file.c_str()));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(IniWrite, RefusesNamesThatWouldChangeTheFileShape) {
    TempDir dir;
    std::string file = dir / "x.ini";
    // An '=' in the key would move the split between key and value, a line break would start a new
    // line, a ']' would end the header early, and a key that begins with '[' would read as a
    // header.
    EXPECT_FALSE(WritePrivateProfileString("A", "k=j", "v", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("A", "k\nj", "v", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("A]B", "k", "v", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("A", "[B", "v", file.c_str()));
    EXPECT_FALSE(std::filesystem::exists(file));
    // A ']' that is a trail byte is part of the name.
    EXPECT_TRUE(WritePrivateProfileString("\x81\x5D", "k", "v", file.c_str()));
    // The default is 1, so 0 shows that the key was found: its value "v" is no number and reads as
    // 0.
    EXPECT_EQ(GetPrivateProfileInt("\x81\x5D", "k", 1, file.c_str()), 0u);
}

// Written as "[a\xBA]", the reader would pair the lone lead byte with ']': the value would never
// read back and every write would append another copy of the section.
TEST(IniWrite, RefusesSectionNameEndingInLoneLeadByte) {
    TempDir dir;
    std::string file = dir / "x.ini";
    TempDir::Write(file, "[A]\r\nk=1\r\n");
    // In the second name B0 41 is a whole character and BA stands alone, so the name has to be
    // walked from its start to tell lead bytes from trail bytes.
    for (const char* section : {"a\xBA", "\xB0\x41\xBA"}) {
        for (int i = 0; i < 2; ++i) EXPECT_FALSE(WritePrivateProfileString(section, "k", "v", file.c_str())) << i;
        // The literal's own NUL and the one c_str() adds make the double NUL that ends a list of
        // lines.
        EXPECT_FALSE(WritePrivateProfileSection(section, "k=v\0"s.c_str(), file.c_str()));
    }
    EXPECT_EQ(TempDir::Read(file), "[A]\r\nk=1\r\n");
    // A whole character at the end is written and reads back.
    ASSERT_TRUE(WritePrivateProfileString("a\xBA\xA1", "k", "7", file.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("a\xBA\xA1", "k", 0, file.c_str()), 7u);
}

TEST(IniWrite, ReplacesWholeFileAndKeepsItsMode) {
    TempDir dir;
    std::string file = dir / "mode.ini";
    TempDir::Write(file, "[A]\nk=1\n");
    // Set to something a newly created file would not usually get, so a replacement that failed to
    // take over the old mode would show.
    std::filesystem::permissions(file, std::filesystem::perms(0640));
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "2", file.c_str()));
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0640));
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.exists();
    EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST(IniCache, SeesChangesMadeByOthers) {
    TempDir dir;
    std::string file = dir / "c.ini";
    TempDir::Write(file, "[A]\nk=1\n");
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 0, file.c_str()), 1u);
    // The new text is one byte longer and is written behind the INI calls' back; the next read
    // must give 22, not a remembered 1.
    TempDir::Write(file, "[A]\nk=22\n");
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 0, file.c_str()), 22u);
    std::filesystem::remove(file);
    // With the file gone the default comes back, not the last value read.
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 5, file.c_str()), 5u);
}

TEST(IniPath, BackslashesAndCaseOfFolders) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "data/qh");
    // The folders on disk are data/qh in lower case. The path must find them in spite of its
    // backslashes and capitals rather than create Data/QH, while the new file keeps the spelling
    // Cfg.ini.
    std::string written = dir.path().string() + "\\Data\\QH\\Cfg.ini";
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "7", written.c_str()));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data/qh/Cfg.ini"));
    EXPECT_EQ(GetPrivateProfileInt("a", "K", 0, (dir / "DATA/qh/cfg.INI").c_str()), 7u);
}

TEST(IniSection, WriteAndReadWholeSection) {
    TempDir dir;
    std::string file = dir / "s.ini";
    TempDir::Write(file, "[A]\nold=1\n; gone too\n\n[B]\nx=1\n");
    // The old keys and the comment go, but the header stays "[A]" although "a" was asked for, and
    // so does the blank line before [B]. Lines are stored as given, so "k2 = v2" keeps its blanks
    // in the file.
    ASSERT_TRUE(WritePrivateProfileSection("a", "k1=v1\0k2 = v2\0"s.c_str(), file.c_str()));
    EXPECT_EQ(TempDir::Read(file), "[A]\nk1=v1\r\nk2 = v2\r\n\n[B]\nx=1\n");
    char out[64];
    DWORD n = GetPrivateProfileSection("A", out, sizeof out, file.c_str());
    // Reading drops the blanks around '='. The two entries take 6 bytes each with their NULs, so n
    // is 12 and n + 1 takes in the closing NUL.
    EXPECT_EQ(std::string(out, n + 1), "k1=v1\0k2=v2\0\0"s);
    // Of 8 bytes two are kept for the closing NULs. The first entry fills the other 6 exactly and
    // nothing of the second is copied.
    EXPECT_EQ(GetPrivateProfileSection("A", out, 8, file.c_str()), 6u);
    EXPECT_EQ(std::string(out, 8), "k1=v1\0\0\0"s);
    n = GetPrivateProfileSectionNames(out, sizeof out, file.c_str());
    EXPECT_EQ(std::string(out, n + 1), "A\0B\0\0"s);
}

// A write has to read the file, change it and store it as one step. If two threads both started
// from the same old text, the later store would drop the other's key.
TEST(IniConcurrency, ParallelWritersLoseNoKey) {
    TempDir dir;
    std::string file = dir / "p.ini";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it; the rest may be captured by
        // reference, as the threads are joined before it goes out of scope.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                WritePrivateProfileString("S", key.c_str(), std::to_string(i).c_str(), file.c_str());
                // Reads run among the writes to disturb them; the results are checked after the
                // join, when the file has settled.
                GetPrivateProfileInt("S", key.c_str(), -1, file.c_str());
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i) {
            std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
            // A lost key would give the default -1, that is 4294967295, which equals no expected
            // i.
            EXPECT_EQ(GetPrivateProfileInt("S", key.c_str(), -1, file.c_str()), (UINT)i) << key;
        }
    }
}

TEST(IniProfile, BoundProfileReadsAndWrites) {
    TempDir dir;
    // These two checks need a process in which no profile path is bound yet: reads then give the
    // default and writes fail.
    EXPECT_EQ(ProfileGetString("System", "AppName", "def"), "def");
    EXPECT_FALSE(ProfileWriteInt("System", "TypeUser", 1));

    std::string file = dir / "Lirano.INI";
    TempDir::Write(file, "[System]\nAppName=期货\n");
    SetProfileIniPath(file.c_str());
    EXPECT_STREQ(GetProfileIniPath(), file.c_str());
    EXPECT_EQ(ProfileGetString("system", "appname", ""), "期货");
    EXPECT_EQ(ProfileGetString("System", "DataDir", ".\\data\\"), ".\\data\\");
    EXPECT_TRUE(ProfileWriteInt("System", "TypeUser", -2));
    EXPECT_EQ((int)ProfileGetInt("System", "TypeUser", 0), -2);
    EXPECT_TRUE(ProfileWriteString("Setup", "FAK", "310000"));
    // TypeUser joins the existing section and Setup, which was missing, is added at the end. The
    // old lines keep their \n; the new ones end in \r\n.
    EXPECT_EQ(TempDir::Read(file), "[System]\nAppName=期货\nTypeUser=-2\r\n[Setup]\r\nFAK=310000\r\n");
    SetProfileIniPath("");  // the folder goes with the test
}

}  // namespace
