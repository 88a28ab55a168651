/*
 * Checks and reads saved layouts from raw bytes, and writes their header. ParseScreenFile tests
 * the header, then ReadRecord and ReadNode call each other down the tree, sharing one cursor and
 * one leaf count, so records must be read in file order. A failed check ends the whole walk, and
 * the layout may be partly filled by then: use it only after true.
 */
#include "shell/ScreenFile.h"

#include <cstring>

#include "platform/core/Unaligned.h"

const char SCREEN_MAGIC[13] = "ThisIsKelScr";

namespace {

// Borrows the bytes, which must outlive the reader and be at least a file header long, since the
// cursor starts behind it.
class CScreenReader {
public:
    CScreenReader(const BYTE* pData, size_t nLength) : m_pData(pData), m_nLength(nLength) {}

    // One record at the cursor and its subtree; the cursor moves past them.
    bool ReadRecord(int nDepth, ScreenRecord* pRecord) {
        if (nDepth > SCREEN_MAX_DEPTH) return false;
        // The cursor never passes the end, so this unsigned difference cannot wrap.
        if (m_nLength - m_nPos < sizeof(ScreenRecordHeader)) return false;
        const BYTE* p = m_pData + m_nPos;
        const uint32_t size = platform::ReadUnaligned<uint32_t>(p);
        pRecord->flags = platform::ReadUnaligned<uint32_t>(p + 4);
        // The minimum of 8 bytes makes the cursor advance with each record, and comparing with the
        // remainder avoids an overflowing sum.
        if (size < sizeof(ScreenRecordHeader) || size > m_nLength - m_nPos) return false;
        // Moved before the children are read, because the first child starts right behind its
        // parent.
        m_nPos += size;
        if (pRecord->IsLeaf()) return ReadLeaf(p, size, pRecord);
        if (!(pRecord->flags & SCREEN_NODE)) return false;
        return ReadNode(p, size, nDepth, pRecord);
    }

private:
    bool ReadLeaf(const BYTE* p, size_t size, ScreenRecord* pRecord) {
        if (++m_nLeaves > SCREEN_MAX_LEAVES) return false;
        size_t need = sizeof(ScreenLeafRecord);
        if (pRecord->flags & SCREEN_SPREAD) need += SCREEN_SPREAD_SIZE;
        if (pRecord->flags & SCREEN_FONT) need += sizeof(LOGFONT);
        // A longer record is accepted: the cursor has already moved by the full size, so extra
        // bytes are skipped.
        if (size < need) return false;
        size_t at = offsetof(ScreenLeafRecord, page);
        std::memcpy(&pRecord->page, p + at, sizeof pRecord->page);
        at += sizeof pRecord->page;
        if (pRecord->flags & SCREEN_SPREAD) {
            pRecord->spread.assign(p + at, p + at + SCREEN_SPREAD_SIZE);
            at += SCREEN_SPREAD_SIZE;
        }
        if (pRecord->flags & SCREEN_FONT) {
            std::memcpy(&pRecord->font, p + at, sizeof pRecord->font);
            // The name comes from the file and may lack its terminator.
            pRecord->font.lfFaceName[LF_FACESIZE - 1] = 0;
            pRecord->bHasFont = true;
        }
        return true;
    }

    bool ReadNode(const BYTE* p, size_t size, int nDepth, ScreenRecord* pRecord) {
        // Of the two low bits exactly one must be set: 0x201 gives 1 for rows, while 0 and 3 are
        // refused.
        const uint32_t orientation = pRecord->flags & 0x3;
        if (orientation != 1 && orientation != 2) return false;
        if ((size - sizeof(ScreenRecordHeader)) % 4 != 0) return false;
        // The child count is not stored but follows from the size: a 20-byte record holds (20 - 8)
        // / 4 = 3 sizes, so three child records follow.
        const size_t n = (size - sizeof(ScreenRecordHeader)) / 4;
        if (n < 1 || n > (size_t)SCREEN_MAX_CHILDREN) return false;
        pRecord->sizes.resize(n);
        for (size_t i = 0; i < n; ++i)
            pRecord->sizes[i] = platform::ReadUnaligned<int32_t>(p + sizeof(ScreenRecordHeader) + 4 * i);
        // Sized once before the loop, so the references to the children stay valid during the
        // recursion.
        pRecord->children.resize(n);
        for (ScreenRecord& child : pRecord->children) {
            if (!ReadRecord(nDepth + 1, &child)) return false;
        }
        return true;
    }

    const BYTE* m_pData;
    size_t m_nLength;
    size_t m_nPos { sizeof(ScreenFileHeader) };
    int m_nLeaves { 0 };
};

}  // namespace

bool HasScreenMagic(const BYTE* pData, size_t nLength) {
    return pData && nLength > sizeof SCREEN_MAGIC && std::memcmp(pData, SCREEN_MAGIC, sizeof SCREEN_MAGIC) == 0;
}

bool ParseScreenFile(const BYTE* pData, size_t nLength, ScreenLayout* pLayout) {
    if (!HasScreenMagic(pData, nLength) || nLength < sizeof(ScreenFileHeader)) return false;
    ScreenFileHeader header;
    std::memcpy(&header, pData, sizeof header);
    if (header.sizeBlock != 12 || header.width == 0 || header.height == 0) return false;
    pLayout->width = header.width;
    pLayout->height = header.height;
    pLayout->root = ScreenRecord {};
    return CScreenReader(pData, nLength).ReadRecord(0, &pLayout->root);
}

// Appends at the end, so the vector must be empty for the header to open the file. A width or
// height of 0 is written as given, but ParseScreenFile refuses it.
void AppendScreenHeader(std::vector<BYTE>& out, int width, int height) {
    ScreenFileHeader header {};
    std::memcpy(header.magic, SCREEN_MAGIC, sizeof header.magic);
    header.sizeBlock = 12;
    header.width = (uint32_t)width;
    header.height = (uint32_t)height;
    const BYTE* p = reinterpret_cast<const BYTE*>(&header);
    out.insert(out.end(), p, p + sizeof header);
}
