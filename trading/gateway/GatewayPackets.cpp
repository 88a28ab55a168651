/*
 * Builds the binary packets exchanged with the gateway and reads its answers, using fixed byte
 * offsets throughout. The Make functions return a zero-filled buffer with the header and fields
 * written in, ready to be sent as a message. For answers, ReadGatewayAnswer must accept the packet
 * first, because GatewayErrorText relies on the length it has checked.
 */
#include "trading/gateway/GatewayPackets.h"

#include <algorithm>

namespace {

// Bytes 10..58 of an order: slot, key, market character, instrument id, flags, price, lots.
constexpr int kOrderFrom = offsetof(OrderRecord, accountSlot);
constexpr int kOrderBytes = offsetof(OrderRecord, orderNo) - kOrderFrom;
// The cancel packet depends on this size: behind the 12 header bytes the copy fills 12 to 60, and
// its own fields start at 61. A changed record layout stops the build here instead of shifting the
// packet.
static_assert(kOrderBytes == 49);

void CopyOrderBytes(const OrderRecord& order, BYTE* out) {
    std::memcpy(out, reinterpret_cast<const BYTE*>(&order) + kOrderFrom, kOrderBytes);
}

}  // namespace

// Fills the first 12 bytes. The callers here pass the size of the whole packet, header included,
// as nLength.
void WriteGatewayHeader(BYTE* p, WORD nType, DWORD nLength, WORD nLocalNo, WORD nAux, WORD nCount) {
    GwPut<WORD>(p, 0, nType);
    GwPut<DWORD>(p, 2, nLength);
    GwPut<WORD>(p, 6, nLocalNo);
    GwPut<WORD>(p, 8, nAux);
    GwPut<WORD>(p, 10, nCount);
}

std::vector<BYTE> MakeGatewayOrderInsert(const OrderRecord& order) {
    std::vector<BYTE> p(GW_ORDER_INSERT_SIZE);
    WriteGatewayHeader(p.data(), GW_ORDER_INSERT, GW_ORDER_INSERT_SIZE, (WORD)order.orderRef, order.decimals, 1);
    CopyOrderBytes(order, p.data() + GW_SENT_HEADER);
    return p;
}

std::vector<BYTE> MakeGatewayCancel(const OrderRecord& order, BYTE nContractDecimals) {
    std::vector<BYTE> p(GW_CANCEL_SIZE);
    WriteGatewayHeader(p.data(), GW_CANCEL, GW_CANCEL_SIZE, (WORD)order.orderRef, nContractDecimals, 1);
    CopyOrderBytes(order, p.data() + GW_SENT_HEADER);
    // The lots still open: an order for 10 with 3 filled sends 7.
    GwPut<int32_t>(p.data(), 61, order.lots - order.lotsFilled);
    GwPut<int32_t>(p.data(), 65, order.orderNo);
    GwPut<int32_t>(p.data(), 69, order.systemNo);
    return p;
}

std::vector<BYTE> MakeGatewayAccountPacket(WORD nType, WORD nSlot, int16_t nKey, WORD nLocalNo) {
    std::vector<BYTE> p(GW_ACCOUNT_QUERY_SIZE);
    WriteGatewayHeader(p.data(), nType, GW_ACCOUNT_QUERY_SIZE, nLocalNo, 0, 1);
    GwPut<WORD>(p.data(), 12, nSlot);
    GwPut<int16_t>(p.data(), 14, nKey);
    return p;
}

std::vector<BYTE> MakeGatewayAccountsMessage(const AccountRecord* pAccounts, int nCount, int16_t nKey, WORD nLocalNo) {
    // Starts with room for the header only, which is written last because the length and count are
    // known after the loop.
    std::vector<BYTE> p(GW_SENT_HEADER);
    WORD n = 0;
    for (int i = 0; i < nCount; ++i) {
        const AccountData& a = pAccounts[i];
        if (a.accountKey != nKey) continue;
        // The entry is copied straight from the record's memory, beginning at accountSlot; what
        // lies before that field is not sent.
        const BYTE* from = reinterpret_cast<const BYTE*>(&a) + offsetof(AccountData, accountSlot);
        p.insert(p.end(), from, from + ACCOUNT_ENTRY_SIZE);
        ++n;
    }
    // No account with this key gives an empty vector rather than a packet with a count of 0, so
    // callers must test for it.
    if (n == 0) return {};
    WriteGatewayHeader(p.data(), GW_ACCOUNTS, (DWORD)p.size(), nLocalNo, 0, n);
    return p;
}

std::vector<BYTE> MakeGatewayLegCheck(const GatewayLegCheck& c, WORD nLocalNo) {
    std::vector<BYTE> p(GW_LEG_CHECK_SIZE);
    WriteGatewayHeader(p.data(), GW_LEG_CHECK, GW_LEG_CHECK_SIZE, nLocalNo, c.nLeg, 1);
    GwPut<WORD>(p.data(), 12, c.nSlot);
    GwPut<int16_t>(p.data(), 14, c.nKey);
    p[16] = (BYTE)c.market;
    // At most 29 bytes go to 17 to 45. A shorter id is followed by the zeros of the new buffer,
    // and a null id leaves the field all zero.
    if (c.pszExchangeId) std::memcpy(p.data() + 17, c.pszExchangeId, strnlen(c.pszExchangeId, 29));
    p[48] = c.bSideFlag;
    GwPut<double>(p.data(), 49, c.dPrice);
    GwPut<int16_t>(p.data(), 57, c.nFuturesIndex);
    return p;
}

std::vector<BYTE> MakeGatewayAnswer(WORD nType, WORD nLocalNo, WORD nRecord, int16_t nCount, WORD nErrorLength, WORD nSlot,
                                    int16_t nKey, const void* pBody, int nBody) {
    // A negative body length counts as 0 and gives a bare header. The length field is taken from
    // this size, so ReadGatewayAnswer's length test holds for the result.
    std::vector<BYTE> p(GW_ANSWER_HEADER + (size_t)std::max(nBody, 0));
    GwPut<WORD>(p.data(), 0, nType);
    GwPut<DWORD>(p.data(), 2, (DWORD)p.size());
    GwPut<WORD>(p.data(), 6, nLocalNo);
    GwPut<WORD>(p.data(), 8, nRecord);
    GwPut<int16_t>(p.data(), 10, nCount);
    GwPut<WORD>(p.data(), 12, nErrorLength);
    GwPut<WORD>(p.data(), 14, nSlot);
    GwPut<int16_t>(p.data(), 16, nKey);
    if (nBody > 0) std::memcpy(p.data() + GW_ANSWER_HEADER, pBody, (size_t)nBody);
    return p;
}

// False for a null or short packet, leaving the answer untouched, and also for a bad length field,
// when the fields are already filled; use them only after true.
bool ReadGatewayAnswer(const BYTE* p, int n, GatewayAnswer& a) {
    if (!p || n < GW_ANSWER_HEADER) return false;
    a.type = GwGet<WORD>(p, 0);
    a.length = GwGet<DWORD>(p, 2);
    a.localNo = GwGet<WORD>(p, 6);
    a.record = GwGet<WORD>(p, 8);
    a.count = GwGet<int16_t>(p, 10);
    a.errorLength = GwGet<WORD>(p, 12);
    a.slot = GwGet<WORD>(p, 14);
    a.key = GwGet<int16_t>(p, 16);
    // The stated length may be shorter than the data but not longer: with 100 bytes, 80 is
    // accepted and 120 refused.
    return a.length >= (DWORD)GW_ANSWER_HEADER && a.length <= (DWORD)n;
}

CString GatewayErrorText(const BYTE* p, const GatewayAnswer& a) {
    const size_t room = a.length > (DWORD)GW_ANSWER_HEADER ? a.length - GW_ANSWER_HEADER : 0;
    // The stated text length is held to what lies behind the header: 50 with only 20 bytes there
    // reads 20. The text also ends at a NUL, if one comes earlier.
    const size_t n = std::min<size_t>(a.errorLength, room);
    const char* text = reinterpret_cast<const char*>(p + GW_ANSWER_HEADER);
    return CString(text, (int)strnlen(text, n));
}
