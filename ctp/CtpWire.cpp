/*
 * Turns the trading interface's requests and callbacks into framed bytes and cuts such frames back
 * out of a byte stream. On the way in, Feed gathers bytes in whatever pieces they arrive, and Next
 * hands out a frame once its header and body are complete and CheckFrame has accepted them.
 * CheckFrame takes the expected sizes of requests and callbacks from the two shape lookups, which
 * are switches generated from the lists of carried calls. On the way out, the two encoders copy
 * header and records as they lie in memory, so both ends must share byte order and record layout.
 */
#include "ctp/CtpWire.h"

#include <cstdio>
#include <cstring>

#include "ctp/CtpWireLists.h"

namespace ctpwire {

// Each listed call becomes one case, its size taken from the call's own member pointer:
// ReqUserLogin, slot 13, answers for kind 0x10d. Listing a slot twice would not compile, as two
// cases would be equal.
RequestShape RequestShapeOf(uint16_t kind) {
    switch (kind) {
#define LIRANO_REQUEST_CASE(name, query) \
    case RequestKind(api::name): return { RecordSizeOf(&CThostFtdcTraderApi::name), query };
        LIRANO_CTP_REQUESTS(LIRANO_REQUEST_CASE)
#undef LIRANO_REQUEST_CASE
    default: return { 0, false };
    }
}

CallbackShape CallbackShapeOf(uint16_t kind) {
    switch (kind) {
#define LIRANO_CALLBACK_CASE(name) \
    case CallbackKind(spi::name): return ShapeOf(&CThostFtdcTraderSpi::name);
        LIRANO_CTP_CALLBACKS(LIRANO_CALLBACK_CASE)
#undef LIRANO_CALLBACK_CASE
    default: return { 0, CallbackForm::kNone };
    }
}

namespace {

std::string Describe(const FrameHeader& h, const char* what) {
    char text[160];
    std::snprintf(text, sizeof(text), "frame kind 0x%04x with %u body bytes, flags 0x%x: %s", h.kind, h.bodyLength, h.flags,
                  what);
    return text;
}

}  // namespace

bool CheckFrame(const FrameHeader& h, const uint8_t* body, std::string& error) {
    const uint32_t n = h.bodyLength;
    switch (h.kind) {
    case kHello:
        // The comma sets the reason and then returns false; error is left untouched when a frame
        // passes.
        if (n != sizeof(HelloBody)) return error = Describe(h, "a hello of the wrong size"), false;
        return true;
    case kWelcome:
        if (n != sizeof(WelcomeBody)) return error = Describe(h, "a welcome of the wrong size"), false;
        return true;
    case kFlowStart:
        if (n != sizeof(FlowStartBody)) return error = Describe(h, "a flow start of the wrong size"), false;
        return true;
    case kHeartbeat:
        if (n != 0) return error = Describe(h, "a heartbeat with a body"), false;
        return true;
    case kNameQuery:
        if (n != 0 && n != sizeof(CThostFtdcFensUserInfoField)) return error = Describe(h, "a name query of the wrong size"), false;
        return true;
    case kNameAnswer: {
        uint32_t count = 0;
        if (n < 4) return error = Describe(h, "a name answer without its count"), false;
        std::memcpy(&count, body, 4);
        // The count is bounded before it is multiplied, so the product cannot wrap. Two addresses
        // need 4 + 2 * 64 = 132 bytes.
        if (count > kMaxAddresses || n != 4 + count * (uint32_t)kAddressLength)
            return error = Describe(h, "a name answer whose count does not match its body"), false;
        return true;
    }
    default: break;
    }
    if (h.kind >= kRequestBase && h.kind < kCallbackBase) {
        const RequestShape shape = RequestShapeOf(h.kind);
        if (shape.recordSize == 0) return error = Describe(h, "a request the front does not take"), false;
        // The flags must equal kHasRecord exactly: a request with kLast or a response info is
        // refused too.
        if (h.flags != kHasRecord || n != shape.recordSize) return error = Describe(h, "a request that is not one whole record"), false;
        return true;
    }
    // Kinds below the request range that no case above took, such as 7, also come here and end as
    // kNone.
    const CallbackShape shape = CallbackShapeOf(h.kind);
    if (shape.form == CallbackForm::kNone) return error = Describe(h, "an unknown kind"), false;
    const bool info = h.flags & kHasInfo, record = h.flags & kHasRecord;
    if ((h.flags & ~(kLast | kHasInfo | kHasRecord)) != 0) return error = Describe(h, "unknown flags"), false;
    // A plain answer is not restricted here: it may carry info, record, both or neither, and with
    // neither its body must be empty.
    if ((shape.form == CallbackForm::kReturn && (info || !record)) || (shape.form == CallbackForm::kErrorReturn && (!info || !record))
        || (shape.form == CallbackForm::kError && (!info || record)))
        return error = Describe(h, "a callback of the wrong shape"), false;
    const uint32_t expected = (info ? sizeof(CThostFtdcRspInfoField) : 0) + (record ? shape.recordSize : 0);
    if (n != expected) return error = Describe(h, "a body that does not match its records"), false;
    return true;
}

void FrameReader::Feed(const uint8_t* data, size_t length) {
    // Consumed bytes are dropped here and not in Next, so that frames already handed out keep
    // their views until the next Feed. An unread tail is moved down only after more than 65536
    // consumed bytes, which spares a move for every small frame.
    if (m_start > 0 && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > 65536) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + (ptrdiff_t)m_start);
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + length);
}

// Only kFrame moves m_start. After kNeedMore the same bytes are looked at again once more are fed,
// and after kBad a further call meets the same bad frame.
FrameReader::Result FrameReader::Next(Frame& frame, std::string& error) {
    if (Pending() < sizeof(FrameHeader)) return kNeedMore;
    FrameHeader h;
    std::memcpy(&h, m_buffer.data() + m_start, sizeof(h));
    if (h.magic != kMagic) {
        error = "a frame that does not start with the link's mark";
        return kBad;
    }
    // Tested before waiting for the body, so a false length is refused at once instead of having
    // the buffer grow towards it.
    if (h.bodyLength > kMaxBody) {
        error = Describe(h, "a body over the limit");
        return kBad;
    }
    if (Pending() < sizeof(FrameHeader) + h.bodyLength) return kNeedMore;
    const uint8_t* body = m_buffer.data() + m_start + sizeof(FrameHeader);
    if (!CheckFrame(h, body, error)) return kBad;
    // Clears the views a reused Frame still holds from the one before.
    frame = Frame {};
    frame.header = h;
    frame.body = body;
    frame.bodyLength = h.bodyLength;
    const uint8_t* p = body;
    if (h.flags & kHasInfo) {
        frame.info = p;
        p += sizeof(CThostFtdcRspInfoField);
    }
    if (h.flags & kHasRecord) {
        frame.record = p;
        frame.recordSize = (uint32_t)(body + h.bodyLength - p);
    }
    m_start += sizeof(FrameHeader) + h.bodyLength;
    return kFrame;
}

std::vector<uint8_t> EncodeFrame(uint16_t kind, int32_t requestId, uint16_t flags, uint8_t flow, uint32_t sequence,
                                 const CThostFtdcRspInfoField* info, const void* record, uint32_t recordSize) {
    // Only kLast is taken from the caller; the other two flags follow from the pointers, so they
    // match what is copied. With kLast, an info and no record the result is 0x5, and recordSize is
    // ignored.
    flags &= kLast;
    if (info) flags |= kHasInfo;
    if (record) flags |= kHasRecord;
    FrameHeader h {};
    h.magic = kMagic;
    h.kind = kind;
    h.bodyLength = (info ? (uint32_t)sizeof(*info) : 0) + (record ? recordSize : 0);
    h.requestId = requestId;
    h.flags = flags;
    h.flow = flow;
    h.sequence = sequence;
    std::vector<uint8_t> out(sizeof(h) + h.bodyLength);
    std::memcpy(out.data(), &h, sizeof(h));
    uint8_t* p = out.data() + sizeof(h);
    if (info) {
        std::memcpy(p, info, sizeof(*info));
        p += sizeof(*info);
    }
    if (record) std::memcpy(p, record, recordSize);
    return out;
}

// The body may be null when length is 0, as for a heartbeat. Flags, request id, flow and sequence
// stay zero.
std::vector<uint8_t> EncodeControl(uint16_t kind, const void* body, uint32_t length) {
    FrameHeader h {};
    h.magic = kMagic;
    h.kind = kind;
    h.bodyLength = length;
    std::vector<uint8_t> out(sizeof(h) + length);
    std::memcpy(out.data(), &h, sizeof(h));
    if (length) std::memcpy(out.data() + sizeof(h), body, length);
    return out;
}

}  // namespace ctpwire
