/*
 * Stores and loads values, strings and whole object graphs through one byte buffer in front of a
 * CFile, and provides a file held in memory. Storing collects bytes and hands them to the file in
 * large blocks; loading reads ahead and serves requests from the buffer. Classes and objects share
 * one numbering that both directions build up in the same order, so a repeated object is stored
 * once and loading must follow the sequence of storing exactly. The file has to outlive the
 * archive, because closing still writes to it or moves its position.
 */
#include "platform/core/Archive.h"

#include <algorithm>
#include <cstring>

namespace {

// The first word of an object tells what follows: 0 is a null pointer, 0xFFFF a class described in
// full, a set top bit a class seen before, and other values an object seen before. Thus 0x8003
// names the class with number 3 and 0x0004 the object with number 4.
const WORD kNullTag = 0x0000;
const WORD kNewClassTag = 0xFFFF;
const WORD kClassTag = 0x8000;
const UINT kMaxMapCount = 0x7FFE;  // indexes must stay below the class bit

}  // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*) : m_pFile(pFile), m_nMode(nMode) {
    m_buf.reserve((size_t)std::max(nBufSize, 128));
}

// With bNoFlushOnDelete set, an archive that was not closed explicitly discards its buffered
// bytes.
CArchive::~CArchive() {
    if (!m_bClosed && !(m_nMode & bNoFlushOnDelete)) Close();
}

// When loading, empty means that what was read ahead is used up, not that the file has ended.
BOOL CArchive::IsBufferEmpty() const { return IsLoading() ? m_nBufPos >= m_buf.size() : m_buf.empty(); }

UINT CArchive::GetObjectSchema() {
    UINT n = m_nObjectSchema;
    m_nObjectSchema = (UINT)-1;  // asked once per object, as MFC answers
    return n;
}

// The buffer is emptied after a failed write too, so a later Close does not try the same bytes
// again.
void CArchive::Flush() {
    if (IsLoading() || m_buf.empty() || !m_pFile) return;
    if (!m_pFile->Write(m_buf.data(), (UINT)m_buf.size())) Fail(writeFailed);
    m_buf.clear();
}

void CArchive::Close() {
    if (m_bClosed) return;
    Flush();
    // If 4096 bytes were read ahead and 100 used, the file moves back by 3996, so that its next
    // reader continues right behind the archive's data.
    if (IsLoading() && m_pFile && m_nBufPos < m_buf.size()) {
        // Give the file back its position after what was read ahead.
        m_pFile->Seek(-(LONGLONG)(m_buf.size() - m_nBufPos), CFile::current);
    }
    m_buf.clear();
    m_nBufPos = 0;
    m_bClosed = true;
}

// Pending bytes are dropped and the file's position is left alone; marking the archive closed
// keeps the destructor from flushing.
void CArchive::Abort() {
    m_buf.clear();
    m_bClosed = true;
}

// Returns fewer bytes than asked when the file ends and sets no error for it; callers that need
// the full amount compare the count, as Get does.
UINT CArchive::Read(void* lpBuf, UINT nMax) {
    if (!IsLoading() || !m_pFile || nMax == 0) return 0;
    auto* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        if (m_nBufPos >= m_buf.size()) {
            // The vector is sized to the whole block so the file can write into it, then cut to
            // what arrived; the buffer's size is therefore the count of valid bytes.
            m_buf.resize(std::max<size_t>(m_buf.capacity(), 4096));
            UINT got = m_pFile->Read(m_buf.data(), (UINT)m_buf.size());
            m_buf.resize(got);
            m_nBufPos = 0;
            if (got == 0) break;
        }
        UINT n = std::min<UINT>(nMax - done, (UINT)(m_buf.size() - m_nBufPos));
        memcpy(out + done, m_buf.data() + m_nBufPos, n);
        m_nBufPos += n;
        done += n;
    }
    return done;
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
    if (!IsStoring() || nMax == 0) return;
    auto* in = static_cast<const BYTE*>(lpBuf);
    m_buf.insert(m_buf.end(), in, in + nMax);
    // The limit is checked after appending, so one large write may take the buffer well past 64 KB
    // before it goes out in one piece.
    if (m_buf.size() >= 64 * 1024) Flush();
}

CArchive& CArchive::Put(const void* p, UINT n) {
    Write(p, n);
    return *this;
}

// Missing bytes become zeros, so the caller's variable has a defined value even after the error.
CArchive& CArchive::Get(void* p, UINT n) {
    UINT got = Read(p, n);
    if (got < n) {
        memset(static_cast<BYTE*>(p) + got, 0, n - got);
        Fail(endOfFile);
    }
    return *this;
}

CArchive& CArchive::operator>>(bool& b) {
    BYTE v = 0;
    Get(&v, 1);
    b = v != 0;
    return *this;
}

// The length takes one byte up to 254, a 0xFF byte and a WORD up to 65534, and a DWORD behind both
// markers above that. A length of 300 is stored as 0xFF and the word 300; 255 needs the longer
// form too, as its byte is the marker.
CArchive& CArchive::operator<<(const CString& s) {
    DWORD n = (DWORD)s.GetLength();
    if (n < 0xFF) {
        *this << (BYTE)n;
    } else if (n < 0xFFFF) {
        *this << (BYTE)0xFF << (WORD)n;
    } else {
        *this << (BYTE)0xFF << (WORD)0xFFFF << n;
    }
    Write(s.c_str(), n);
    return *this;
}

// An error in the length leaves the string empty. If the text itself is cut short, the string
// keeps the bytes that were there and endOfFile is set.
CArchive& CArchive::operator>>(CString& s) {
    s.Empty();
    BYTE b = 0;
    *this >> b;
    DWORD n = b;
    if (b == 0xFF) {
        WORD w = 0;
        *this >> w;
        n = w;
        if (w == 0xFFFF) *this >> n;
    }
    if (m_nError) return *this;
    // Read in pieces: a damaged length must not allocate what the file does not hold.
    std::string text;
    char chunk[4096];
    while (n > 0) {
        UINT want = std::min<DWORD>(n, sizeof chunk);
        UINT got = Read(chunk, want);
        text.append(chunk, got);
        if (got < want) {
            Fail(endOfFile);
            break;
        }
        n -= got;
    }
    s = CString(std::move(text));
    return *this;
}

// Neither a length nor a line end is stored, so text meant for ReadString needs its own "\n".
void CArchive::WriteString(LPCTSTR lpsz) {
    if (!lpsz) return;
    Write(lpsz, (UINT)strlen(lpsz));
}

// The answer is FALSE only when not one byte was left; an empty line gives TRUE and an empty
// string. A last line without "\n" is still returned.
BOOL CArchive::ReadString(CString& rString) {
    std::string line;
    bool any = false;
    for (;;) {
        char c;
        if (Read(&c, 1) != 1) break;
        any = true;
        if (c == '\n') break;
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rString = CString(std::move(line));
    return any;
}

// Counts up to 65534 take one word; from 65535 on, the word 0xFFFF announces a DWORD.
void CArchive::WriteCount(DWORD_PTR dwCount) {
    if (dwCount < 0xFFFF) {
        *this << (WORD)dwCount;
    } else {
        *this << (WORD)0xFFFF << (DWORD)dwCount;
    }
}

DWORD_PTR CArchive::ReadCount() {
    WORD w = 0;
    *this >> w;
    if (w != 0xFFFF) return w;
    DWORD n = 0;
    *this >> n;
    return n;
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
    if (!pClassRef) {
        *this << kNullTag;
        return;
    }
    auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        *this << (WORD)(kClassTag | it->second);
        return;
    }
    const char* name = pClassRef->m_lpszClassName;
    WORD len = (WORD)strlen(name);
    *this << kNewClassTag << (WORD)pClassRef->m_wSchema << len;
    Write(name, len);
    // Once the numbers run out, a class is no longer remembered and its full description is
    // written at each use.
    if (m_nMapCount < kMaxMapCount) m_storeMap[pClassRef] = m_nMapCount++;
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema) {
    WORD tag = 0;
    *this >> tag;
    if (m_nError) return nullptr;
    return ClassFromTag(tag, pClassRefRequested, pSchema);
}

// Takes a tag that is already read, because ReadObject must look at it first to tell references
// and null from new objects.
const CRuntimeClass* CArchive::ClassFromTag(WORD tag, const CRuntimeClass* pClassRefRequested, UINT* pSchema) {
    const CRuntimeClass* cls = nullptr;
    UINT schema = 0;
    if (tag == kNewClassTag) {
        WORD wSchema = 0, len = 0;
        *this >> wSchema >> len;
        std::string name(len, '\0');
        if (Read(name.data(), len) != len) {
            Fail(endOfFile);
            return nullptr;
        }
        cls = CRuntimeClass::FromName(name.c_str());
        schema = wSchema;
        if (!cls) {
            Fail(badClass);
            return nullptr;
        }
        // This limit must match the one in WriteClass; if one side numbered an entry and the other
        // did not, all later references would point to the wrong slot.
        if (m_loadArray.size() < kMaxMapCount) {
            m_loadSchema[(UINT)m_loadArray.size()] = schema;
            m_loadArray.push_back(cls);
            m_loadIsClass.push_back(true);
        }
    } else if (tag & kClassTag) {
        UINT index = tag & ~kClassTag;
        // The array holds classes and objects as untyped pointers, so the kind is checked before
        // the cast.
        if (index == 0 || index >= m_loadArray.size() || !m_loadIsClass[index]) {
            Fail(badIndex);
            return nullptr;
        }
        cls = static_cast<const CRuntimeClass*>(m_loadArray[index]);
        schema = m_loadSchema[index];
    } else {
        Fail(badIndex);
        return nullptr;
    }
    if (pClassRefRequested && !cls->IsDerivedFrom(pClassRefRequested)) {
        Fail(badClass);
        return nullptr;
    }
    if (pSchema) *pSchema = schema;
    return cls;
}

// A new object is stored as class, then number, then contents. If the next free number is 5, an
// unseen class takes 5 and the object 6. The object is numbered before Serialize runs, so a
// pointer back to it from its own members is stored as a number and the recursion ends.
void CArchive::WriteObject(const CObject* pOb) {
    if (!pOb) {
        *this << kNullTag;
        return;
    }
    auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        *this << (WORD)it->second;  // written before: its index stands for it
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    if (m_nMapCount < kMaxMapCount) m_storeMap[pOb] = m_nMapCount++;
    const_cast<CObject*>(pOb)->Serialize(*this);
}

// Each later reference to an object returns the same pointer as the first read, so callers must
// agree on who deletes it.
CObject* CArchive::ReadObject(const CRuntimeClass* pClass) {
    WORD tag = 0;
    Get(&tag, 2);
    if (m_nError) return nullptr;
    if (tag == kNullTag) return nullptr;
    if (tag != kNewClassTag && !(tag & kClassTag)) {
        // An object read before.
        if (tag >= m_loadArray.size() || m_loadIsClass[tag] || !m_loadArray[tag]) {
            Fail(badIndex);
            return nullptr;
        }
        auto* ob = static_cast<CObject*>(const_cast<void*>(m_loadArray[tag]));
        if (pClass && !ob->IsKindOf(pClass)) {
            Fail(badClass);
            return nullptr;
        }
        return ob;
    }
    UINT schema = 0;
    const CRuntimeClass* cls = ClassFromTag(tag, pClass, &schema);
    if (!cls) return nullptr;
    CObject* ob = cls->CreateObject();
    if (!ob) {
        Fail(badClass);
        return nullptr;
    }
    // The slot is filled before Serialize, mirroring WriteObject, so that members pointing back to
    // this object find it while it is still being read.
    size_t slot = m_loadArray.size();
    if (slot < kMaxMapCount) {
        m_loadArray.push_back(ob);
        m_loadIsClass.push_back(false);
    }
    // The schema is available through GetObjectSchema only while this object's Serialize runs.
    m_nObjectSchema = schema;
    ob->Serialize(*this);
    m_nObjectSchema = (UINT)-1;
    if (m_nError) {
        // A half-read object is not handed out.
        if (slot < m_loadArray.size()) m_loadArray[slot] = nullptr;
        delete ob;
        return nullptr;
    }
    return ob;
}

// The order of the fields is the stored format, so each pair of operators must name them in the
// same order.
CArchive& operator<<(CArchive& ar, const POINT& pt) { return ar << pt.x << pt.y; }
CArchive& operator>>(CArchive& ar, POINT& pt) { return ar >> pt.x >> pt.y; }
CArchive& operator<<(CArchive& ar, const SIZE& sz) { return ar << sz.cx << sz.cy; }
CArchive& operator>>(CArchive& ar, SIZE& sz) { return ar >> sz.cx >> sz.cy; }
CArchive& operator<<(CArchive& ar, const RECT& rc) { return ar << rc.left << rc.top << rc.right << rc.bottom; }
CArchive& operator>>(CArchive& ar, RECT& rc) { return ar >> rc.left >> rc.top >> rc.right >> rc.bottom; }

// ---- CMemFile ------------------------------------------------------------------------------

UINT CMemFile::Read(void* buffer, UINT count) {
    // The position may lie behind the end after a Seek; reading there gives 0 bytes.
    size_t n = m_nPos < m_data.size() ? std::min<size_t>(count, m_data.size() - m_nPos) : 0;
    if (n) memcpy(buffer, m_data.data() + m_nPos, n);
    m_nPos += n;
    return (UINT)n;
}

BOOL CMemFile::Write(const void* buffer, UINT count) {
    // Writing behind the end fills the gap with zeros: with 10 bytes held and the position at 15,
    // writing 4 gives 19 bytes, of which 10 to 14 are zero.
    if (m_nPos + count > m_data.size()) m_data.resize(m_nPos + count);
    memcpy(m_data.data() + m_nPos, buffer, count);
    m_nPos += count;
    return TRUE;
}

// Positions before the start become 0, while those behind the end are kept and the data grows only
// on the next write.
ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from) {
    LONGLONG base = from == begin ? 0 : from == current ? (LONGLONG)m_nPos : (LONGLONG)m_data.size();
    LONGLONG pos = std::max<LONGLONG>(0, base + offset);
    m_nPos = (size_t)pos;
    return m_nPos;
}

BOOL CMemFile::SetLength(ULONGLONG length) {
    m_data.resize((size_t)length);
    // Shortening the file pulls a position behind the new end back to it.
    m_nPos = std::min(m_nPos, m_data.size());
    return TRUE;
}
