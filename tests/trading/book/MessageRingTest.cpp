// The trade message ring: wrapping, its file "TradeMsg.Log" and what the message line is offered.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "tests/platform/TempDir.h"
#include "trading/book/TradeBook.h"

namespace {

// Exercises the ring of trade messages in memory and on disk, with the clock fixed so that the
// time stamped on a text and the age of an entry are known numbers. Tests fill the ring through
// AddMessage or from a file made by WriteRecords, then check the slots, the index of the newest
// entry, or the bytes read back by ReadRecords. A reset ring has 100 slots and a newest index of
// -1, while a loaded one has as many entries as the file and grows to 100 before it wraps. Saving
// turns the ring into a file that runs from oldest to newest, which is the order loading relies
// on.
constexpr time_t kNow = 1760000000;  // a fixed clock: 2025-10-09 16:53:20 China time

class MessageRingTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetFakeClock(kNow, 1000); }
    void TearDown() override { platform::UseRealClock(); }
    std::string Path() { return m_dir / "TradeMsg.Log"; }
    static std::string Text(const TradeMessage& m) { return m.text.c_str(); }
    // A file of n records "m0".."m<n-1>", oldest first.
    void WriteRecords(int n, int extraBytes = 0) {
        std::string bytes;
        for (int i = 0; i < n; ++i) {
            // Zeroed first, so the bytes after the short text are zero in the file as well.
            TradeMsgLogRecord r {};
            r.kind = (BYTE)i;
            r.beep = 1;
            // Times rise by one second per record: record 5 is stamped kNow - 95, and the newest
            // of two is kNow - 99.
            r.time = (int32_t)(kNow - 100 + i);
            std::snprintf(r.text, sizeof r.text, "m%d", i);
            bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        // Fewer extra bytes than one record imitate a write that broke off.
        bytes.append((size_t)extraBytes, 'x');
        TempDir::Write(Path(), bytes);
    }
    std::vector<TradeMsgLogRecord> ReadRecords() {
        const std::string bytes = TempDir::Read(Path());
        // The division rounds down, so a partial record at the end is not counted.
        std::vector<TradeMsgLogRecord> out(bytes.size() / sizeof(TradeMsgLogRecord));
        // The bytes are copied rather than cast, as a string's buffer need not be aligned for the
        // record. An empty file skips the copy.
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TradeMsgLogRecord));
        return out;
    }

    TempDir m_dir;
    CTradeBook m_book;
};

TEST_F(MessageRingTest, TheHundredAndFirstMessageOverwritesTheOldest) {
    m_book.ResetMessageRing();
    ASSERT_EQ(m_book.m_arMessages.GetSize(), 100);
    EXPECT_EQ(m_book.m_nLastMessage, -1);
    // n0 to n99 fill slots 0 to 99, and n100 wraps to slot 0, so slot 1 is then the oldest.
    for (int i = 0; i < 101; ++i) m_book.AddMessage(("n" + std::to_string(i)).c_str(), 0, 0);
    EXPECT_EQ(m_book.m_arMessages.GetSize(), 100);
    EXPECT_EQ(m_book.m_nLastMessage, 0);
    EXPECT_EQ(Text(m_book.m_arMessages[0]), " 16:53:20 n100");
    EXPECT_EQ(Text(m_book.m_arMessages[1]), " 16:53:20 n1");
    // From slot 0, 99 more messages reach slot 99, the last one before the wrap.
    for (int i = 0; i < 99; ++i) m_book.AddMessage("again", 0, 0);
    EXPECT_EQ(m_book.m_nLastMessage, 99);
    m_book.AddMessage("wraps", 0, 0);
    EXPECT_EQ(m_book.m_nLastMessage, 0);
}

TEST_F(MessageRingTest, ALoadedRingGrowsToAHundredThenWrapsFromTheStart) {
    WriteRecords(37, 100);  // a torn last record is left out
    ASSERT_EQ(m_book.LoadMessageLog(Path().c_str()), 37);
    // The loaded ring has 37 entries and not 100, so the next message is appended at index 37
    // instead of overwriting one.
    EXPECT_EQ(m_book.m_arMessages.GetSize(), 37);
    EXPECT_EQ(m_book.m_nLastMessage, 36);
    // Loaded text comes back as stored; the time prefix is put on by AddMessage.
    EXPECT_EQ(Text(m_book.m_arMessages[36]), "m36");
    EXPECT_EQ(m_book.m_arMessages[5].kind, 5);
    EXPECT_EQ(m_book.m_arMessages[5].time, kNow - 95);
    // 37 + 63 = 100 fills the ring exactly, and m0 must still be there until one more message
    // arrives.
    for (int i = 0; i < 63; ++i) m_book.AddMessage("appended", 0, 0);
    EXPECT_EQ(m_book.m_arMessages.GetSize(), 100);
    EXPECT_EQ(m_book.m_nLastMessage, 99);
    EXPECT_EQ(Text(m_book.m_arMessages[0]), "m0");
    m_book.AddMessage("first overwrite", 0, 0);
    EXPECT_EQ(m_book.m_nLastMessage, 0);
    EXPECT_EQ(Text(m_book.m_arMessages[0]), " 16:53:20 first overwrite");
}

TEST_F(MessageRingTest, AMissingOrEmptyFileLeavesTheEmptyRing) {
    // The reset gives a known state of 100 slots and index -1, which both failed loads must leave
    // as it is.
    m_book.ResetMessageRing();
    EXPECT_EQ(m_book.LoadMessageLog(Path().c_str()), 0);
    // 205 bytes are less than one record, so the file counts as empty.
    TempDir::Write(Path(), std::string(205, 'x'));
    EXPECT_EQ(m_book.LoadMessageLog(Path().c_str()), 0);
    EXPECT_EQ(m_book.m_arMessages.GetSize(), 100);
    EXPECT_EQ(m_book.m_nLastMessage, -1);
}

TEST_F(MessageRingTest, AFullRingIsSavedFromTheEntryAfterTheNewest) {
    m_book.ResetMessageRing();
    // The 142 messages end at slot 141 % 100 = 41. Kind and beep vary with the number, so a
    // mixed-up entry shows: 141 is odd and divisible by 3, hence kind 128 and beep 1.
    for (int i = 0; i < 142; ++i) m_book.AddMessage(("n" + std::to_string(i)).c_str(), i % 2 ? 128 : 1, (BYTE)(i % 3 == 0));
    ASSERT_EQ(m_book.m_nLastMessage, 41);
    ASSERT_TRUE(m_book.WriteMessageLog(Path().c_str()));
    const auto records = ReadRecords();
    ASSERT_EQ(records.size(), 100u);
    EXPECT_STREQ(records[0].text, " 16:53:20 n42");  // entry 42, the oldest
    EXPECT_STREQ(records[99].text, " 16:53:20 n141");
    EXPECT_EQ(records[99].kind, 128);
    EXPECT_EQ(records[99].beep, 1);
    EXPECT_EQ(records[99].time, kNow);

    // The file starts with the oldest entry, so after loading the slots match the records one to
    // one and the newest sits at 99, although it was at 41 when saved.
    CTradeBook reloaded;
    ASSERT_EQ(reloaded.LoadMessageLog(Path().c_str()), 100);
    EXPECT_EQ(reloaded.m_nLastMessage, 99);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(Text(reloaded.m_arMessages[i]), records[(size_t)i].text);
        EXPECT_EQ(reloaded.m_arMessages[i].kind, records[(size_t)i].kind);
    }
}

TEST_F(MessageRingTest, APartRingIsSavedInOrderAndAnEmptyOneDeletesTheFile) {
    WriteRecords(3);
    CTradeBook book;
    book.LoadMessageLog(Path().c_str());
    // The ring now has four entries and has not wrapped, so the save starts at slot 0 and not
    // after the newest.
    book.AddMessage("four", 0, 0);
    ASSERT_TRUE(book.WriteMessageLog(Path().c_str()));
    const auto records = ReadRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_STREQ(records[0].text, "m0");
    // The text is 14 bytes long and its end is at byte 14, so the zero check that follows starts
    // at 15.
    EXPECT_STREQ(records[3].text, " 16:53:20 four");
    // The rest of a record's text field is zero.
    EXPECT_EQ(std::string(records[3].text + 15, sizeof records[3].text - 15), std::string(sizeof records[3].text - 15, '\0'));

    // A book without messages reports success and removes the file of four records, so old
    // messages do not return at the next load.
    CTradeBook empty;
    ASSERT_TRUE(empty.WriteMessageLog(Path().c_str()));
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(MessageRingTest, ALongTextIsStoredCutOnACharacterNotEmpty) {
    TradeMessage m;
    m.text = "x";
    for (int i = 0; i < 120; ++i) m.text += "交";  // 1 + 240 bytes
    // The text is longer than the 200-byte field. It is shortened to at most 199 bytes plus the
    // ending zero, rather than dropped for not fitting.
    const TradeMsgLogRecord r = MakeTradeMsgLogRecord(m);
    EXPECT_EQ(std::strlen(r.text), 199u);  // 'x' and 99 whole characters
    EXPECT_EQ(std::string(r.text, 3), std::string(m.text.c_str(), 3));
    EXPECT_EQ(r.text[199], 0);
}

TEST_F(MessageRingTest, AnUnwritableFileIsLogged) {
    g_LogPath = (m_dir / "log.txt").c_str();
    // The ring needs an entry here, since saving an empty one would delete the file instead of
    // writing it.
    m_book.AddMessage("kept", 0, 0);
    // The folder "missing" does not exist, so the file cannot be opened. The failure must come
    // back as false and leave the file name in the log.
    EXPECT_FALSE(m_book.WriteMessageLog((m_dir / "missing/TradeMsg.Log").c_str()));
    EXPECT_NE(TempDir::Read(m_dir / "log.txt").find("TradeMsg.Log"), std::string::npos);
}

TEST_F(MessageRingTest, OnlyTheNewestMessageWithinFiveSecondsIsOffered) {
    m_book.ResetMessageRing();
    TradeMessage shown;
    EXPECT_FALSE(m_book.TakeMessageToShow(shown, kNow));  // nothing new
    m_book.AddMessage("first", 1, 0);
    m_book.AddMessage("second", 128, 1);
    // Five seconds is still fresh. "first" is passed over for good: once "second" has been taken,
    // the next call has nothing to offer.
    ASSERT_TRUE(m_book.TakeMessageToShow(shown, kNow + 5));
    EXPECT_EQ(Text(shown), " 16:53:20 second");
    EXPECT_EQ(shown.kind, 128);
    EXPECT_FALSE(m_book.TakeMessageToShow(shown, kNow + 5));  // already on the line
    m_book.AddMessage("old", 0, 0);
    EXPECT_FALSE(m_book.TakeMessageToShow(shown, kNow + 6));  // six seconds old
}

TEST_F(MessageRingTest, TheNewestLoadedEntryIsShownOnlyWhenFresh) {
    WriteRecords(2);  // the newest is 99 seconds old
    m_book.LoadMessageLog(Path().c_str());
    TradeMessage shown;
    EXPECT_FALSE(m_book.TakeMessageToShow(shown, kNow));
    // A separate book keeps the refusal above from influencing this result.
    CTradeBook fresh;
    fresh.LoadMessageLog(Path().c_str());
    // m1 is stamped kNow - 99, so at kNow - 95 it is four seconds old and still within the limit.
    ASSERT_TRUE(fresh.TakeMessageToShow(shown, kNow - 95));
    EXPECT_EQ(Text(shown), "m1");
}

TEST_F(MessageRingTest, TheSummaryHoldsTheLastSixteenHoursNewestFirst) {
    WriteRecords(3);
    m_book.LoadMessageLog(Path().c_str());
    // Sixteen hours are 57600 seconds, so m0 is one second past the limit and missing from the
    // summary.
    m_book.m_arMessages[0].time = (int32_t)(kNow - 57601);  // too old
    m_book.AddMessage("latest", 0, 0);
    const CString summary = m_book.MessageSummary(kNow);
    EXPECT_STREQ(summary.c_str(), " 16:53:20 latest\r\nm2\r\nm1\r\n");
}

}  // namespace
