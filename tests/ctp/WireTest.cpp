// The frames between our CTP library and the simulated front, read from untrusted bytes, and
// the front addresses a program registers.
#include <gtest/gtest.h>

#include <cstring>

#include "ctp/CtpWire.h"
#include "ctp/FrontAddress.h"

namespace {

using namespace ctpwire;

// Builds the well-formed request that the refusal tests below damage one field at a time: request
// id 7, no response info, and an order record that is zero but for its instrument. Each call gives
// a fresh vector, so the damage of one case can't reach the next.
std::vector<uint8_t> OrderFrame() {
    CThostFtdcInputOrderField order {};
    SetText(order.InstrumentID, "rb2610");
    return EncodeFrame(RequestKind(api::ReqOrderInsert), 7, 0, kDialog, 0, nullptr, &order, sizeof(order));
}

// Overwrites sizeof(T) bytes in host byte order. Nothing checks the range, so the caller keeps
// offset + sizeof(T) within the vector. Callers name T outright, because it alone decides how many
// bytes change.
template <class T>
void Patch(std::vector<uint8_t>& bytes, size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

// Feeds one answer a byte at a time, the worst way a stream can cut it up, then checks that info
// and record both come out with their contents.
TEST(CtpWireTest, FramesArriveWholeWhateverTheirPieces) {
    CThostFtdcRspInfoField info {};
    info.ErrorID = 31;
    CThostFtdcInputOrderField order {};
    SetText(order.OrderRef, "12");
    std::vector<uint8_t> bytes = EncodeFrame(CallbackKind(spi::OnRspOrderInsert), 5, kLast, kDialog, 0, &info, &order, sizeof(order));
    FrameReader reader;
    Frame frame;
    std::string error;
    // Stops one byte short of the end, so each proper prefix of the frame must ask for more. The
    // last byte is fed on its own below and has to complete the frame.
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        reader.Feed(&bytes[i], 1);
        ASSERT_EQ(reader.Next(frame, error), FrameReader::kNeedMore) << i;
    }
    reader.Feed(&bytes.back(), 1);
    ASSERT_EQ(reader.Next(frame, error), FrameReader::kFrame) << error;
    EXPECT_EQ(frame.header.requestId, 5);
    EXPECT_TRUE(frame.header.flags & kLast);
    ASSERT_NE(frame.info, nullptr);
    ASSERT_NE(frame.record, nullptr);
    // The structs are copied out with memcpy rather than read through a cast, so the test doesn't
    // depend on how the two pointers are aligned.
    CThostFtdcRspInfoField gotInfo;
    CThostFtdcInputOrderField gotOrder;
    std::memcpy(&gotInfo, frame.info, sizeof(gotInfo));
    std::memcpy(&gotOrder, frame.record, sizeof(gotOrder));
    EXPECT_EQ(gotInfo.ErrorID, 31);
    EXPECT_STREQ(gotOrder.OrderRef, "12");
    // Taking the frame must also use up its bytes: the same frame must not come out twice, and
    // nothing may stay pending.
    EXPECT_EQ(reader.Next(frame, error), FrameReader::kNeedMore);
    EXPECT_EQ(reader.Pending(), 0u);
}

// Every frame that does not fit its kind is refused before any of its body is used.
TEST(CtpWireTest, FramesThatDoNotFitAreRefused) {
    // The offsets follow the header: mark at 0, kind at 2, body length at 4, flags at 12. The
    // length is four bytes wide, the others two. The length 0xFFFFFFFF matters beside kMaxBody + 1
    // because adding a header size to it in 32 bits would wrap to a small number.
    const struct {
        const char* what;
        size_t offset;  // where the header is changed
        uint32_t value;
        int width;      // bytes written
    } cases[] = {
        { "another mark", 0, 0x4854, 2 },
        { "a body over the limit", 4, kMaxBody + 1, 4 },
        { "a body of 4 GB", 4, 0xFFFFFFFFu, 4 },
        { "a kind nobody knows", 2, 0x0099, 2 },
        { "a request the front does not take", 2, RequestKind(2), 2 },
        { "a callback kind the front answers with", 2, CallbackKind(spi::OnRtnOrder), 2 },
        { "a flow start with an order's body", 2, kFlowStart, 2 },
        { "an unknown flag", 12, kHasRecord | 0x80, 2 },
        { "a request with response info", 12, kHasRecord | kHasInfo, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = OrderFrame();
        // The table holds each value as 32 bits; two-byte fields are narrowed here, so that the
        // patch leaves the neighbouring field alone.
        if (c.width == 2) Patch<uint16_t>(bytes, c.offset, (uint16_t)c.value);
        else Patch<uint32_t>(bytes, c.offset, c.value);
        FrameReader reader;
        reader.Feed(bytes.data(), bytes.size());
        Frame frame;
        std::string error;
        EXPECT_EQ(reader.Next(frame, error), FrameReader::kBad);
        EXPECT_FALSE(error.empty());
    }
    // A body shorter or longer than the record of its kind.
    for (int delta : { -1, 1 }) {
        std::vector<uint8_t> bytes = OrderFrame();
        Patch<uint32_t>(bytes, 4, (uint32_t)(sizeof(CThostFtdcInputOrderField) + delta));
        // With delta 1 the extra byte is really supplied. Without it the reader could answer
        // kNeedMore while waiting for the rest, and the wrong length would not be put to the test.
        if (delta > 0) bytes.push_back(0);
        FrameReader reader;
        reader.Feed(bytes.data(), bytes.size());
        Frame frame;
        std::string error;
        EXPECT_EQ(reader.Next(frame, error), FrameReader::kBad) << delta;
    }
}

// The body is a four-byte count followed by room for two entries of kAddressLength. Only a count
// of 2 matches that size; 0xFFFFFFFF would make a size worked out in 32 bits wrap.
TEST(CtpWireTest, NameAnswersAreCheckedAgainstTheirCount) {
    std::vector<uint8_t> body(4 + 2 * kAddressLength, 0);
    for (uint32_t count : { 2u, 3u, 17u, 0xFFFFFFFFu }) {
        Patch<uint32_t>(body, 0, count);
        const std::vector<uint8_t> bytes = EncodeControl(kNameAnswer, body.data(), (uint32_t)body.size());
        FrameReader reader;
        reader.Feed(bytes.data(), bytes.size());
        Frame frame;
        std::string error;
        EXPECT_EQ(reader.Next(frame, error), count == 2 ? FrameReader::kFrame : FrameReader::kBad) << count;
    }
}

TEST(CtpWireTest, FrontAddresses) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
        int proxyKind;
        const char* proxyUser;
        const char* proxyPassword;
        const char* proxyHost;
        int proxyPort;
    } cases[] = {
        { "tcp://180.168.146.187:10130", true, "180.168.146.187", 10130, 0, "", "", "", 0 },
        { "tcp://front.example.com:41205\r\n", true, "front.example.com", 41205, 0, "", "", "", 0 },
        { "tcp://10.0.0.1:41205 sock5://u:p@proxy.lan:1080", true, "10.0.0.1", 41205, 5, "u", "p", "proxy.lan", 1080 },
        { "tcp://10.0.0.1:41205 sock4://:@10.0.0.9:1080", true, "10.0.0.1", 41205, 4, "", "", "10.0.0.9", 1080 },
        { "tcp://10.0.0.1:41205 socks5://user:p@ss@10.0.0.9:1080", true, "10.0.0.1", 41205, 5, "user", "p@ss", "10.0.0.9", 1080 },
        { "tcp://10.0.0.1:41205 http://10.0.0.9:8080", false, "", 0, 0, "", "", "", 0 },
        { "udp://10.0.0.1:41205", false, "", 0, 0, "", "", "", 0 },
        { "tcp://10.0.0.1", false, "", 0, 0, "", "", "", 0 },
        { "tcp://10.0.0.1:0", false, "", 0, 0, "", "", "", 0 },
        { "tcp://10.0.0.1:65536", false, "", 0, 0, "", "", "", 0 },
        { "tcp://:41205", false, "", 0, 0, "", "", "", 0 },
        { "tcp://10.0.0.1:41205 sock5://u:p@proxy.lan", false, "", 0, 0, "", "", "", 0 },
        { "", false, "", 0, 0, "", "", "", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new address for each row, so that proxy fields filled by one row can't satisfy the
        // checks of the next.
        FrontAddress a;
        std::string error;
        ASSERT_EQ(ParseFrontAddress(c.text, a, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            // After a refusal the fields are not compared; the blanks and zeros in the refused
            // rows are mere fillers.
            continue;
        }
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.proxyKind, c.proxyKind);
        EXPECT_EQ(a.proxyUser, c.proxyUser);
        EXPECT_EQ(a.proxyPassword, c.proxyPassword);
        EXPECT_EQ(a.proxyHost, c.proxyHost);
        EXPECT_EQ(a.proxyPort, c.proxyPort);
    }
    std::string error;
    FrontAddress a;
    // A null text has to be refused like a malformed one, not read.
    EXPECT_FALSE(ParseFrontAddress(nullptr, a, error));
}

}  // namespace
