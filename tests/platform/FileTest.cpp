/*
 * Tests the layer that lets a program name files the Windows way, with backslashes, GBK text and
 * any letter case, on a file system with slashes, UTF-8 names and exact case. The path cases come
 * first, since the later tests for opening, finding, copying and deleting rely on the same
 * translation. Most tests build their files in a TempDir of their own, act through the
 * Windows-style calls and then read the disk directly, so a fault cannot hide behind the same
 * translation. Files are closed before their bytes are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/File.h"
#include "platform/core/Gbk.h"
#include "tests/platform/TempDir.h"

namespace fs = std::filesystem;

namespace {

// "\xB0\x5C" is a character whose trail byte is '\'.
const std::string kTrail5C = "\xB0\x5C";

// Both paths are relative to the test folder. The written form is GBK with Windows separators, the
// expected one UTF-8 with slashes.
struct PathCase {
    const char* name;
    std::string written;   // inside the test folder, as the program writes it
    std::string expected;  // inside the test folder, on disk
};

class NativePathTest : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override {
        // One tree is lower case and the other, Mixed/Sub, has capitals, so a lookup that merely
        // lowered the letters would fail. The folder with the special trail byte is made under its
        // UTF-8 name, as that is the form on disk.
        fs::create_directories(m_dir.path() / "data/qh");
        TempDir::Write(m_dir / "data/qh/file.dat", "x");
        fs::create_directories(m_dir.path() / platform::GbkToUtf8(kTrail5C));
        fs::create_directories(m_dir.path() / "Mixed/Sub");
    }
    TempDir m_dir;
};

TEST_P(NativePathTest, FindsFoldersAsWindowsWould) {
    const PathCase& c = GetParam();
    // The root keeps its slashes and is joined with a backslash, so each case also mixes both
    // separators.
    std::string written = m_dir.path().string() + "\\" + c.written;
    EXPECT_EQ(platform::NativePath(written.c_str()), m_dir.path().string() + "/" + c.expected);
}

// Each folder or file that exists takes its spelling from the disk; from the first missing one on,
// the text stays as written. DATA\Qh\New.Dat thus becomes data/qh/New.Dat, which lets a new file
// land in the existing folder.
INSTANTIATE_TEST_SUITE_P(Cases, NativePathTest, ::testing::Values(
    PathCase{"AsWritten", "data\\qh\\file.dat", "data/qh/file.dat"},
    PathCase{"CaseInsensitiveComponents", "Data\\QH\\File.DAT", "data/qh/file.dat"},
    PathCase{"MissingFileKeptAsWritten", "DATA\\Qh\\New.Dat", "data/qh/New.Dat"},
    PathCase{"MissingTailKeptAsWritten", "data\\NewDir\\X\\y.dat", "data/NewDir/X/y.dat"},
    PathCase{"TrailingSeparatorKept", "DATA\\QH\\", "data/qh/"},
    PathCase{"DotDotKept", "data\\QH\\..\\Qh\\FILE.dat", "data/qh/../qh/file.dat"},
    PathCase{"TrailByte5CIsNoSeparator", kTrail5C + "\\a.dat", platform::GbkToUtf8(kTrail5C) + "/a.dat"},
    PathCase{"MixedSeparators", "mixed/SUB\\f", "Mixed/Sub/f"}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing by these names is expected to exist, so only the separators change. A drive letter is
// kept as text and not mapped to a folder.
TEST(NativePath, RelativeAndDrivePathsKeptAsWritten) {
    EXPECT_EQ(platform::NativePath("..\\lirano-none\\x.dat"), "../lirano-none/x.dat");
    EXPECT_EQ(platform::NativePath(".\\lirano-none.ini"), "./lirano-none.ini");
    EXPECT_EQ(platform::NativePath("C:\\lirano-none\\a.txt"), "C:/lirano-none/a.txt");
    EXPECT_EQ(platform::NativePath(""), "");
}

// A name that stands for the same file whatever folder is current when it is used again.
TEST(NativePath, AbsoluteAgainstTheCurrentFolder) {
    const std::string cwd = std::filesystem::current_path().string();
    // The leading dot is dropped and the current folder put in front. A path that starts with a
    // slash is absolute already and comes back unchanged.
    EXPECT_EQ(platform::AbsoluteNativePath(".\\lirano-none\\x.dat"), cwd + "/lirano-none/x.dat");
    EXPECT_EQ(platform::AbsoluteNativePath("lirano-none\\x.dat"), cwd + "/lirano-none/x.dat");
    EXPECT_EQ(platform::AbsoluteNativePath("/lirano-none/x.dat"), "/lirano-none/x.dat");
}

struct SafeNameCase { std::string name; bool safe; };
class SafeFileNameTest : public ::testing::TestWithParam<SafeNameCase> {};

TEST_P(SafeFileNameTest, OnlyPlainNames) {
    EXPECT_EQ(platform::IsSafeFileName(GetParam().name.c_str()), GetParam().safe) << GetParam().name;
}

// A name must be one plain path component: empty, "." and "..", separators, a colon, control
// characters and wildcards are refused. "..abc" passes, as dots matter only when they are the
// whole name, and so does the character whose second byte equals a backslash.
INSTANTIATE_TEST_SUITE_P(Names, SafeFileNameTest, ::testing::Values(
    SafeNameCase{"IF2406", true}, SafeNameCase{"行情.dat", true}, SafeNameCase{kTrail5C + ".dat", true},
    SafeNameCase{"..abc", true}, SafeNameCase{"", false}, SafeNameCase{".", false}, SafeNameCase{"..", false},
    SafeNameCase{"a\\b", false}, SafeNameCase{"a/b", false}, SafeNameCase{"/etc", false},
    SafeNameCase{"C:x", false}, SafeNameCase{"a\x01", false}, SafeNameCase{"a*b", false},
    SafeNameCase{"a?b", false}));

TEST(FileOpen, CreatesInsideExistingFolderOfOtherCase) {
    TempDir dir;
    fs::create_directories(dir.path() / "data/qh");
    std::string written = dir.path().string() + "\\Data\\Qh\\行情.dat";
    FILE* f = FileOpen(written.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("abc", f);
    fclose(f);
    // The file lands in the lower-case folder that was there, and its name on disk is the UTF-8
    // form of the GBK one.
    EXPECT_EQ(TempDir::Read(dir / ("data/qh/" + platform::GbkToUtf8("行情.dat"))), "abc");
    // Opening with r+b needs an existing file, so this shows that the same written name finds the
    // file again.
    f = FileOpen(written.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // Writing creates a file but never a missing folder.
    EXPECT_EQ(FileOpen((dir.path().string() + "\\none\\x.dat").c_str(), "wb"), nullptr);
}

TEST(CFile, ReadWriteSeekLength) {
    TempDir dir;
    std::string path = dir / "f.bin";
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary));
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(f.GetFileName(), "f.bin");
    EXPECT_TRUE(f.Write("0123456789", 10));
    EXPECT_EQ(f.GetLength(), 10u);
    EXPECT_EQ(f.GetPosition(), 10u);
    // Four back from the end of ten bytes is position 6, so the next read gives "6789" and stops
    // short of the buffer's size. At the end of the file a read gives 0 and is no error.
    EXPECT_EQ(f.Seek(-4, CFile::end), 6u);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "6789");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    f.SeekToBegin();
    EXPECT_EQ(f.Seek(2, CFile::current), 2u);
    // Overwrites bytes 2 and 3, giving 01ab456789. Cutting at 6 leaves 01ab45, and growing to 8
    // adds two zero bytes.
    EXPECT_TRUE(f.Write("ab", 2));
    EXPECT_TRUE(f.SetLength(6));
    EXPECT_EQ(f.GetLength(), 6u);
    EXPECT_TRUE(f.SetLength(8));
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    // The length 8 is given because the text holds zero bytes, where a plain C string would end.
    EXPECT_EQ(TempDir::Read(path), std::string("01ab45\0\0", 8));

    // No truncation keeps the content; no create fails on a missing file.
    CFile g(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    ASSERT_TRUE(g.IsOpen());
    EXPECT_EQ(g.GetLength(), 8u);
    CFile h;
    EXPECT_FALSE(h.Open((dir / "missing.bin").c_str(), CFile::modeRead));
    // A failed open must leave the handle at its null value, so that the object still counts as
    // closed.
    EXPECT_EQ(h.m_hFile, CFile::hFileNull);
}

TEST(CStdioFile, ReadsCrLfAndLfLines) {
    TempDir dir;
    std::string path = dir / "t.txt";
    // Mixes both kinds of line end, an empty line and a last line with no end at all.
    TempDir::Write(path, "a\r\n\r\nbb\nlast");
    CStdioFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead));
    std::vector<std::string> lines;
    CString line;
    while (f.ReadString(line)) lines.push_back(line.str());
    // Line ends are stripped, the empty line is kept, and the unfinished last line still counts as
    // a line.
    EXPECT_EQ(lines, (std::vector<std::string> { "a", "", "bb", "last" }));
    EXPECT_FALSE(f.ReadString(line));

    // Reads ahead are given back: positions and mixed reads see the file as the lines left it.
    f.SeekToBegin();
    ASSERT_TRUE(f.ReadString(line));
    // The first line is "a" with CR and LF, three bytes, so the position is 3 however much was
    // buffered. The next byte is the CR of the empty line, which Read hands over as it is.
    EXPECT_EQ(f.GetPosition(), 3u);
    char c[2] = {};
    EXPECT_EQ(f.Read(c, 1), 1u);
    EXPECT_EQ(c[0], '\r');
}

TEST(CStdioFile, FinalLineEndEndsTheFile) {
    TempDir dir;
    std::string path = dir / "t.txt";
    TempDir::Write(path, "only\n");
    CStdioFile f(path.c_str(), CFile::modeRead);
    CString line;
    EXPECT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "only");
    // The line end closes the one line and does not start an empty second one. The failed read
    // also clears the string, so no old text is left in it.
    EXPECT_FALSE(f.ReadString(line));
    EXPECT_TRUE(line.IsEmpty());
}

TEST(CStdioFile, WriteStringUsesWindowsLineEndsInTextMode) {
    TempDir dir;
    std::string text = dir / "text.txt", bin = dir / "bin.txt";
    {
        CStdioFile f(text.c_str(), CFile::modeCreate | CFile::modeWrite);
        f.WriteString("l1\nl2\r\n");
        CStdioFile g(bin.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        g.WriteString("l1\nl2\r\n");
    }
    // A lone LF becomes CR LF, while a CR LF already in the text is not given a second CR. In
    // binary mode both stay as written. The block above closes the two files before they are read.
    EXPECT_EQ(TempDir::Read(text), "l1\r\nl2\r\n");
    EXPECT_EQ(TempDir::Read(bin), "l1\nl2\r\n");
}

class CFileFindTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder with a file's extension, so that the patterns are seen to match folders too.
        fs::create_directories(m_dir.path() / "qh/sub.dat");
        TempDir::Write(m_dir / "qh/A.DAT", "12345");
        TempDir::Write(m_dir / "qh/b.dat", "1");
        TempDir::Write(m_dir / "qh/c.txt", "1");
        TempDir::Write(m_dir / "qh/noext", "1");
    }
    // Collects the matches in the order they come, marking a folder with "/" and a dot entry with
    // a further ".", so the current folder shows as "./.".
    std::vector<std::string> Find(const std::string& pattern) {
        std::vector<std::string> names;
        CFileFind ff;
        BOOL more = ff.FindFile(pattern.c_str());
        while (more) {
            // The return value tells whether another match follows, not whether this one is valid.
            // The name is therefore taken after every call, the one that returns FALSE included;
            // stopping first would lose the last match.
            more = ff.FindNextFile();
            names.push_back(ff.GetFileName().str() + (ff.IsDirectory() ? "/" : "") + (ff.IsDots() ? "." : ""));
        }
        return names;
    }
    TempDir m_dir;
};

TEST_F(CFileFindTest, MatchesPatternsIgnoringCase) {
    std::string root = m_dir.path().string() + "\\QH\\";
    EXPECT_EQ(Find(root + "*.dat"), (std::vector<std::string> { "A.DAT", "b.dat", "sub.dat/" }));
    // The question mark stands for exactly one character, so sub.dat is left out.
    EXPECT_EQ(Find(root + "?.DaT"), (std::vector<std::string> { "A.DAT", "b.dat" }));
    // As on Windows, *.* matches names without a dot as well, and it lists the two dot entries.
    EXPECT_EQ(Find(root + "*.*"),
              (std::vector<std::string> { "./.", "../.", "A.DAT", "b.dat", "c.txt", "noext", "sub.dat/" }));
    EXPECT_EQ(Find(root + "a.dat"), (std::vector<std::string> { "A.DAT" }));
    EXPECT_TRUE(Find(root + "*.zip").empty());
    EXPECT_TRUE(Find(m_dir.path().string() + "\\missing\\*.*").empty());
}

TEST_F(CFileFindTest, ReportsPathTitleAndLength) {
    std::string root = m_dir.path().string() + "\\QH\\";
    CFileFind ff;
    ASSERT_TRUE(ff.FindFile((root + "a.*").c_str()));
    // The getters describe the current match, so this call must come first even when there is only
    // one.
    EXPECT_FALSE(ff.FindNextFile());  // the only match is also the last
    // The folder part stays as the pattern wrote it, QH and all, while the name comes from the
    // disk.
    EXPECT_EQ(ff.GetFilePath(), CString((root + "A.DAT").c_str()));
    EXPECT_EQ(ff.GetFileTitle(), "A");
    EXPECT_EQ(ff.GetLength(), 5u);
    EXPECT_GT(ff.GetLastWriteTime(), 0);
    EXPECT_FALSE(ff.IsDirectory());
}

TEST(CFileMapping, ReadsAndExtendsForWriting) {
    TempDir dir;
    std::string path = dir / "m.bin";
    TempDir::Write(path, "hello mapping");
    {
        CFileMapping m;
        // The mapping starts at byte 6 and, with no size given, runs to the end: 13 - 6 leaves the
        // 7 bytes of "mapping".
        const char* view = (const char*)m.Open(path.c_str(), false, 6);
        ASSERT_NE(view, nullptr);
        // The view has no closing zero, so Size has to bound the string.
        EXPECT_EQ(std::string(view, m.Size()), "mapping");
        EXPECT_EQ(m.Open(path.c_str(), false, 0, 100), nullptr);  // read-only never grows a file
    }
    {
        CFileMapping m;
        // Writing 10 bytes at 5000 needs a file of 5010, so the file is extended from 13 bytes
        // before it is mapped. The old text at its start must survive.
        char* view = (char*)m.Open(path.c_str(), true, 5000, 10);  // not on a page boundary
        ASSERT_NE(view, nullptr);
        std::memcpy(view, "0123456789", 10);
        EXPECT_TRUE(m.Flush());
    }
    std::string data = TempDir::Read(path);
    ASSERT_EQ(data.size(), 5010u);
    EXPECT_EQ(data.substr(0, 13), "hello mapping");
    EXPECT_EQ(data.substr(5000), "0123456789");
}

TEST(Win32Files, CopyFileHonoursFailIfExists) {
    TempDir dir;
    std::string a = dir / "a.dat", b = dir / "b.dat";
    TempDir::Write(a, "new");
    TempDir::Write(b, "old");
    // The last argument is fail-if-exists: TRUE refuses to replace b, FALSE overwrites it.
    EXPECT_FALSE(CopyFile(a.c_str(), b.c_str(), TRUE));
    EXPECT_EQ(TempDir::Read(b), "old");
    EXPECT_TRUE(CopyFile(a.c_str(), b.c_str(), FALSE));
    EXPECT_EQ(TempDir::Read(b), "new");
    EXPECT_TRUE(CopyFile(a.c_str(), (dir / "c.dat").c_str(), TRUE));
    EXPECT_EQ(TempDir::Read(dir / "c.dat"), "new");
    // The target differs from the source in letter case only and is the same file. The copy must
    // be refused before the target is emptied, or the content would be lost.
    EXPECT_FALSE(CopyFile(a.c_str(), (dir.path().string() + "\\A.DAT").c_str(), FALSE));  // onto itself
    EXPECT_EQ(TempDir::Read(a), "new");
    EXPECT_FALSE(CopyFile((dir / "missing").c_str(), (dir / "d.dat").c_str(), FALSE));
}

TEST(Win32Files, MoveFileRefusesExistingTarget) {
    TempDir dir;
    std::string a = dir / "a.dat", b = dir / "b.dat";
    TempDir::Write(a, "A");
    TempDir::Write(b, "B");
    // Unlike CopyFile there is no flag for overwriting: an existing target always stops the move,
    // and both files stay as they were.
    EXPECT_FALSE(MoveFile(a.c_str(), b.c_str()));
    EXPECT_EQ(TempDir::Read(a), "A");
    EXPECT_EQ(TempDir::Read(b), "B");
    EXPECT_TRUE(MoveFile(a.c_str(), (dir / "c.dat").c_str()));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(TempDir::Read(dir / "c.dat"), "A");
    EXPECT_TRUE(CFile::Rename((dir / "c.dat").c_str(), (dir / "d.dat").c_str()));
}

TEST(Win32Files, FoldersExistenceAndDeletion) {
    TempDir dir;
    std::string tree = dir.path().string() + "\\LrTrade\\Acc\\2024";
    EXPECT_TRUE(CreateDirectoryTree(tree.c_str()));
    EXPECT_TRUE(fs::is_directory(dir.path() / "LrTrade/Acc/2024"));
    // LrTrade and Acc are found despite the case, so only x is made and no second tree appears.
    // The separator at the end does no harm.
    EXPECT_TRUE(CreateDirectoryTree((dir.path().string() + "\\lrtrade\\acc\\x\\").c_str()));
    EXPECT_TRUE(fs::is_directory(dir.path() / "LrTrade/Acc/x"));
    EXPECT_TRUE(PathIsDirectory((dir.path().string() + "\\LRTRADE").c_str()));
    // Fails although the letters differ in case, because the name finds the existing folder.
    EXPECT_FALSE(CreateDirectory((dir.path().string() + "\\lrtrade").c_str()));  // already there
    TempDir::Write(dir / "LrTrade/f.dat", "12");
    EXPECT_TRUE(PathFileExists((dir.path().string() + "\\lrtrade\\F.DAT").c_str()));
    EXPECT_EQ(GetFileSizeByName((dir.path().string() + "\\lrtrade\\F.DAT").c_str()), 2);
    // A missing file gives -1, which keeps it apart from an empty one with size 0.
    EXPECT_EQ(GetFileSizeByName((dir.path().string() + "\\lrtrade\\G.DAT").c_str()), -1);
    EXPECT_FALSE(DeleteFile((dir.path().string() + "\\lrtrade\\acc").c_str()));  // a folder
    EXPECT_TRUE(DeleteFile((dir.path().string() + "\\lrtrade\\F.DAT").c_str()));
    EXPECT_FALSE(PathFileExists((dir / "LrTrade/f.dat").c_str()));
    // The folder is empty, as RemoveDirectory requires, and is found under another case.
    EXPECT_TRUE(RemoveDirectory((dir.path().string() + "\\lrtrade\\acc\\X").c_str()));
    EXPECT_FALSE(fs::exists(dir.path() / "LrTrade/Acc/x"));
}

TEST(Win32Files, CurrentDirectoryInProgramForm) {
    TempDir dir;
    // The current folder belongs to the whole process, so it is saved here and put back at the
    // end, before the temporary folder is removed.
    fs::path saved = fs::current_path();
    fs::create_directories(dir.path() / "Prog");
    ASSERT_TRUE(SetCurrentDirectory((dir.path().string() + "\\prog").c_str()));
    char buf[MAX_PATH];
    DWORD n = GetCurrentDirectory(sizeof buf, buf);
    // The system reports the current folder with symbolic links resolved, so the expected path is
    // resolved too.
    std::string expected = fs::canonical(dir.path() / "Prog").string();
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(std::string(buf, n), expected);
    // On success the count leaves out the closing zero, but the size needed includes it, hence n +
    // 1.
    EXPECT_EQ(GetCurrentDirectory(3, buf), n + 1);  // too small: the size needed
    EXPECT_TRUE(PathFileExists(".\\"));
    fs::current_path(saved);
}

TEST(Win32Files, ModuleFileNameWithBackslashes) {
    char buf[MAX_PATH];
    DWORD n = GetModuleFileName(nullptr, buf, sizeof buf);
    ASSERT_GT(n, 0u);
    std::string path(buf, n);
    EXPECT_EQ(path.find('/'), std::string::npos);
    // This is the name of the test program itself, so renaming the program means changing it here.
    EXPECT_EQ(path.substr(path.rfind('\\') + 1), "platform_tests");
    EXPECT_TRUE(PathFileExists(buf));
    char small[5];
    // A buffer that is too small is filled as far as it goes: the result is the buffer's size, and
    // the text is cut to four characters and a closing zero.
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 5u);
    EXPECT_EQ(std::strlen(small), 4u);
}

TEST(Win32Files, TempFileNames) {
    TempDir dir;
    char name[MAX_PATH];
    // A number of 0 asks for a free name and creates the file to claim it. Only the first three
    // letters of the prefix are used, so "news" gives "new".
    UINT n = GetTempFileName(dir.path().c_str(), "news", 0, name);
    ASSERT_NE(n, 0u);
    std::string native = platform::NativePath(name);
    EXPECT_TRUE(fs::is_regular_file(native));
    EXPECT_EQ(fs::path(native).parent_path(), dir.path());
    EXPECT_EQ(fs::path(native).filename().string().substr(0, 3), "new");
    // A number of the caller's own is used as it is, as four hexadecimal digits: 0x1a gives
    // x001A.TMP. No file is made then.
    EXPECT_EQ(GetTempFileName(dir.path().c_str(), "x", 0x1a, name), 0x1au);
    EXPECT_EQ(std::string(name), dir.path().string() + "\\x001A.TMP");
    EXPECT_FALSE(fs::exists(dir.path() / "x001A.TMP"));
    char tmp[MAX_PATH];
    DWORD len = GetTempPath(sizeof tmp, tmp);
    ASSERT_GT(len, 0u);
    // Callers append a file name directly, so the path must end with a separator.
    EXPECT_EQ(tmp[len - 1], '\\');
}

}  // namespace
