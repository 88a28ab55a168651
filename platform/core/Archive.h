#pragma once
// CArchive: binary serialization over a CFile, as the draw objects and documents store
// themselves. The format is our own and little-endian:
//  - integers and floats in their Windows widths (BYTE 1, WORD/SHORT 2, LONG/DWORD/int/float 4,
//    LONGLONG/double 8); bool as one byte;
//  - CString with MFC's length prefix: a byte below 0xFF, else 0xFF and a WORD below 0xFFFF,
//    else 0xFF, 0xFFFF and a DWORD; then the GBK bytes;
//  - objects (WriteObject/ReadObject) with a WORD tag: 0x0000 null; 0xFFFF a class seen for the
//    first time, followed by its schema (WORD), the length of its name (WORD) and the name, then
//    the object's data; 0x8000 | index a class seen before; index alone an object written
//    before (written once, read back as the same pointer). Classes and objects share one
//    running index that starts at 1.
// Reading past the end or a malformed object never throws: the archive remembers the error
// (IsError), the value read is zero and ReadObject answers null.
#include <map>
#include <string>
#include <vector>

#include "platform/core/File.h"
#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/core/String.h"

class CDocument;

class LIRANO_EXPORT CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };
    // Why the archive stopped (CArchiveException's causes).
    enum Error { none = 0, endOfFile = 1, badClass = 2, badSchema = 3, badIndex = 4, writeFailed = 5 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    ~CArchive();  // flushes a storing archive
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsBufferEmpty() const;
    CFile* GetFile() const { return m_pFile; }
    UINT GetObjectSchema();  // the schema of the object being read (once), else (UINT)-1
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    UINT Read(void* lpBuf, UINT nMax);  // bytes read; fewer at the end of the file
    void Write(const void* lpBuf, UINT nMax);
    void Flush();
    void Close();
    void Abort();  // closes without flushing

    // Text lines ("\r\n" written; "\n" or "\r\n" read; the end of line is not kept).
    void WriteString(LPCTSTR lpsz);
    BOOL ReadString(CString& rString);

    void WriteObject(const CObject* pOb);
    // The object, created from its run-time class; null for a null object, an unknown class or
    // one that is not a pClass (pClass null accepts any).
    CObject* ReadObject(const CRuntimeClass* pClass);
    void WriteClass(const CRuntimeClass* pClassRef);
    const CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr);
    void WriteCount(DWORD_PTR dwCount);  // WORD, or 0xFFFF and a DWORD
    DWORD_PTR ReadCount();

    int IsError() const { return m_nError; }

    CArchive& operator<<(BYTE by) { return Put(&by, 1); }
    CArchive& operator<<(char ch) { return Put(&ch, 1); }
    CArchive& operator<<(bool b) { BYTE v = b ? 1 : 0; return Put(&v, 1); }
    CArchive& operator<<(WORD w) { return Put(&w, 2); }
    CArchive& operator<<(SHORT w) { return Put(&w, 2); }
    CArchive& operator<<(LONG l) { return Put(&l, 4); }
    CArchive& operator<<(DWORD dw) { return Put(&dw, 4); }
    CArchive& operator<<(float f) { return Put(&f, 4); }
    CArchive& operator<<(double d) { return Put(&d, 8); }
    CArchive& operator<<(LONGLONG n) { return Put(&n, 8); }
    CArchive& operator<<(ULONGLONG n) { return Put(&n, 8); }
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const char* s) { return *this << CString(s); }  // as a CString
    CArchive& operator<<(const CObject* pOb) { WriteObject(pOb); return *this; }

    CArchive& operator>>(BYTE& by) { return Get(&by, 1); }
    CArchive& operator>>(char& ch) { return Get(&ch, 1); }
    CArchive& operator>>(bool& b);
    CArchive& operator>>(WORD& w) { return Get(&w, 2); }
    CArchive& operator>>(SHORT& w) { return Get(&w, 2); }
    CArchive& operator>>(LONG& l) { return Get(&l, 4); }
    CArchive& operator>>(DWORD& dw) { return Get(&dw, 4); }
    CArchive& operator>>(float& f) { return Get(&f, 4); }
    CArchive& operator>>(double& d) { return Get(&d, 8); }
    CArchive& operator>>(LONGLONG& n) { return Get(&n, 8); }
    CArchive& operator>>(ULONGLONG& n) { return Get(&n, 8); }
    CArchive& operator>>(CString& s);
    CArchive& operator>>(CObject*& pOb) { pOb = ReadObject(nullptr); return *this; }

    CDocument* m_pDocument { nullptr };  // the document being stored or loaded, when any

private:
    CArchive& Put(const void* p, UINT n);
    CArchive& Get(void* p, UINT n);
    void Fail(int nError) { if (!m_nError) m_nError = nError; }
    const CRuntimeClass* ClassFromTag(WORD tag, const CRuntimeClass* pClassRefRequested, UINT* pSchema);

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_buf;   // storing: bytes not yet written; loading: bytes read ahead
    size_t m_nBufPos { 0 };    // loading: next byte of m_buf
    int m_nError { none };
    UINT m_nObjectSchema { (UINT)-1 };
    bool m_bClosed { false };
    // Storing: index of each class and object written; loading: what each index stands for.
    UINT m_nMapCount { 1 };
    std::map<const void*, UINT> m_storeMap;
    std::vector<const void*> m_loadArray { nullptr };
    std::vector<bool> m_loadIsClass { false };
    std::map<UINT, UINT> m_loadSchema;  // class index -> schema read with it
};

// Points, sizes and rectangles as their LONGs.
LIRANO_EXPORT CArchive& operator<<(CArchive& ar, const POINT& pt);
LIRANO_EXPORT CArchive& operator>>(CArchive& ar, POINT& pt);
LIRANO_EXPORT CArchive& operator<<(CArchive& ar, const SIZE& sz);
LIRANO_EXPORT CArchive& operator>>(CArchive& ar, SIZE& sz);
LIRANO_EXPORT CArchive& operator<<(CArchive& ar, const RECT& rc);
LIRANO_EXPORT CArchive& operator>>(CArchive& ar, RECT& rc);

// A file held in memory, for archives that build a buffer (and for tests).
class LIRANO_EXPORT CMemFile : public CFile {
public:
    CMemFile() = default;
    CMemFile(const BYTE* data, UINT size) : m_data(data, data + size) {}

    BOOL Open(const char*, UINT, void* = nullptr) override { return TRUE; }
    void Close() override {}
    UINT Read(void* buffer, UINT count) override;
    BOOL Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override { return m_data.size(); }
    BOOL SetLength(ULONGLONG length) override;
    ULONGLONG GetPosition() const override { return m_nPos; }
    void Flush() override {}

    const std::vector<BYTE>& Data() const { return m_data; }

private:
    std::vector<BYTE> m_data;
    size_t m_nPos { 0 };
};
