/*
 * Imports binary data packages into the program folder: bars are merged into period files, texts
 * replace whole files, and trace blocks are checked without being stored. Most tests build a
 * package in memory, import it and compare the files before and after, because a package that
 * fails its checks must leave them untouched. ImportDataPackageFiles does the same for matching
 * files on disk and deletes those it has finished with. Progress goes to a window by message, and
 * closing that window or a pending quit stops the run. The last tests cover whole-file writes
 * queued for a writer thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "market/AppMessages.h"
#include "market/DataPackages.h"
#include "platform/core/EventLoop.h"
#include "platform/wm/Wnd.h"
#include "tests/market/BarFolder.h"
#include "tests/market/PackageBuilder.h"
#include "tests/platform/TempDir.h"

namespace {

const InstrumentKey kRebar = MakeKey('1', "rb2405");
// The kind word holds the flag in its top bit, the package type in the second byte and a code in
// the low byte. For bars the code selects the period, here 80 for the min folder with .nmn files;
// for text files it selects the target file.
const WORD kMinuteBars = PACKAGE_KIND_FLAG | PACKAGE_BARS << 8 | 80;
const WORD kDayBars = PACKAGE_KIND_FLAG | PACKAGE_BARS << 8 | PERIOD_DAY;

// The download window as the import sees it: it keeps every progress record it is sent and
// can close itself through a posted message once some bytes are done.
class ProgressWnd : public CWnd {
public:
    struct Report {
        WPARAM wParam;
        std::string text;
        int32_t total;
        int32_t done;
    };
    ProgressWnd() {
        platform::EnsureApplication();
        CreateEx(0, nullptr, "数据下载", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_FILE_TRANSFER) {
            const auto* p = (const FileTransferProgress*)lParam;
            // The record behind lParam belongs to the sender, so its text is copied. strnlen
            // bounds the copy in case the text fills its array without a terminator.
            m_reports.push_back(Report {wParam, std::string(p->text, strnlen(p->text, sizeof p->text)), p->total, p->done});
            // Posting rather than sending lets the import return from this message before the
            // window goes; the close takes effect when messages are next dispatched. Zero in
            // m_closeAfterBytes turns this off.
            if (m_closeAfterBytes && p->done >= m_closeAfterBytes) ::PostMessage(m_hWnd, WM_CLOSE, 0, 0);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Report> m_reports;
    int m_closeAfterBytes { 0 };
};

class DataPackageTest : public BarFolder {
protected:
    void SetUp() override {
        BarFolder::SetUp();
        platform::ClearQuit();  // a main window of an earlier test in this process may have left one
    }
    int Import(const std::vector<BYTE>& package, HWND hProgress = nullptr) {
        return ImportDataPackage(package.data(), (int)package.size(), hProgress);
    }
    // Every file below the program folder with its size, to see that nothing changed.
    std::map<std::string, uintmax_t> Files() {
        std::map<std::string, uintmax_t> files;
        // log.txt is left out because a refused package adds a line to it, which would look like a
        // changed file.
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_dir.path()))
            if (e.is_regular_file() && e.path().filename() != "log.txt") files[e.path().string()] = e.file_size();
        return files;
    }
    std::vector<int32_t> Times(const std::string& name) {
        std::vector<int32_t> times;
        for (const KLineBar& b : ReadBars<KLineBar>(name)) times.push_back(b.time);
        return times;
    }
};

// ---------------------------------------------------------------------------------------------
// Kind 1: the new bars replace the existing bars of their time range

struct MergeCase {
    std::vector<int32_t> existing;
    std::vector<int32_t> incoming;
    std::vector<int32_t> expected;
};
class BarMergeTest : public DataPackageTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(BarMergeTest, FileKeepsTimeOrderAndTakesTheNewBars) {
    const MergeCase& c = GetParam();
    std::vector<KLineBar> existing, incoming;
    // Old bars close at 100 and new ones at 200, so the close price tells where a bar in the
    // merged file came from.
    for (int32_t t : c.existing) existing.push_back(Bar(t, 100));
    for (int32_t t : c.incoming) incoming.push_back(Bar(t, 200));
    // With no existing bars the file is not created, so that case also checks that the import
    // makes it.
    if (!existing.empty()) WriteBars("data/QhChn/min/rb2405.nmn", existing);

    EXPECT_EQ(Import(PackageBuilder(kMinuteBars).Bars(kRebar, incoming).Take()), 1);
    auto bars = ReadBars<KLineBar>("data/QhChn/min/rb2405.nmn");
    ASSERT_EQ(bars.size(), c.expected.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i].time, c.expected[i]);
        bool isNew = std::find(c.incoming.begin(), c.incoming.end(), bars[i].time) != c.incoming.end();
        EXPECT_EQ(bars[i].close, isNew ? 200 : 100) << "bar " << i;
    }
}
// The range runs from the first to the last incoming time, and old bars inside it go even when no
// new bar has their time. In the first case 2 and 4 replace 2 to 4, so 3 disappears; in the sixth
// the range is just 2 and nothing is lost.
INSTANTIATE_TEST_SUITE_P(Ranges, BarMergeTest, ::testing::Values(
    MergeCase{{1, 2, 3, 4, 5}, {2, 4}, {1, 2, 4, 5}},
    MergeCase{{10, 20}, {1, 2}, {1, 2, 10, 20}},
    MergeCase{{1, 2}, {5, 6}, {1, 2, 5, 6}},
    MergeCase{{}, {3, 4}, {3, 4}},
    MergeCase{{2, 3}, {1, 5}, {1, 5}},
    MergeCase{{1, 3, 5}, {2}, {1, 2, 3, 5}},
    MergeCase{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}));

TEST_F(DataPackageTest, PartialLastRecordOfAFileIsDropped) {
    WriteBars("data/QhChn/min/rb2405.nmn", std::vector<KLineBar> {Bar(1), Bar(2)});
    // Three stray bytes are less than one bar. If they stayed, the appended bar would start off a
    // record boundary and be read back as garbage.
    Write("data/QhChn/min/rb2405.nmn", Read("data/QhChn/min/rb2405.nmn") + "xyz");
    Import(PackageBuilder(kMinuteBars).Bars(kRebar, std::vector<KLineBar> {Bar(3)}).Take());
    EXPECT_EQ(Times("data/QhChn/min/rb2405.nmn"), (std::vector<int32_t> {1, 2, 3}));
}

TEST_F(DataPackageTest, DayImportRebuildsWeeksOnlyForAKnownMarket) {
    UseMarkets({Market('1', 0)});
    // Friday and the following Monday fall in two weeks but one month. That gives two weekly bars
    // and a single monthly one, which carries the time of its last day.
    const int32_t friday = (int32_t)CTime(2024, 3, 8, 15, 0, 0).GetTime();
    const int32_t monday = (int32_t)CTime(2024, 3, 11, 15, 0, 0).GetTime();
    InstrumentKey other = MakeKey('2', "m2405");  // no market record for '2'
    Import(PackageBuilder(kDayBars)
               .Bars(kRebar, std::vector<KLineBar> {Bar(friday), Bar(monday)})
               .Bars(other, std::vector<KLineBar> {Bar(friday), Bar(monday)})
               .Take());
    EXPECT_EQ(Times("data/QhChn/day/rb2405.day").size(), 2u);
    EXPECT_EQ(Times("data/QhChn/week/rb2405.wek"), (std::vector<int32_t> {friday, monday}));
    EXPECT_EQ(Times("data/QhChn/month/rb2405.mnt"), (std::vector<int32_t> {monday}));
    EXPECT_EQ(Times("data/QhChn/day/m2405.day").size(), 2u);
    EXPECT_FALSE(Exists("data/QhChn/week/m2405.wek"));
}

TEST_F(DataPackageTest, StockDayImportMergesFortyByteBarsAndRebuildsWeeks) {
    InstrumentKey pufa = MakeKey(0x11, "600000");
    WriteBars("data/shase/day/600000.day", std::vector<StockFileBar> {StockBar(20240306, 90, 900, 9)});
    // 7 March joins the stored 6 March in one week, so the weekly volume is 9 + 10 = 19, and 11
    // March opens the second week. A week built from the incoming bars alone would show 10.
    Import(PackageBuilder(kDayBars)
               .Bars(pufa, std::vector<StockFileBar> {StockBar(20240307, 100, 1000, 10), StockBar(20240311, 110, 1100, 11)})
               .Take());
    auto days = ReadBars<StockFileBar>("data/shase/day/600000.day");
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[2].date, 20240311);
    // A field beyond the prices is compared too, so a merge that cut the record short would show.
    EXPECT_EQ(days[2].extra[0], 20240311 % 7);
    auto weeks = ReadBars<StockFileBar>("data/shase/week/600000.wek");
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[0].volume, 19);
}

TEST_F(DataPackageTest, ItemWithoutFolderIsSkippedAndTheNextImported) {
    // The skipped items use two different bar sizes. The import must still step over each by its
    // own length, or the rebar item behind them would be read from the wrong offset.
    Import(PackageBuilder(kMinuteBars)
               .Bars(MakeKey(0x05, "600000"), std::vector<StockFileBar> {StockBar(20240307, 1, 1, 1)})
               .Bars(MakeKey('Q', "00700"), std::vector<KLineBar> {Bar(1)})  // no Hk folders
               .Bars(kRebar, std::vector<KLineBar> {Bar(7)})
               .Take());
    EXPECT_EQ(Times("data/QhChn/min/rb2405.nmn"), (std::vector<int32_t> {7}));
}

// ---------------------------------------------------------------------------------------------
// Codes that must not become file names

class HostileCodeTest : public DataPackageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostileCodeTest, ItemRefusedWithALogLineTheOthersImported) {
    InstrumentKey hostile = MakeKey('1', GetParam());
    InstrumentKey hostileStock = MakeKey(0x11, GetParam());
    auto before = Files();
    Import(PackageBuilder(kMinuteBars)
               .Bars(hostile, std::vector<KLineBar> {Bar(1)})
               .Bars(kRebar, std::vector<KLineBar> {Bar(2)})
               .Take());
    // Text code 5 is the one whose file name is built from the instrument code, so a name is tried
    // here as well as for bars.
    Import(PackageBuilder(PACKAGE_KIND_FLAG | PACKAGE_TEXT_FILE << 8 | 5).Text(hostileStock, "evil").Take());

    auto after = Files();
    EXPECT_EQ(after.size(), before.size() + 1);  // only the good item's file
    EXPECT_EQ(Times("data/QhChn/min/rb2405.nmn"), (std::vector<int32_t> {2}));
    EXPECT_NE(Read("log.txt").find("refused"), std::string::npos);
}
// Separators and parent folders are not the only refusals: a control character or a single dot, as
// in x.y, is enough.
INSTANTIATE_TEST_SUITE_P(Codes, HostileCodeTest, ::testing::Values("..\\..\\", "../../", "a/b", "..", "ab\x01", "x.y"));

// ---------------------------------------------------------------------------------------------
// Packages that do not hold what they announce change nothing

struct TruncatedCase {
    const char* name;
    // A plain function pointer, which lambdas without captures convert to; the package is built
    // when the test runs, so no case sees another's patches.
    std::vector<BYTE> (*make)();
};
class TruncatedPackageTest : public DataPackageTest, public ::testing::WithParamInterface<TruncatedCase> {};

// The patches below rely on this layout: a 10-byte header with the kind at offset 2 and the item
// count at 8, then the items. A bar item has 9 bytes of head, its bar count at offset 7, followed
// by 28 bytes for each bar.
std::vector<BYTE> TwoBarItems() {
    return PackageBuilder(kMinuteBars)
        .Bars(kRebar, std::vector<KLineBar> {Bar(1), Bar(2)})
        .Bars(MakeKey('1', "hc2405"), std::vector<KLineBar> {Bar(3)})
        .Take();
}

TEST_P(TruncatedPackageTest, NothingWrittenAndTheRefusalLogged) {
    WriteBars("data/QhChn/min/rb2405.nmn", std::vector<KLineBar> {Bar(1, 100), Bar(9, 100)});
    auto before = Files();
    EXPECT_EQ(Import(GetParam().make()), 1);  // refused whole: the file of it is done with
    EXPECT_EQ(Files(), before);
    // Files() compares sizes, which would miss a bar overwritten in place, so a price is read as
    // well. It also shows that the sound first item was not merged ahead of the damaged part.
    EXPECT_EQ(ReadBars<KLineBar>("data/QhChn/min/rb2405.nmn")[0].close, 100);
    EXPECT_NE(Read("log.txt").find("refused"), std::string::npos);
}
// Offset 8 is the item count and 10 + 7 the first item's bar count, where 500 bars would need
// 14000 bytes. A text item has its length at 10 + 13: "news" is 4 bytes, so 5 reaches one past the
// end. In the trace package 10 + 9 + 8 is the first block's record count, raised from 2 to 3.
// Cutting to 6 bytes ends inside the header.
INSTANTIATE_TEST_SUITE_P(Packages, TruncatedPackageTest, ::testing::Values(
    TruncatedCase{"LastByteCut", [] { auto v = TwoBarItems(); v.pop_back(); return v; }},
    TruncatedCase{"CountAboveItems", [] { auto v = TwoBarItems(); PatchAt<int16_t>(v, 8, 3); return v; }},
    TruncatedCase{"NegativeCount", [] { auto v = TwoBarItems(); PatchAt<int16_t>(v, 8, -1); return v; }},
    TruncatedCase{"NegativeBars", [] { auto v = TwoBarItems(); PatchAt<int16_t>(v, 10 + 7, -2); return v; }},
    TruncatedCase{"BarsBeyondEnd", [] { auto v = TwoBarItems(); PatchAt<int16_t>(v, 10 + 7, 500); return v; }},
    TruncatedCase{"TextLengthBeyondEnd", [] {
        auto v = PackageBuilder(PACKAGE_KIND_FLAG | PACKAGE_TEXT_FILE << 8 | 1).Text(kRebar, "news").Take();
        PatchAt<int32_t>(v, 10 + 13, 5);
        return v; }},
    TruncatedCase{"NegativeTextLength", [] {
        auto v = PackageBuilder(PACKAGE_KIND_FLAG | PACKAGE_TEXT_FILE << 8 | 1).Text(kRebar, "news").Take();
        PatchAt<int32_t>(v, 10 + 13, -1);
        return v; }},
    TruncatedCase{"TraceRecordsBeyondEnd", [] {
        auto v = PackageBuilder(PACKAGE_KIND_FLAG | PACKAGE_TRACE_BLOCKS << 8).TraceBlocks(kRebar, {{7, 2}}).Take();
        PatchAt<int16_t>(v, 10 + 9 + 8, 3);
        return v; }},
    TruncatedCase{"HeaderOnlyPart", [] { auto v = TwoBarItems(); v.resize(6); return v; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataPackageTest, WithoutKindBitOrOfUnknownKindIgnored) {
    auto before = Files();
    auto v = TwoBarItems();
    // Masking with 0x7FFF clears the flag bit and leaves the rest of the word valid. The second
    // patch rewrites the same word, with the flag back but a type of 9.
    PatchAt<WORD>(v, 2, kMinuteBars & 0x7FFF);
    EXPECT_EQ(Import(v), 1);
    PatchAt<WORD>(v, 2, PACKAGE_KIND_FLAG | 9 << 8 | 80);
    EXPECT_EQ(Import(v), 1);
    EXPECT_EQ(Files(), before);
}

// ---------------------------------------------------------------------------------------------
// Kinds 2 and 3

TEST_F(DataPackageTest, TraceBlocksAreCheckedAndNotStored) {
    ProgressWnd progress;
    auto before = Files();
    auto package = PackageBuilder(PACKAGE_KIND_FLAG | PACKAGE_TRACE_BLOCKS << 8)
                       .TraceBlocks(kRebar, {{7, 2}, {0, 1}})
                       .TraceBlocks(MakeKey('1', "hc2405"), {})
                       .Take();
    EXPECT_EQ(Import(package, progress.m_hWnd), 1);
    EXPECT_EQ(Files(), before);
    ASSERT_FALSE(progress.m_reports.empty());
    EXPECT_EQ(progress.m_reports.front().wParam, (WPARAM)(PACKAGE_TRACE_BLOCKS << 8));
    EXPECT_EQ(progress.m_reports.back().done, (int32_t)package.size());
    progress.DestroyWindow();
}

struct TextCase {
    int code;
    BYTE market;
    const char* file;  // "" when nothing is written
};
class TextFileTest : public DataPackageTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextFileTest, ContentReplacesTheFileOfItsCode) {
    const TextCase& c = GetParam();
    // The older text is longer than the new one, so a write that did not truncate would leave its
    // tail behind.
    if (*c.file) Write(c.file, "an older and longer text");
    auto before = Files();
    Import(PackageBuilder(PACKAGE_KIND_FLAG | PACKAGE_TEXT_FILE << 8 | c.code).Text(MakeKey(c.market, "600000"), "新的\r\n").Take());
    if (*c.file) {
        EXPECT_EQ(Read(c.file), "新的\r\n");
    } else {
        EXPECT_EQ(Files(), before);
    }
}
INSTANTIATE_TEST_SUITE_P(Codes, TextFileTest, ::testing::Values(
    TextCase{1, 0x11, "dat/shnews.txt"},
    TextCase{2, 0x11, "dat/sznews.txt"},
    TextCase{3, 0x11, "data/qsinfo/qsxx2.txt"},
    TextCase{4, 0x11, "data/qsinfo/qsxx.txt"},
    TextCase{5, 0x11, "data/shase/base/600000.txt"},
    TextCase{5, '1', ""},   // company files are for stocks only
    TextCase{6, 0x11, ""}));

// ---------------------------------------------------------------------------------------------
// Progress, the package files, stopping

TEST_F(DataPackageTest, ProgressNamesEachItemAndEndsComplete) {
    ProgressWnd progress;
    auto package = TwoBarItems();
    Import(package, progress.m_hWnd);
    const auto& r = progress.m_reports;
    ASSERT_EQ(r.size(), 6u);  // start, then code and bytes of each item, then the end
    // The first record carries the kind word without its flag bit; the later item records carry 0.
    EXPECT_EQ(r[0].wParam, (WPARAM)(kMinuteBars & 0x7FFF));
    EXPECT_EQ(r[0].text, "");
    EXPECT_EQ(r[0].total, (int32_t)package.size());
    EXPECT_EQ(r[1].wParam, 0u);
    EXPECT_EQ(r[1].text, "rb2405");
    EXPECT_EQ(r[2].done, 9 + 2 * 28);
    EXPECT_EQ(r[3].text, "hc2405");
    // Item bytes add up to 65 after the first item and 102 after the second. The 10 header bytes
    // are not in these figures, and the closing record makes up the difference.
    EXPECT_EQ(r[4].done, 9 + 2 * 28 + 9 + 28);
    EXPECT_EQ(r[5].done, (int32_t)package.size());
    progress.DestroyWindow();
}

class PackageFilesTest : public DataPackageTest {
protected:
    void SetUp() override {
        DataPackageTest::SetUp();
        std::filesystem::create_directories(Native("phtemp"));
    }
    void WritePackage(const std::string& name, const std::vector<BYTE>& v) {
        Write("phtemp/" + name, std::string(v.begin(), v.end()));
    }
    // The pattern uses a backslash, as the program's own paths do, while the files were written
    // with forward slashes.
    void ImportAll(HWND hProgress = nullptr) { ImportDataPackageFiles(m_appDir + "phtemp\\*.tmp", hProgress); }
};

TEST_F(PackageFilesTest, EveryMatchingFileImportedAndDeleted) {
    WritePackage("ph1.tmp", PackageBuilder(kMinuteBars).Bars(kRebar, std::vector<KLineBar> {Bar(1)}).Take());
    WritePackage("ph2.tmp", PackageBuilder(kMinuteBars).Bars(kRebar, std::vector<KLineBar> {Bar(2)}).Take());
    // An empty file holds no package but is still deleted, so it does not come up again at the
    // next run.
    WritePackage("ph3.tmp", {});
    WritePackage("other.dat", TwoBarItems());
    ImportAll();
    EXPECT_EQ(Times("data/QhChn/min/rb2405.nmn"), (std::vector<int32_t> {1, 2}));
    EXPECT_FALSE(Exists("phtemp/ph1.tmp"));
    EXPECT_FALSE(Exists("phtemp/ph2.tmp"));
    EXPECT_FALSE(Exists("phtemp/ph3.tmp"));
    EXPECT_TRUE(Exists("phtemp/other.dat"));
}

TEST_F(PackageFilesTest, ClosingTheProgressWindowStopsAfterTheItemAndKeepsTheFile) {
    ProgressWnd progress;
    // The first record reporting a finished byte posts the close. The first item is then complete
    // on disk and the second has not been started. Keeping the package does no harm, since
    // importing the same bars again replaces them with themselves.
    progress.m_closeAfterBytes = 1;
    WritePackage("ph1.tmp", TwoBarItems());
    ImportAll(progress.m_hWnd);
    EXPECT_FALSE(::IsWindow(progress.m_hWnd));
    EXPECT_EQ(Times("data/QhChn/min/rb2405.nmn"), (std::vector<int32_t> {1, 2}));
    EXPECT_FALSE(Exists("data/QhChn/min/hc2405.nmn"));
    EXPECT_TRUE(Exists("phtemp/ph1.tmp"));  // taken again, whole, next time
}

TEST_F(PackageFilesTest, QuitStopsTheImportAndStaysPendingForTheLoopsOutside) {
    WritePackage("ph1.tmp", TwoBarItems());
    // The quit is pending before the import starts. The import has to notice it without using it
    // up, because outer message loops need it, exit code included.
    PostQuitMessage(3);
    ImportAll();
    int code = 0;
    EXPECT_TRUE(platform::QuitPending(&code));
    EXPECT_EQ(code, 3);
    // Removes the quit so that it cannot stop the message loops of later tests in this process.
    platform::ClearQuit();
    EXPECT_TRUE(Exists("phtemp/ph1.tmp"));
    EXPECT_FALSE(Exists("data/QhChn/min/hc2405.nmn"));
}

// Whole files written on the writer thread: each file holds the last bytes asked once the
// writes are finished, and a write that failed is done by a later finish.
TEST(LaterFileWritesTest, EachFileHoldsItsLastBytesOnceFinished) {
    TempDir laterDir;
    const std::string a = laterDir / "a.dat", b = laterDir / "b.dat";
    TempDir::Write(a, "old");
    for (int i = 0; i < 50; ++i) {
        // This string dies at the end of each pass, possibly before the writer thread runs, so the
        // queued write may not depend on the caller's buffer.
        const std::string bytes = "a" + std::to_string(i);
        WriteWholeFileLater(bytes.data(), bytes.size(), a.c_str());
        // A zero-length write must still create its file, and being queued among those for a.dat
        // it must not disturb them.
        if (i == 25) WriteWholeFileLater("", 0, b.c_str());
    }
    FinishFileWrites();
    EXPECT_EQ(TempDir::Read(a), "a49");
    ASSERT_TRUE(std::filesystem::exists(b));
    EXPECT_EQ(std::filesystem::file_size(b), 0u);
}

TEST(LaterFileWritesTest, FailedWriteIsDoneByALaterFinishUnlessNewerBytesCame) {
    TempDir laterDir;
    const std::string c = laterDir / "later/c.dat", d = laterDir / "later/d.dat";
    WriteWholeFileLater("first", 5, c.c_str());
    WriteWholeFileLater("gone", 4, d.c_str());
    FinishFileWrites();  // the folder is not there: both fail, the writer's try and this one's
    EXPECT_FALSE(std::filesystem::exists(c));
    std::filesystem::create_directories(laterDir.path() / "later");
    // The failed writes stay pending. For d the newer bytes take the place of "gone", while c
    // still waits with "first", and both can succeed now that the folder exists.
    WriteWholeFileLater("newer", 5, d.c_str());
    FinishFileWrites();
    EXPECT_EQ(TempDir::Read(c), "first");
    EXPECT_EQ(TempDir::Read(d), "newer");
    FinishFileWrites();  // nothing is written twice over newer bytes
    EXPECT_EQ(TempDir::Read(d), "newer");
}

}  // namespace
