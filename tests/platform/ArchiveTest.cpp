// Run-time classes (IsKindOf, downcasts) and CArchive: values, strings, objects by class
// name, shared objects, and damaged input that must not be read past its end.
#include <gtest/gtest.h>

#include "platform/core/Archive.h"
#include "tests/platform/TempDir.h"

namespace archive_test {

// Builds small serializable classes and drives them through CArchive to pin down the byte layout,
// object identity and error codes. Most tests store inside an inner block, so the storing archive
// is destroyed before its file is measured or read back, then load through a second archive over
// the same data. The damage tests skip storing and load hand-written bytes instead. Loading has to
// follow the order of storing exactly, both in each Serialize and in the tests, because plain
// values carry no field names or type marks.
class CShape : public CObject {
    DECLARE_SERIAL(CShape)
public:
    CShape() = default;
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) ar << m_rect << m_color << m_name;
        else ar >> m_rect >> m_color >> m_name;
    }
    CRect m_rect;
    DWORD m_color { 0 };
    CString m_name;
};
IMPLEMENT_SERIAL(CShape, CObject, 1)

class CCircle : public CShape {
    DECLARE_SERIAL(CCircle)
public:
    void Serialize(CArchive& ar) override {
        // The base part goes first in both directions, so a circle's data is rectangle, color,
        // name, radius, then the linked object.
        CShape::Serialize(ar);
        // The cast picks the CObject pointer operator, which records the object's run-time class
        // along with its data.
        if (ar.IsStoring()) ar << m_radius << (CObject*)m_pLinked;
        else {
            ar >> m_radius;
            CObject* p = nullptr;
            ar >> p;
            // The pointer is read as a plain CObject, so the class is checked here: a null or an
            // object that is not a CShape leaves m_pLinked null.
            m_pLinked = DYNAMIC_DOWNCAST(CShape, p);
        }
    }
    double m_radius { 0 };
    // Not owned: no destructor deletes it, so whoever loads a circle must also free the linked
    // shape, and only once even if several circles share it.
    CShape* m_pLinked { nullptr };
};
// The schema number 2 is stored with the class; SchemaOfTheObjectBeingReadIsKnown expects it back.
IMPLEMENT_SERIAL(CCircle, CShape, 2)

class CUnrelated : public CObject {
    DECLARE_SERIAL(CUnrelated)
public:
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) ar << m_n;
        else ar >> m_n;
    }
    LONG m_n { 7 };
};
IMPLEMENT_SERIAL(CUnrelated, CObject, 1)

}  // namespace archive_test

namespace {

using namespace archive_test;

TEST(RuntimeClass, KindOfAndDowncasts) {
    CCircle circle;
    CShape shape;
    CObject* p = &circle;
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(shape.IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_EQ(DYNAMIC_DOWNCAST(CCircle, p), &circle);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CCircle, (CObject*)&shape), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CShape, (CObject*)nullptr), nullptr);
    EXPECT_EQ(STATIC_DOWNCAST(CShape, p), static_cast<CShape*>(&circle));
    EXPECT_STREQ(CRuntimeClass::FromName("CCircle")->m_lpszClassName, "CCircle");
    // CreateObject returns a heap object the caller must delete, hence the unique_ptr.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CCircle)->CreateObject());
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
}

TEST(Archive, ValuesKeepTheirWindowsWidths) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The casts select the operator and thereby the number of bytes written; a changed cast
        // shifts every later value.
        ar << (BYTE)0x12 << (WORD)0x3456 << (LONG)-2 << (DWORD)0x89ABCDEF << 1.5f << 2.25 << (LONGLONG)-5 << true << 'x';
    }
    // The sizes add up to 33 bytes, which leaves no room for padding or type marks between values.
    EXPECT_EQ(file.GetLength(), 1u + 2 + 4 + 4 + 4 + 8 + 8 + 1 + 1);
    const auto& b = file.Data();
    EXPECT_EQ(b[0], 0x12);
    EXPECT_EQ(b[1], 0x56);  // little-endian
    EXPECT_EQ(b[2], 0x34);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    BYTE by;
    WORD w;
    LONG l;
    DWORD dw;
    float f;
    double d;
    LONGLONG ll;
    bool flag;
    char c;
    ar >> by >> w >> l >> dw >> f >> d >> ll >> flag >> c;
    EXPECT_EQ(by, 0x12);
    EXPECT_EQ(w, 0x3456);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(dw, 0x89ABCDEFu);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 2.25);
    EXPECT_EQ(ll, -5);
    EXPECT_TRUE(flag);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(ar.IsError(), CArchive::none);
}

struct StringCase {
    // Counted in bytes, not characters: a two-byte GBK character counts as 2.
    int length;
    size_t prefixBytes;  // MFC's length prefix: 1, 3 or 7 bytes
};
class ArchiveStringTest : public ::testing::TestWithParam<StringCase> {};

TEST_P(ArchiveStringTest, StringsCarryMfcLengthPrefix) {
    CString s(std::string((size_t)GetParam().length, 'a'));
    // SetAt needs an existing position, so the empty string must skip this.
    if (GetParam().length >= 2) {
        s.SetAt(0, (char)0xD0);  // GBK bytes pass unchanged
        s.SetAt(1, (char)0xD0);
    }
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << s;
    }
    EXPECT_EQ(file.GetLength(), GetParam().prefixBytes + (size_t)GetParam().length);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CString back;
    ar >> back;
    EXPECT_TRUE(back == s);
    EXPECT_EQ(ar.IsError(), CArchive::none);
}

// The cases sit on both sides of each switch. 254 is the last length held in one byte, since 255
// (0xFF) marks a longer form: 1 + 2 = 3 bytes. 65535 (0xFFFF) is again a marker, followed by a
// 4-byte length: 1 + 2 + 4 = 7.
INSTANTIATE_TEST_SUITE_P(Lengths, ArchiveStringTest, ::testing::Values(
    StringCase{0, 1}, StringCase{5, 1}, StringCase{254, 1}, StringCase{255, 3}, StringCase{65534, 3},
    StringCase{65535, 7}, StringCase{70000, 7}));

TEST(Archive, ObjectsComeBackByClassWithSharedPointersKept) {
    TempDir dir;
    std::string path = dir / "shapes.dat";
    {
        CShape a;
        a.m_rect = CRect(1, 2, 3, 4);
        a.m_color = RGB(255, 0, 0);
        a.m_name = "甲";
        CCircle c1, c2;
        c1.m_radius = 3.5;
        c1.m_pLinked = &a;
        c2.m_radius = 4.5;
        c2.m_pLinked = &a;  // the same object twice: written once
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        // Declared after the file and the shapes, so it is destroyed first, while the file is
        // still open; the file then closes before the path is opened for reading.
        CArchive ar(&f, CArchive::store);
        ar << (CObject*)&a << (CObject*)&c1 << (CObject*)&c2 << (CObject*)nullptr;
    }
    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CShape* a = nullptr;
    CCircle* c1 = nullptr;
    CCircle* c2 = nullptr;
    // Starts non-null so that the check below proves the load itself stored the null.
    CObject* none = reinterpret_cast<CObject*>(1);
    ar >> a >> c1 >> c2 >> none;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c1, nullptr);
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(a->m_rect, CRect(1, 2, 3, 4));
    EXPECT_EQ(a->m_color, RGB(255, 0, 0));
    EXPECT_TRUE(a->m_name == "甲");
    EXPECT_EQ(c1->m_radius, 3.5);
    EXPECT_EQ(c2->m_radius, 4.5);
    EXPECT_EQ(c1->m_pLinked, a);
    EXPECT_EQ(c2->m_pLinked, a);
    EXPECT_EQ(ar.IsError(), CArchive::none);
    // Both circles link to this same shape, so it is deleted once here and not through them.
    delete a;
    delete c1;
    delete c2;
}

TEST(Archive, SchemaOfTheObjectBeingReadIsKnown) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CCircle c;
        ar.WriteObject(&c);
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    UINT schema = 0;
    // Reads just the class record and creates no object, so there is nothing to delete.
    const CRuntimeClass* cls = ar.ReadClass(nullptr, &schema);
    ASSERT_EQ(cls, RUNTIME_CLASS(CCircle));
    EXPECT_EQ(schema, 2u);
}

TEST(Archive, ObjectOfAnotherClassThanAskedIsRefused) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CUnrelated u;
        ar << (CObject*)&u;
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CShape* p = reinterpret_cast<CShape*>(1);
    ar >> p;
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(ar.IsError(), CArchive::badClass);
}

struct DamageCase {
    const char* name;
    std::vector<BYTE> bytes;
    int error;
};
class ArchiveDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ArchiveDamageTest, DamagedObjectIsNullNeverAnOverread) {
    const auto& c = GetParam();
    CMemFile file(c.bytes.data(), (UINT)c.bytes.size());
    CArchive ar(&file, CArchive::load);
    CObject* p = reinterpret_cast<CObject*>(1);
    ar >> p;
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(ar.IsError(), c.error);
}

// Tags are little-endian WORDs. 0xFFFF announces a new class: schema, name length, name. So FF FF
// 01 00 03 00 means schema 1 and a three-letter name. 05 80 is 0x8005, the class bit 0x8000 with
// index 5, and 03 00 refers back to object 3; neither was defined earlier in the data.
INSTANTIATE_TEST_SUITE_P(Inputs, ArchiveDamageTest, ::testing::Values(
    DamageCase{"empty", {}, CArchive::endOfFile},
    DamageCase{"half a tag", {0xFF}, CArchive::endOfFile},
    DamageCase{"unknown class", {0xFF, 0xFF, 1, 0, 3, 0, 'C', 'Q', 'Z'}, CArchive::badClass},
    DamageCase{"name cut short", {0xFF, 0xFF, 1, 0, 40, 0, 'C', 'S'}, CArchive::endOfFile},
    DamageCase{"class index never defined", {0x05, 0x80}, CArchive::badIndex},
    DamageCase{"object index never defined", {0x03, 0x00}, CArchive::badIndex},
    // CShape's data stops in the middle of its rectangle.
    DamageCase{"data cut short", {0xFF, 0xFF, 1, 0, 6, 0, 'C', 'S', 'h', 'a', 'p', 'e', 1, 0}, CArchive::endOfFile}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "half a tag"
        // becomes "half_a_tag".
        std::string n = info.param.name;
        for (char& ch : n) if (ch == ' ') ch = '_';
        return n;
    });

TEST(Archive, StringWithHugeLengthStopsAtTheEnd) {
    // 0xFF, 0xFFFF, then a length of 4 GB with three bytes behind it.
    std::vector<BYTE> bytes {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'};
    CMemFile file(bytes.data(), (UINT)bytes.size());
    CArchive ar(&file, CArchive::load);
    CString s;
    ar >> s;
    EXPECT_EQ(ar.IsError(), CArchive::endOfFile);
    // The bytes that were present are kept even though the load reports an error.
    EXPECT_TRUE(s == "abc");
}

TEST(Archive, CountsAndLines) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteCount(12);
        // Too large for a WORD (maximum 65535), so the two counts cover both the short and the
        // long form.
        ar.WriteCount(70000);
        ar.WriteString("第一行\r\n");
        // Without a line end, this line is closed by the end of the file: ReadString still returns
        // true for it, and false only on the next call, when nothing is left.
        ar.WriteString("second");
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ar.ReadCount(), 12u);
    EXPECT_EQ(ar.ReadCount(), 70000u);
    CString line;
    EXPECT_TRUE(ar.ReadString(line));
    EXPECT_TRUE(line == "第一行");
    EXPECT_TRUE(ar.ReadString(line));
    EXPECT_TRUE(line == "second");
    EXPECT_FALSE(ar.ReadString(line));
}

}  // namespace
