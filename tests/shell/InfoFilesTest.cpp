/*
 * Feeds hand-built reply bytes through the parser and the company file writer, then checks what
 * lands on disk: a .F10 file with a header and chapter table, and a .TXT file with the joined
 * chapter texts. The first fixture calls ParseInfoReply and ApplyCompanyReply directly in a
 * temporary program folder; a complete reply has to be stored before an update can be applied to
 * it. The frame tests go one level up, where a reply is stored only while a request with the same
 * requester and key is open, and storing it closes that request. Refused replies are checked by
 * comparing file contents or existence before and after.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/TechAnalisysPageView.h"
#include "market/FrameSettings.h"
#include "market/InfoFiles.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "shell/MainFrame.h"
#include "tests/market/InfoReplyBuilder.h"
#include "tests/market/ProgramFolder.h"
#include "tests/shell/RunningFrame.h"

namespace {

const InstrumentKey kBank = MakeKey(0x11, "600000");

class CompanyFileTest : public ProgramFolder {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the info directory is built from m_appDir.
        ProgramFolder::SetUp();
        g_ZqzxDir = m_appDir + "Info\\";
        // A non-zero id that the written .F10 header must carry; the first test reads it back.
        g_ServerId = 12;
    }
    void TearDown() override {
        // The id is a global, so it is reset to keep it out of later tests in the same process.
        g_ServerId = 0;
        ProgramFolder::TearDown();
    }
    // A parse failure and a refusal by ApplyCompanyReply can both come back as COMPANY_REFUSED, so
    // a test sees that a reply was refused but not at which stage.
    CompanyReplyResult Apply(const std::vector<BYTE>& bytes, CompanyFile& file, const InstrumentKey& key = kBank) {
        InfoReply reply;
        if (!ParseInfoReply(bytes.data(), (int)bytes.size(), reply)) return COMPANY_REFUSED;
        return ApplyCompanyReply(reply, key, file);
    }
    // Three chapters whose texts are "AAAA", "BB" and "CCCCCC".
    std::vector<BYTE> Complete() {
        // The last two arguments are text length and position: 4 at 0, 2 at 4 and 6 at 6, which
        // adds up to the 12 bytes of text declared below. Only the third chapter has the later
        // time.
        std::vector<InfoItem> items = { MakeInfoItem(20250430, 90000, "公司概况", 4, 0), MakeInfoItem(20250430, 90000, "股本结构", 2, 4),
                                        MakeInfoItem(20250430, 93000, "公司公告", 6, 6) };
        // 0x0B11 replaces the whole table and text, while the 0x0B10 replies in the tests below
        // name single slots to change.
        return InfoReplyBytes(0x0B11, 5, COMPANY_MARKER, kBank, items, 12, "AAAABBCCCCCC");
    }
    std::string F10() { return Read("Info/shase/Base/600000.F10"); }
    std::string Txt() { return Read("Info/shase/Base/600000.TXT"); }
};

TEST_F(CompanyFileTest, CompleteReplyWritesBothFilesUnderTheKey) {
    CompanyFile file;
    ASSERT_EQ(Apply(Complete(), file), COMPANY_WRITTEN);
    EXPECT_EQ(Txt(), "AAAABBCCCCCC");
    std::string f10 = F10();
    // A 49-byte header and three chapter records of 80 bytes, 289 bytes in all.
    ASSERT_EQ(f10.size(), 49u + 3 * 80u);
    InfoFileHeader header;
    std::memcpy(&header, f10.data(), sizeof header);
    EXPECT_EQ(header.serverId, 12);
    EXPECT_EQ(std::string((const char*)header.bytes), "head");
    EXPECT_EQ(header.word, 7);
    EXPECT_EQ(header.byte, 9);

    CompanyFile back;
    // Read into a fresh object, so the result can only come from the files and not from what Apply
    // left in memory.
    ASSERT_TRUE(ReadCompanyFile(kBank, back));
    ASSERT_EQ(back.items.size(), 3u);
    EXPECT_STREQ(back.items[2].title, "公司公告");
    EXPECT_EQ(back.text, "AAAABBCCCCCC");
    int32_t date = 0, time = 0;
    // All three dates are equal, so the time decides: 93000 wins over 90000.
    LatestItemStamp(back.items.data(), 3, date, time);
    EXPECT_EQ(date, 20250430);
    EXPECT_EQ(time, 93000);
}

TEST_F(CompanyFileTest, UpdateReplacesASlotMovesLaterTextsAndExtends) {
    CompanyFile file;
    ASSERT_EQ(Apply(Complete(), file), COMPANY_WRITTEN);
    // Slot 1 gets a longer text, slot 4 (beyond the three held) a new chapter.
    std::vector<InfoItem> items = { MakeInfoItem(20250501, 80000, "股本结构", 5), MakeInfoItem(20250501, 80000, "分红扩股", 3) };
    // The texts follow each other in the order of the slots: the first 5 bytes go to slot 1, the
    // next 3 to slot 4.
    auto update = InfoReplyBytes(0x0B10, 5, COMPANY_MARKER, kBank, items, 0, SlotsAndTexts({ 1, 4 }, "bbbbbDDD"));
    ASSERT_EQ(Apply(update, file), COMPANY_WRITTEN);
    EXPECT_EQ(Txt(), "AAAAbbbbbCCCCCCDDD");
    ASSERT_EQ(file.items.size(), 5u);
    struct Expected { int32_t date, length, pos; };
    // Slot 2 keeps its date and length but moves from 6 to 4 + 5 = 9. Slot 3 was never sent and is
    // filled with zeros, and slot 4 starts at 9 + 6 = 15.
    const Expected expected[] = { { 20250430, 4, 0 }, { 20250501, 5, 4 }, { 20250430, 6, 9 }, { 0, 0, 0 }, { 20250501, 3, 15 } };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(file.items[i].date, expected[i].date) << i;
        EXPECT_EQ(file.items[i].textLength, expected[i].length) << i;
        EXPECT_EQ(file.items[i].textPos, expected[i].pos) << i;
    }
    CompanyFile back;
    ASSERT_TRUE(ReadCompanyFile(kBank, back));
    EXPECT_EQ(back.items.size(), 5u);
}

TEST_F(CompanyFileTest, UpdateNamingSlot51WritesNothing) {
    CompanyFile file;
    ASSERT_EQ(Apply(Complete(), file), COMPANY_WRITTEN);
    const std::string f10 = F10(), txt = Txt();
    std::vector<InfoItem> items = { MakeInfoItem(20250501, 80000, "x", 1), MakeInfoItem(20250501, 80000, "y", 1) };
    // Slot 0 is valid and comes first, so unchanged files show that all slots are checked before
    // anything is written.
    auto update = InfoReplyBytes(0x0B10, 5, COMPANY_MARKER, kBank, items, 0, SlotsAndTexts({ 0, 51 }, "xy"));
    EXPECT_EQ(Apply(update, file), COMPANY_BAD_SLOT);
    EXPECT_EQ(F10(), f10);
    EXPECT_EQ(Txt(), txt);
}

TEST_F(CompanyFileTest, UpdateWithoutALocalFileWritesNothing) {
    std::vector<InfoItem> items = { MakeInfoItem(20250501, 80000, "x", 1) };
    CompanyFile file;
    EXPECT_EQ(Apply(InfoReplyBytes(0x0B10, 5, COMPANY_MARKER, kBank, items, 0, SlotsAndTexts({ 0 }, "x")), file), COMPANY_NO_LOCAL);
    EXPECT_FALSE(std::filesystem::exists(Native("Info/shase/Base/600000.F10")));
}

TEST_F(CompanyFileTest, EveryTruncationOfAReplyChangesNothing) {
    CompanyFile file;
    ASSERT_EQ(Apply(Complete(), file), COMPANY_WRITTEN);
    const std::string f10 = F10(), txt = Txt();
    std::vector<InfoItem> items = { MakeInfoItem(20250501, 80000, "股本结构", 5) };
    // Either reply would change the stored files if it were accepted, so equal contents afterwards
    // really mean that nothing was written.
    const std::vector<std::vector<BYTE>> replies = {
        InfoReplyBytes(0x0B11, 5, COMPANY_MARKER, kBank, { MakeInfoItem(20250601, 0, "new", 3, 0) }, 3, "NEW"),
        InfoReplyBytes(0x0B10, 5, COMPANY_MARKER, kBank, items, 0, SlotsAndTexts({ 1 }, "bbbbb")) };
    for (const std::vector<BYTE>& whole : replies) {
        // Starts at 0, where the parser gets a length of zero and possibly a null pointer, and
        // stops one byte short of the whole reply.
        for (size_t length = 0; length < whole.size(); ++length) {
            std::vector<BYTE> cut(whole.begin(), whole.begin() + (long)length);
            CompanyFile result;
            EXPECT_EQ(Apply(cut, result), COMPANY_REFUSED) << length;
        }
    }
    EXPECT_EQ(F10(), f10);
    EXPECT_EQ(Txt(), txt);
    // Counts that no reply could hold.
    std::vector<BYTE> huge = replies[0];
    // Multiplied by a record size, this count passes the 32-bit range, so a size check must not
    // wrap around and accept it.
    PatchAt<int32_t>(huge, 17, 0x7FFFFFFF);
    EXPECT_EQ(Apply(huge, file), COMPANY_REFUSED);
    PatchAt<int32_t>(huge, 17, -1);
    EXPECT_EQ(Apply(huge, file), COMPANY_REFUSED);
    std::vector<BYTE> longText = replies[0];
    // Declares 4 bytes of text where the reply carries only the 3 of "NEW".
    PatchAt<int32_t>(longText, 21, 4);
    EXPECT_EQ(Apply(longText, file), COMPANY_REFUSED);
    std::vector<BYTE> negativeText = replies[1];
    // Turns the item's text length from 5 into -3.
    PatchAt<int32_t>(negativeText, 72 + 72, -3);
    EXPECT_EQ(Apply(negativeText, file), COMPANY_REFUSED);
    EXPECT_EQ(F10(), f10);
}

struct KeyCase {
    BYTE market;
    const char* code;
    bool names;
};
class InfoFileCodeTest : public ::testing::TestWithParam<KeyCase> {};
TEST_P(InfoFileCodeTest, OnlySixPlainCharactersOfAStockNameAFile) {
    // Zeroed first, so the five-character code leaves a zero as its sixth character, which must be
    // refused.
    InstrumentKey key {};
    key.market = GetParam().market;
    std::memcpy(key.code, GetParam().code, std::min<size_t>(6, strlen(GetParam().code)));
    EXPECT_EQ(IsInfoFileCode(key), GetParam().names);
    // An empty path is how a caller learns that the key names no file; it must agree with
    // IsInfoFileCode.
    EXPECT_EQ(InfoFilePath(key, "info1\\", ".HID").IsEmpty(), !GetParam().names);
}
// The market counts as well as the code: '1' is 0x31, and under it even "600000" names no file.
// The split literal keeps the hex escape from taking in the digits after it.
INSTANTIATE_TEST_SUITE_P(Keys, InfoFileCodeTest, ::testing::Values(
    KeyCase { 0x11, "600000", true }, KeyCase { 0x21, "000001", true }, KeyCase { 0x11, "60000", false },
    KeyCase { 0x11, "..\\..\\", false }, KeyCase { 0x11, "../../", false }, KeyCase { 0x11, "6000 0", false },
    KeyCase { 0x11, "6\xC6\xBD" "001", false }, KeyCase { '1', "rb2405", false }, KeyCase { 0x31, "600000", false }));

TEST_F(CompanyFileTest, ReplyForAnotherKeyIsRefused) {
    CompanyFile file;
    std::vector<BYTE> reply = Complete();
    EXPECT_EQ(Apply(reply, file, MakeKey(0x11, "600036")), COMPANY_REFUSED);
    InstrumentKey hostile {};
    hostile.market = 0x11;
    std::memcpy(hostile.code, "..\\..\\", 6);
    // The key sits at offset 10 of the reply. Reply and expected key now agree, so the refusal has
    // to come from the code's characters and not from a mismatch.
    std::memcpy(reply.data() + 10, &hostile, sizeof hostile);
    EXPECT_EQ(Apply(reply, file, hostile), COMPANY_REFUSED);
    // Not even the directory may be created for a refused reply.
    EXPECT_FALSE(std::filesystem::exists(Native("Info")));
}

// ---------------------------------------------------------------------------------------------
// The frame: F10 asks, the reply of that request is stored under its key

class CompanyFrameTest : public RunningFrameTest {};

TEST_F(CompanyFrameTest, F10OnAStockChartPageAsksForItsCompanyFile) {
    CTechAnalisysPageView page;
    page.m_Code = CodeItem { MakeKey('1', "rb2405"), -1, 0 };
    EXPECT_EQ(page.HandleKey(VK_F10, 1, 0), 0);  // futures have none
    EXPECT_TRUE(m_pFrame->m_CompanyRequests.empty());
    page.m_Code = CodeItem { kBank, -1, 0 };
    // 1 means the page took the key; the futures contract above gave 0 and left no request behind.
    EXPECT_EQ(page.HandleKey(VK_F10, 1, 0), 1);
    EXPECT_EQ(m_pFrame->m_CompanyRequests.size(), 1u);
}

TEST_F(CompanyFrameTest, ReplyStoredOnlyUnderTheKeyOfAnOpenRequest) {
    CBasePageView* pView = Active();
    ASSERT_NE(pView, nullptr);
    // The replies below must carry this id to match the request opened for the view.
    const DWORD requester = pView->m_nRequesterId;
    EXPECT_EQ(m_pFrame->ShowCompanyInfo(MakeKey('1', "rb2405"), pView), 0);  // futures have none
    ASSERT_EQ(m_pFrame->ShowCompanyInfo(kBank, pView), 1);
    ASSERT_EQ(m_pFrame->m_CompanyRequests.size(), 1u);

    const CString f10 = g_ZqzxDir + "shase\\Base\\600000.F10";
    std::vector<InfoItem> items = { MakeInfoItem(20250430, 90000, "公司概况", 3, 0) };
    // A reply naming another stock, or another requester, answers no request.
    auto other = InfoReplyBytes(0x0B11, requester, COMPANY_MARKER, MakeKey(0x11, "600036"), items, 3, "abc");
    m_pFrame->OnCompanyInfoReply(other.data(), (int)other.size());
    auto stranger = InfoReplyBytes(0x0B11, requester + 1000, COMPANY_MARKER, kBank, items, 3, "abc");
    m_pFrame->OnCompanyInfoReply(stranger.data(), (int)stranger.size());
    EXPECT_FALSE(PathFileExists(g_ZqzxDir + "shase\\Base\\600036.F10"));
    EXPECT_FALSE(PathFileExists(f10));
    EXPECT_EQ(m_pFrame->m_CompanyRequests.size(), 1u);

    auto reply = InfoReplyBytes(0x0B11, requester, COMPANY_MARKER, kBank, items, 3, "abc");
    // A damaged reply must not use up the request, or the whole one that follows would find
    // nothing to answer.
    m_pFrame->OnCompanyInfoReply(reply.data(), (int)reply.size() - 1);  // truncated: nothing, still open
    EXPECT_FALSE(PathFileExists(f10));
    EXPECT_EQ(m_pFrame->m_CompanyRequests.size(), 1u);
    m_pFrame->OnCompanyInfoReply(reply.data(), (int)reply.size());
    EXPECT_TRUE(PathFileExists(f10));
    std::string text;
    EXPECT_TRUE(ReadFileBytes(g_ZqzxDir + "shase\\Base\\600000.TXT", text));
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(m_pFrame->m_CompanyRequests.empty());
    // The same reply again answers nothing: its request is done.
    DeleteFile(f10);
    // With the file deleted beforehand, a second store would show as the file coming back.
    m_pFrame->OnCompanyInfoReply(reply.data(), (int)reply.size());
    EXPECT_FALSE(PathFileExists(f10));
}

}  // namespace
