// The station's company files, information marks and ex-rights files, read back by the client.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "analysis/ExRights.h"
#include "analysis/InfoMarks.h"
#include "market/FrameSettings.h"
#include "market/InfoFiles.h"
#include "platform/core/Clock.h"
#include "shell/FrameDataFiles.h"
#include "tests/market/ProgramFolder.h"
#include "tools/station/InitialData.h"
#include "tools/station/StationCompany.h"

namespace {

// Has the station build its replies and hands the bytes to the client's own parsers, so a layout
// that drifts on one side shows up as a failure. Company files and information marks follow the
// same path: a request stamped with date and time, the station's reply, then the client's apply
// call, first for the whole set and then for what is newer. The ex-rights files travel through the
// disk instead, written, opened and loaded in that order. Item texts are compared with raw byte
// offsets. The fixture supplies a program folder, a fixed clock and station data with a fixed
// seed.
class StationCompanyTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        // Needs m_appDir from the base fixture, so the base SetUp runs first.
        g_ZqzxDir = m_appDir + "Info\\";
        std::filesystem::create_directories(Native("Info"));
    }
    void TearDown() override {
        // Closes what OpenDividendFiles opened before the base fixture tears down the folder they
        // are in.
        CloseDividendFiles();
        ProgramFolder::TearDown();
    }
    // A date and time of 0 stand for a client that has nothing yet. Callers pass data() of the
    // returned temporary, which lives until the end of the full expression and so outlasts the
    // reply call.
    static std::vector<BYTE> Request(WORD type, WORD marker, const InstrumentKey& key, int32_t date, int32_t time) {
        std::vector<BYTE> request(INFO_REQUEST_LENGTH);
        BuildInfoRequest(request.data(), type, marker, key, date, time);
        return request;
    }
    // Must stay declared before m_data, whose initializer reads it: members are initialized in
    // declaration order.
    const time_t m_now = CTime(2025, 6, 16, 10, 0, 0).GetTime();
    CStationInitialData m_data { 1, m_now };
    const InstrumentKey m_bank { 0x11, { '6', '0', '0', '0', '0', '0' } };
};

TEST_F(StationCompanyTest, CompanyFileWholeThenAnEmptyUpdate) {
    auto first = CompanyFileReply(m_data.Stocks(), Request(0x0B10, COMPANY_MARKER, m_bank, 0, 0).data(), INFO_REQUEST_LENGTH, m_now);
    InfoReply reply;
    ASSERT_TRUE(ParseInfoReply(first.data(), (int)first.size(), reply));
    EXPECT_EQ(reply.type, 0x0B11);
    CompanyFile file;
    ASSERT_EQ(ApplyCompanyReply(reply, m_bank, file), COMPANY_WRITTEN);
    ASSERT_EQ(file.items.size(), 5u);
    EXPECT_STREQ(file.items[0].title, "公司概况");
    // The chapters share one text, and textPos and textLength cut this one out of it.
    EXPECT_NE(file.text.substr((size_t)file.items[0].textPos, (size_t)file.items[0].textLength).find("浦发银行"), std::string::npos);

    int32_t date = 0, time = 0;
    // The literal 5 relies on the item count asserted above.
    LatestItemStamp(file.items.data(), 5, date, time);
    auto again = CompanyFileReply(m_data.Stocks(), Request(0x0B10, COMPANY_MARKER, m_bank, date, time).data(), INFO_REQUEST_LENGTH, m_now);
    ASSERT_TRUE(ParseInfoReply(again.data(), (int)again.size(), reply));
    // With nothing newer than the stamp, the reply has type 0x0B10 and no items, where the whole
    // file came as 0x0B11.
    EXPECT_EQ(reply.type, 0x0B10);
    EXPECT_EQ(reply.count, 0);
    // Starts empty and the reply brings no items, so the matching text has to come from what the
    // first apply stored.
    CompanyFile updated;
    ASSERT_EQ(ApplyCompanyReply(reply, m_bank, updated), COMPANY_WRITTEN);
    EXPECT_EQ(updated.text, file.text);

    const InstrumentKey unknown { 0x11, { '6', '9', '9', '9', '9', '9' } };
    EXPECT_TRUE(CompanyFileReply(m_data.Stocks(), Request(0x0B10, COMPANY_MARKER, unknown, 0, 0).data(), INFO_REQUEST_LENGTH, m_now).empty());
}

TEST_F(StationCompanyTest, MarksWholeThenTheNewerOnes) {
    auto whole = InfoMarksReply(m_data.Stocks(), Request(0x0B20, INFO_MARKS_MARKER, m_bank, 0, 0).data(), INFO_REQUEST_LENGTH, m_now);
    InfoMarks marks;
    ASSERT_TRUE(ApplyInfoMarksReply(whole.data(), (int)whole.size(), m_bank, marks));
    ASSERT_EQ(marks.items.size(), 12u);
    // Strictly rising dates: oldest first, and no two marks on the same day.
    for (size_t i = 1; i < marks.items.size(); ++i) EXPECT_LT(marks.items[i - 1].date, marks.items[i].date);
    EXPECT_LE(marks.newestDate, 20250616);

    // A client that knows the first eight asks for the rest.
    InfoMarks older;
    older.items.assign(marks.items.begin(), marks.items.begin() + 8);
    // Refers into older.items, so it is used for the request before the second apply adds items
    // and may move them.
    const InfoItem& known = older.items.back();
    auto newer = InfoMarksReply(m_data.Stocks(), Request(0x0B20, INFO_MARKS_MARKER, m_bank, known.date, known.time).data(),
                                INFO_REQUEST_LENGTH, m_now);
    InfoReply reply;
    ASSERT_TRUE(ParseInfoReply(newer.data(), (int)newer.size(), reply));
    EXPECT_EQ(reply.type, 0x0B20);
    // 12 marks less the 8 known leaves 4; applying them brings the list back to 12.
    EXPECT_EQ(reply.count, 4);
    ASSERT_TRUE(ApplyInfoMarksReply(newer.data(), (int)newer.size(), m_bank, older));
    EXPECT_EQ(older.items.size(), 12u);
    EXPECT_EQ(older.newestDate, marks.newestDate);
}

TEST_F(StationCompanyTest, ExRightsFilesOfTheDemoStock) {
    ASSERT_TRUE(WriteStationExRightsFiles(Native("Info")));
    ASSERT_TRUE(OpenDividendFiles());
    ExRightsData data;
    ASSERT_EQ(LoadExRights(data, m_bank, 100), 3);
    CString title, text;
    FormatExRights(data, 0, title, text);
    EXPECT_EQ(title, CString("除权除息:2023-07-14 "));
    EXPECT_EQ(text, CString("股改:10股送3股 "));
    FormatExRights(data, 2, title, text);
    EXPECT_EQ(text, CString("分红:10股3.2元 "));
    // The record holds ten times the figure shown: 32.0 here, 3.2 in the text.
    EXPECT_FLOAT_EQ(data.records[2].amount, 32.0f);
}

// The viewer asks for one item's text by the position the item gave: a mark by its date, a
// company chapter by its offset in the company text.
TEST_F(StationCompanyTest, ItemTextsByTheirPosition) {
    auto whole = InfoMarksReply(m_data.Stocks(), Request(0x0B20, 29426, m_bank, 0, 0).data(), INFO_REQUEST_LENGTH, m_now);
    InfoMarks marks;
    ASSERT_TRUE(ApplyInfoMarksReply(whole.data(), (int)whole.size(), m_bank, marks));
    const InfoItem& last = marks.items.back();
    struct Case {
        WORD type;
        uint32_t position;
        std::string starts;
    };
    const std::string markTitle(last.title);
    // A mark's text opens with its title. A position that belongs to no mark, 12345, still gets a
    // reply, with a placeholder text.
    const Case cases[] = {
        { 0x0B40, (uint32_t)last.textPos, markTitle },
        { 0x0B50, 0, "【公司概况】" },
        { 0x0B40, 12345, "本条信息内容暂缺" },
    };
    for (const Case& c : cases) {
        std::vector<BYTE> request(INFO_REQUEST_LENGTH);
        BuildInfoRequest(request.data(), c.type, 30454, m_bank, 0, 0);
        // BuildInfoRequest takes no position, so it is written in afterwards at bytes 19 to 22.
        // Offset 19 is unaligned for a 32-bit value, hence memcpy.
        std::memcpy(request.data() + 19, &c.position, 4);
        const std::vector<BYTE> reply = ItemTextReply(m_data.Stocks(), request.data(), (int)request.size(), m_now);
        // The header is 21 bytes: 8 echoed from the request, the marker at 8, the 7-byte key at 10
        // and the text length at 17. Stopping here keeps the reads below inside the reply.
        ASSERT_GE(reply.size(), 21u) << c.type;
        EXPECT_EQ(std::memcmp(reply.data(), request.data(), 8), 0);
        uint16_t marker = 0;
        uint32_t length = 0;
        std::memcpy(&marker, reply.data() + 8, 2);
        std::memcpy(&length, reply.data() + 17, 4);
        EXPECT_EQ(marker, 30454);
        EXPECT_EQ(std::memcmp(reply.data() + 10, &m_bank, 7), 0);
        // Has to hold before the next line builds a string of this length from the buffer.
        ASSERT_EQ(length, reply.size() - 21);
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(std::string((const char*)reply.data() + 21, length).rfind(c.starts, 0), 0u) << c.type << " " << c.position;
    }
    // Another marker or an unknown stock: no answer.
    std::vector<BYTE> request(INFO_REQUEST_LENGTH);
    BuildInfoRequest(request.data(), 0x0B40, 29426, m_bank, 0, 0);
    EXPECT_TRUE(ItemTextReply(m_data.Stocks(), request.data(), (int)request.size(), m_now).empty());
    BuildInfoRequest(request.data(), 0x0B40, 30454, InstrumentKey { 0x11, { '9', '9', '9', '9', '9', '9' } }, 0, 0);
    EXPECT_TRUE(ItemTextReply(m_data.Stocks(), request.data(), (int)request.size(), m_now).empty());
}

}  // namespace
