/*
 * Exercises the log writers through the bytes they leave in a temporary file, then the helpers
 * that make unused file names and delete files. The fixture freezes the clock and points the
 * global log path into its own folder, so a test can compare the whole file with an exact string.
 * The thread test goes back to the real clock and checks each line's shape instead. The file name
 * tests need no fixture and work out their expected numbers from the first name returned.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "market/Utilities.h"
#include "platform/core/File.h"
#include "tests/platform/TempDir.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    // The frozen time of 5 March 2024, 09:07:03 is what produces the "03-05 09:07:03, " at the
    // start of the expected lines. It stands still until a test advances it.
    void SetUp() override {
        platform::SetFakeClock(CTime(2024, 3, 5, 9, 7, 3).GetTime(), 0);
        m_path = m_dir / "log.txt";
        g_LogPath = m_path.c_str();
    }
    // The clock and the path are process-wide, so both are put back here. This runs before the
    // members are destroyed, so the global no longer names this test's file by then.
    void TearDown() override {
        platform::UseRealClock();
        g_LogPath = "log.txt";
    }
    std::string Log() const { return TempDir::Read(m_path); }

    TempDir m_dir;
    std::string m_path;
};

}  // namespace

TEST_F(LogTest, TextLinesAreStampedAndAppended) {
    WriteLogLine("连接失败");
    // The step is in milliseconds: 62 seconds after 09:07:03 gives the 09:08:05 of the second
    // line.
    platform::AdvanceFakeClock(62000);
    WriteLogLine("second");
    EXPECT_EQ(Log(), "03-05 09:07:03, 连接失败\r\n03-05 09:08:05, second\r\n");
}

TEST_F(LogTest, RequestLineShowsTypeAndRawBytes) {
    // The first two bytes are read as a little-endian type, so 02 81 prints as 8102. The zero at
    // index 3 must reach the file too, which is why the expected text is built with an explicit
    // length of 5.
    const char request[] = { 0x02, (char)0x81, 'a', 0, 'b' };
    AppendLogLine(m_path.c_str(), request, sizeof request);
    EXPECT_EQ(Log(), std::string("03-05 09:07:03, AskType:8102, Code:") + std::string(request, 5) + "\r\n");
}

TEST_F(LogTest, RawBytesAreBounded) {
    std::string big(10000, 'x');
    // Bytes 40 03 form the type 0x0340, printed as 340 without a leading zero. They also count
    // among the raw bytes that follow, so the cut at LOG_MAX_RAW_BYTES starts from them.
    big[0] = 0x40;
    big[1] = 0x03;
    WriteLogLine(big.data(), (int)big.size());
    LogBinaryLine(big.data(), (int)big.size());
    std::string log = Log();
    std::string first = "03-05 09:07:03, AskType:340, Code:" + big.substr(0, LOG_MAX_RAW_BYTES) + "\r\n";
    std::string second = "03-05 09:07:03, BinCode:" + big.substr(0, LOG_MAX_RAW_BYTES) + ":\r\n";
    EXPECT_EQ(log, first + second);
}

TEST_F(LogTest, BinaryLineEndsWithColon) {
    LogBinaryLine("ABC");
    LogBinaryLine("A\0B", 3);
    // Each line has 30 bytes: 16 of stamp, 8 of "BinCode:", 3 of data, the colon and the line end.
    // The length of 60 keeps the embedded zero from ending the expected string early.
    EXPECT_EQ(Log(), std::string("03-05 09:07:03, BinCode:ABC:\r\n03-05 09:07:03, BinCode:A\0B:\r\n", 60));
}

// The append must return normally and must not create the folder on the way.
TEST_F(LogTest, MissingFolderIsSkipped) {
    AppendLogLine((m_dir / "none/log.txt").c_str(), "x");
    EXPECT_FALSE(PathFileExists((m_dir / "none").c_str()));
}

TEST_F(LogTest, ThreadsWriteWholeLines) {
    // Stamps now vary from line to line, so the checks below skip the first 16 characters.
    platform::UseRealClock();
    constexpr int THREADS = 8, LINES = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < LINES; ++i) {
                char text[160];
                snprintf(text, sizeof text, "thread %d line %03d %s", t, i, std::string(100, (char)('a' + t)).c_str());
                WriteLogLine(text);
            }
        });
    }
    for (auto& t : threads) t.join();

    std::string log = Log();
    std::set<std::string> seen;
    size_t pos = 0;
    while (pos < log.size()) {
        size_t end = log.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        std::string line = log.substr(pos, end - pos);
        pos = end + 2;
        int t = -1, i = -1;
        char tail[128] = "";
        ASSERT_EQ(line.size(), 16u + 18 + 100) << line;
        ASSERT_EQ(sscanf(line.c_str() + 16, "thread %d line %d %127s", &t, &i, tail), 3) << line;
        // Each thread fills with its own letter, so text of two threads mixed in one line shows up
        // here.
        EXPECT_EQ(std::string(tail), std::string(100, (char)('a' + t))) << line;
        seen.insert(line.substr(16, 17));
    }
    // The 17 characters kept from each line name the thread and line number, so one lost line
    // leaves fewer than 1600 entries.
    EXPECT_EQ(seen.size(), (size_t)THREADS * LINES);
}

// ---- file names ----

TEST(UniqueFileName, SkipsExistingNames) {
    TempDir dir;
    std::string folder = dir.path().string();
    const char* first = UniqueFileName(folder.c_str(), "tmp", "dat");
    ASSERT_NE(first, nullptr);
    // Copied before the next call, so the test does not depend on how long the returned pointer
    // stays valid.
    std::string name(first);
    std::string prefix = folder + "\\tmp";
    ASSERT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
    // The conversion stops at the dot, leaving just the number. Later expectations count from it
    // because the starting value is not fixed.
    unsigned n = (unsigned)std::stoul(name.substr(prefix.size()));
    EXPECT_EQ(name, prefix + std::to_string(n) + ".dat");

    for (unsigned k : { n + 1, n + 2 }) TempDir::Write(dir / ("tmp" + std::to_string(k) + ".dat"), "x");
    // With n+1 and n+2 taken, the search lands on n+3. The next call moves on to n+4, and its
    // empty extension leaves out the dot as well.
    EXPECT_EQ(std::string(UniqueFileName(folder.c_str(), "tmp", "dat")), prefix + std::to_string(n + 3) + ".dat");
    EXPECT_EQ(std::string(UniqueFileName(folder.c_str(), "tmp", "")), prefix + std::to_string(n + 4));
}

TEST(UniqueFileName, SeparatorOnlyWhenMissing) {
    std::string a = UniqueFileName("/nonexistent-dir\\", "p", "x");
    EXPECT_EQ(a.substr(0, 18), "/nonexistent-dir\\p");
    std::string b = UniqueFileName("/nonexistent-dir/", "p", "x");
    EXPECT_EQ(b.substr(0, 18), "/nonexistent-dir/p");
    std::string c = UniqueFileName("", "p", "x");  // the current folder, not the root
    EXPECT_EQ(c[0], 'p');
    std::string d = UniqueFileName("/nonexistent-dir/\x81\x5C", "p", "x");  // '\' as a trail byte
    // The folder ends in a two-byte character whose second byte equals a backslash. It must not
    // pass for a separator, so a real one follows: 17 + 2 + 1 + 1 gives the 21 characters
    // compared.
    EXPECT_EQ(d.substr(0, 21), "/nonexistent-dir/\x81\x5C\\p");
}

TEST(UniqueFileName, NullFolderOrNameTooLong) {
    EXPECT_EQ(UniqueFileName(nullptr, "p", "x"), nullptr);
    std::string longFolder(120, 'd');
    // Folder, separator, prefix, at least one digit and ".ext" come to 132 characters or more. The
    // caller gets null rather than a shortened name.
    EXPECT_EQ(UniqueFileName(longFolder.c_str(), "prefix", "ext"), nullptr);
}

TEST(DeleteFileQuiet, DeletesAndIgnoresErrors) {
    TempDir dir;
    std::string path = dir / "old.dat";
    TempDir::Write(path, "x");
    DeleteFileQuiet(path.c_str());
    EXPECT_FALSE(PathFileExists(path.c_str()));
    // The file is already gone here, and the next calls pass a missing folder and null. The test
    // asks only that each returns normally.
    DeleteFileQuiet(path.c_str());
    DeleteFileQuiet((dir / "none/old.dat").c_str());
    DeleteFileQuiet(nullptr);
}
