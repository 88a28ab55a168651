/*
 * Checks the string, collection and rectangle types against fixed values. Text is held as GBK
 * bytes, where a Chinese character takes two bytes and the second may equal an ASCII character, so
 * lengths and positions count bytes and many cases look for an operation that takes half a
 * character for a whole one. Later cases write Chinese text straight into the source, so they
 * depend on the literals being GBK, which the first case checks. The cases share no changing state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Collections.h"
#include "platform/core/Gbk.h"
#include "platform/core/Rect.h"
#include "platform/core/String.h"

// "中文" in GBK is D6 D0 CE C4; 0x5C '\' is the trail byte of "癨" (B0 5C) and of "\xD6\x5C".
static const char kZhongWen[] = "\xD6\xD0\xCE\xC4";

// Compiled as UTF-8, the first literal would be six bytes instead of four, and the byte limits and
// positions below would be wrong.
TEST(GbkLiterals, SourceLiteralsAreGbkBytes) {
    EXPECT_EQ(std::string("中文"), std::string(kZhongWen));
    EXPECT_EQ(std::string("行情主站"), std::string("\xD0\xD0\xC7\xE9\xD6\xF7\xD5\xBE"));
}

TEST(GbkConversion, RoundTripsThroughUtf8) {
    std::string utf8 = platform::GbkToUtf8("中文ABC");
    // The literal is split because A, B and C are hex digits and would be read as part of the \x87
    // escape.
    EXPECT_EQ(utf8, "\xE4\xB8\xAD\xE6\x96\x87" "ABC");
    EXPECT_EQ(platform::Utf8ToGbk(utf8), std::string("中文ABC"));
}

// The limit counts bytes, not characters.
struct CutCase { const char* text; size_t limit; const char* expected; };
class GbkCutTest : public ::testing::TestWithParam<CutCase> {};
TEST_P(GbkCutTest, NeverSplitsACharacter) {
    const auto& c = GetParam();
    EXPECT_EQ(platform::GbkCut(c.text, c.limit), std::string(c.expected));
}
// With a limit of 3 the third byte is the first half of the second character, so the cut falls
// back to 2. After a leading "a" the same limit fits exactly: 1 + 2.
INSTANTIATE_TEST_SUITE_P(Limits, GbkCutTest, ::testing::Values(
    CutCase{"中文", 4, "中文"}, CutCase{"中文", 3, "中"}, CutCase{"中文", 1, ""},
    CutCase{"a中文", 2, "a"}, CutCase{"a中文", 3, "a中"}, CutCase{"", 5, ""}));

TEST(CStringGbk, SearchesNeverMatchATrailByte) {
    CString s("\xB0\x5C" "a\\b");  // a character whose trail byte is '\', then "a\b"
    // The bytes are B0, 5C, a, 5C, b. A bytewise search would stop at 1, inside the character; the
    // real backslash is at 3.
    EXPECT_EQ(s.Find('\\'), 3);
    EXPECT_EQ(s.ReverseFind('\\'), 3);
    EXPECT_EQ(s.Find("\\"), 3);
    EXPECT_EQ(s.FindOneOf("\\b"), 3);
    CString r = s;
    EXPECT_EQ(r.Replace('\\', '/'), 1);
    EXPECT_EQ(std::string(r), std::string("\xB0\x5C" "a/b"));
    CString u("\xB0\x5C" "ab");
    u.MakeUpper();
    EXPECT_EQ(std::string(u), std::string("\xB0\x5C" "AB"));
    CString t("\xB0\x5C");
    t.TrimRight('\\');
    EXPECT_EQ(t.GetLength(), 2);
    // CE is the lead byte of the second character; removing it would leave C4 behind alone.
    EXPECT_EQ(CString("中文").Remove('\xCE'), 0);
}

TEST(CStringOps, MfcSemantics) {
    CString s("  Hello, World  ");
    s.Trim();
    EXPECT_EQ(s, "Hello, World");
    EXPECT_EQ(s.Left(5), "Hello");
    EXPECT_EQ(s.Right(5), "World");
    EXPECT_EQ(s.Mid(7), "World");
    EXPECT_EQ(s.Mid(7, 2), "Wo");
    EXPECT_EQ(s.Mid(40), "");
    EXPECT_EQ(s.Left(100), s);
    EXPECT_EQ(s.Find("o"), 4);
    EXPECT_EQ(s.Find('o', 5), 8);
    EXPECT_EQ(s.Find("xyz"), -1);
    EXPECT_EQ(s.CompareNoCase("HELLO, world"), 0);
    EXPECT_LT(s.Compare("Hz"), 0);
    s.Insert(0, "[");
    // The text is "[Hello, World" here; seven bytes from index 1 are "Hello, ".
    s.Delete(1, 7);
    EXPECT_EQ(s, "[World");
    CString f;
    f.Format("%05d|%-3s|%.2f", 42, "ab", 1.5);
    EXPECT_EQ(f, "00042|ab |1.50");
    CString big;
    big.Format("%s", std::string(1000, 'x').c_str());
    EXPECT_EQ(big.GetLength(), 1000);
    char* buf = f.GetBuffer(64);
    std::snprintf(buf, 64, "abc");
    // The new length, 3, is taken from the terminating zero that snprintf wrote.
    f.ReleaseBuffer();
    EXPECT_EQ(f, "abc");
    CString rev("a中b");
    rev.MakeReverse();
    EXPECT_EQ(rev, "b中a");
    int pos = 0;
    CString list("1;22;;333");
    EXPECT_EQ(list.Tokenize(";", pos), "1");
    // The empty field between the two semicolons is skipped, not returned.
    EXPECT_EQ(list.Tokenize(";", pos), "22");
    EXPECT_EQ(list.Tokenize(";", pos), "333");
    EXPECT_EQ(list.Tokenize(";", pos), "");
    EXPECT_EQ(pos, -1);
}

struct Rec { int a; char name[6]; };

TEST(CArraySetSize, KeepsOldElementsAndZeroFillsNew) {
    CArray<Rec> arr;
    arr.SetSize(2, 10);
    arr[0] = Rec{1, "abc"};
    arr[1] = Rec{2, "de"};
    // A grow size of -1 keeps the one set before.
    arr.SetSize(5, -1);
    ASSERT_EQ(arr.GetSize(), 5);
    EXPECT_EQ(arr[0].a, 1);
    EXPECT_STREQ(arr[1].name, "de");
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(arr[i].a, 0);
        // All six bytes are compared, as a C string comparison would stop at the first zero.
        EXPECT_EQ(std::string(arr[i].name, 6), std::string(6, '\0'));
    }
    arr.SetSize(1);
    EXPECT_EQ(arr.GetSize(), 1);
    EXPECT_EQ(arr[0].a, 1);
    arr.InsertAt(0, Rec{9, "z"});
    arr.RemoveAt(1);
    EXPECT_EQ(arr[0].a, 9);
    EXPECT_EQ(arr.GetSize(), 1);
}

TEST(CollectionsLists, ListAndMapByPosition) {
    CStringList list;
    list.AddTail("b");
    list.AddHead("a");
    list.AddTail("c");
    CString joined;
    for (POSITION p = list.GetHeadPosition(); p;) joined += list.GetNext(p);
    EXPECT_EQ(joined, "abc");
    list.RemoveAt(list.Find("b"));
    EXPECT_EQ(list.GetCount(), 2);

    CMapStringToString map;
    map.SetAt("k1", "v1");
    map["k2"] = "v2";
    CString v;
    EXPECT_TRUE(map.Lookup("k2", v));
    EXPECT_EQ(v, "v2");
    int n = 0;
    CString k;
    // Only the count is checked, since a map promises no order.
    for (POSITION p = map.GetStartPosition(); p; ++n) map.GetNextAssoc(p, k, v);
    EXPECT_EQ(n, 2);
}

TEST(CRectSemantics, HalfOpenAndIntersections) {
    CRect r(0, 0, 10, 5);
    EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
    EXPECT_FALSE(r.PtInRect(CPoint(10, 0)));
    EXPECT_FALSE(r.PtInRect(CPoint(0, 5)));
    CRect x;
    // The rectangles touch at x = 10, which belongs to the second alone, so nothing is shared.
    EXPECT_FALSE(x.IntersectRect(&r, CRect(10, 0, 20, 5)));
    EXPECT_TRUE(x.IsRectNull());
    EXPECT_TRUE(x.IntersectRect(&r, CRect(5, 2, 20, 20)));
    EXPECT_EQ(x, CRect(5, 2, 10, 5));
    // The low word, 3, is x; the high word FFFE is read as signed, giving -2.
    EXPECT_EQ(CPoint((DWORD)0xFFFE0003).y, -2);
}
