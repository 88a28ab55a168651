/*
 * Feeds built reply bytes to the info marks code and checks both the list in memory and the .HID
 * file stored for the instrument. Type 0x0B21 carries a complete list, while 0x0B20 carries
 * additions to marks already held. An accepted reply updates list and file together, so
 * LoadInfoMarks must read back the same dates; a refused one must leave both alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/InfoMarks.h"
#include "market/FrameSettings.h"
#include "shell/MainFrame.h"
#include "tests/market/InfoReplyBuilder.h"
#include "tests/market/PackageBuilder.h"
#include "tests/market/ProgramFolder.h"

namespace {

const InstrumentKey kBank = MakeKey(0x11, "600000");

class InfoMarksTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        // Points the store into the test's own folder, where Hid() looks for the file; it must be
        // set before a reply is applied.
        g_ZqzxDir = m_appDir + "Info\\";
    }
    static std::vector<BYTE> Reply(WORD type, const std::vector<InfoItem>& items, const InstrumentKey& key = kBank) {
        return InfoReplyBytes(type, 0, INFO_MARKS_MARKER, key, items, 0, "");
    }
    // The expected instrument is fixed to kBank, so a reply built with another key must be
    // refused.
    bool Apply(const std::vector<BYTE>& bytes, InfoMarks& marks) {
        return ApplyInfoMarksReply(bytes.data(), (int)bytes.size(), kBank, marks);
    }
    std::string Hid() { return Read("Info/shase/info1/600000.HID"); }
    static std::vector<int32_t> Dates(const InfoMarks& marks) {
        std::vector<int32_t> dates;
        for (const InfoItem& item : marks.items) dates.push_back(item.date);
        return dates;
    }
};

TEST_F(InfoMarksTest, CompleteListIsStoredAndLoadedAgain) {
    InfoMarks marks;
    ASSERT_TRUE(Apply(Reply(0x0B21, { MakeInfoItem(20240301, 160000, "年度报告"), MakeInfoItem(20240305, 163000, "董事会决议公告") }), marks));
    EXPECT_EQ(marks.newestDate, 20240305);
    EXPECT_EQ(marks.newestTime, 163000);
    // Two items take 160 bytes, 80 each, after the first 49 bytes.
    EXPECT_EQ(Hid().size(), 49u + 160u);

    InfoMarks loaded;
    LoadInfoMarks(kBank, loaded);
    EXPECT_EQ(Dates(loaded), (std::vector<int32_t>{ 20240301, 20240305 }));
    EXPECT_EQ(loaded.newestDate, 20240305);
    // The result is an index into items, here the second one, or -1 when no item has that date.
    EXPECT_EQ(FindInfoMark(loaded, 20240305), 1);
    EXPECT_EQ(FindInfoMark(loaded, 20240304), -1);
    CString title, text;
    FormatInfoMark(loaded.items[1], title, text);
    EXPECT_EQ(title, CString("2024-03-05 "));
    EXPECT_EQ(text, CString("董事会决议公告"));
}

TEST_F(InfoMarksTest, AdditionsReplaceTheMarksFromTheirFirstItemOn) {
    InfoMarks marks;
    ASSERT_TRUE(Apply(Reply(0x0B21, { MakeInfoItem(20240301, 160000, "a"), MakeInfoItem(20240305, 160000, "b") }), marks));
    // The first addition matches the held mark of 20240305, so that mark and those after it give
    // way: a stays, b becomes b2, and c follows.
    ASSERT_TRUE(Apply(Reply(0x0B20, { MakeInfoItem(20240305, 160000, "b2"), MakeInfoItem(20240308, 90000, "c") }), marks));
    EXPECT_EQ(Dates(marks), (std::vector<int32_t>{ 20240301, 20240305, 20240308 }));
    EXPECT_STREQ(marks.items[1].title, "b2");
    InfoMarks loaded;
    LoadInfoMarks(kBank, loaded);
    EXPECT_EQ(Dates(loaded), Dates(marks));
    EXPECT_EQ(loaded.newestDate, 20240308);

    InfoMarks none;  // additions without held marks are not a list
    EXPECT_FALSE(Apply(Reply(0x0B20, { MakeInfoItem(20240310, 0, "d") }), none));
    EXPECT_TRUE(none.items.empty());
}

TEST_F(InfoMarksTest, RepliesForOthersOrCutShortChangeNothing) {
    InfoMarks marks;
    ASSERT_TRUE(Apply(Reply(0x0B21, { MakeInfoItem(20240301, 160000, "a") }), marks));
    const std::string hid = Hid();
    EXPECT_FALSE(Apply(Reply(0x0B21, { MakeInfoItem(20240401, 0, "x") }, MakeKey(0x11, "600036")), marks));
    std::vector<BYTE> otherMarker = Reply(0x0B21, { MakeInfoItem(20240401, 0, "x") });
    // Overwrites the 16-bit marker at byte 8; key and items still fit, so the marker alone causes
    // the refusal.
    PatchAt<uint16_t>(otherMarker, 8, 29169);
    EXPECT_FALSE(Apply(otherMarker, marks));
    std::vector<BYTE> whole = Reply(0x0B21, { MakeInfoItem(20240401, 0, "x"), MakeInfoItem(20240402, 0, "y") });
    // Tries each length from 0 to one byte short of the whole reply, so a cut between two items is
    // refused as well as one inside an item.
    for (size_t length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(ApplyInfoMarksReply(whole.data(), (int)length, kBank, marks)) << length;
    EXPECT_EQ(Dates(marks), (std::vector<int32_t>{ 20240301 }));
    EXPECT_EQ(Hid(), hid);
}

TEST_F(InfoMarksTest, ShortOrMissingFilesHoldNoMarks) {
    InfoMarks marks;
    // A stale date shows that loading resets the marks even when there is no file.
    marks.newestDate = 1;
    LoadInfoMarks(kBank, marks);
    EXPECT_TRUE(marks.items.empty());
    EXPECT_EQ(marks.newestDate, 0);
    std::filesystem::create_directories(Native("Info/shase/info1"));
    // One byte short of 49 plus a single 80-byte item, so no whole item can be read.
    Write("Info/shase/info1/600000.HID", std::string(49 + 79, 'x'));  // 128 bytes
    LoadInfoMarks(kBank, marks);
    EXPECT_TRUE(marks.items.empty());
}

}  // namespace
