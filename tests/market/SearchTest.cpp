/*
 * Checks the typed key comparison first, then the two binary searches over sorted records that
 * take the same key types. Tables of cases pin down single results and edge ranges. A last test
 * runs generated arrays with duplicates and checks each answer against its neighbours, which
 * covers combinations the tables leave out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "market/Utilities.h"

namespace {

// Gives the value's bytes in memory order, so that text and numeric keys can share the string
// fields of a case.
template <class T>
std::string Bytes(T v) {
    return std::string((const char*)&v, sizeof v);
}

}  // namespace

// ---- CompareTypedKey ----

struct KeyCase {
    const char* what;
    // A positive type is the number of text bytes to compare at most; numeric keys use the KEY_
    // codes. The cases for 0 and -10 expect any two keys to count as equal.
    int16_t type;
    std::string a, b;
    int expected;
};
class CompareTypedKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CompareTypedKeyTest, ComparesByType) {
    const auto& c = GetParam();
    // Keys sit unaligned inside packed records.
    std::string a = "x" + c.a, b = "y" + c.b;
    EXPECT_EQ(CompareTypedKey(a.data() + 1, b.data() + 1, c.type), c.expected) << c.what;
    // Swapping the keys must flip the sign, so each case tests both directions, and equal keys
    // must stay at 0.
    EXPECT_EQ(CompareTypedKey(b.data() + 1, a.data() + 1, c.type), -c.expected) << c.what << " reversed";
}

// Text comparison stops at a zero byte, so "ABC" followed by zeros equals "ABCD", while a blank is
// compared as a character and sorts below 'D'. In the GBK case 0xB0 must rank above 'A' (0x41),
// which fails if bytes are taken as signed. For KEY_U32_DESC the result is turned round: 5 against
// 7 gives 1, because the larger number comes first.
INSTANTIATE_TEST_SUITE_P(Types, CompareTypedKeyTest, ::testing::Values(
    KeyCase{"prefix is equal", 6, std::string("ABC\0\0\0", 6), "ABCD", 0},
    KeyCase{"blank-padded is not a prefix", 6, "ABC   ", "ABCD", -1},
    KeyCase{"only n bytes", 2, "ABX", "ABY", 0},
    KeyCase{"text differs", 3, "ABD", "ABC", 1},
    KeyCase{"GBK bytes unsigned", 4, "\xB0\xA1", "AB", 1},
    KeyCase{"empty text equals all", 4, std::string("\0AAA", 4), "ZZZZ", 0},
    KeyCase{"type 0", 0, "A", "B", 0},
    KeyCase{"i32", KEY_I32, Bytes<int32_t>(-1), Bytes<int32_t>(1), -1},
    KeyCase{"i32 second code", KEY_I32_B, Bytes<int32_t>(-5), Bytes<int32_t>(-7), 1},
    KeyCase{"u32", KEY_U32, Bytes<uint32_t>(0xFFFFFFFF), Bytes<uint32_t>(1), 1},
    KeyCase{"u32 second code", KEY_U32_B, Bytes<uint32_t>(0x80000000u), Bytes<uint32_t>(2), 1},
    KeyCase{"i32 equal", KEY_I32, Bytes<int32_t>(42), Bytes<int32_t>(42), 0},
    KeyCase{"i16", KEY_I16, Bytes<int16_t>(-2), Bytes<int16_t>(3), -1},
    KeyCase{"u16", KEY_U16, Bytes<uint16_t>(0xFFFE), Bytes<uint16_t>(3), 1},
    KeyCase{"float", KEY_FLOAT, Bytes<float>(1.5f), Bytes<float>(1.25f), 1},
    KeyCase{"double", KEY_DOUBLE, Bytes<double>(-0.5), Bytes<double>(0.5), -1},
    KeyCase{"u32 larger first", KEY_U32_DESC, Bytes<uint32_t>(5), Bytes<uint32_t>(7), 1},
    KeyCase{"u32 larger first, high bit", KEY_U32_DESC, Bytes<uint32_t>(0x80000000u), Bytes<uint32_t>(7), -1},
    KeyCase{"below -9", -10, Bytes<int32_t>(1), Bytes<int32_t>(2), 0}));

// ---- binary searches over records {char tag; i32 key} ----

#pragma pack(push, 1)
struct TestRecord {
    char tag;
    // Packing puts the key at offset 1 in a record of 5 bytes, so it is unaligned in memory.
    // RangeOf passes on both numbers.
    int32_t key;
};
#pragma pack(pop)

namespace {

std::vector<TestRecord> Records(std::initializer_list<int32_t> keys) {
    std::vector<TestRecord> v;
    for (int32_t k : keys) v.push_back(TestRecord { 'r', k });
    return v;
}

// Both bounds are inclusive, so five records are 0 to 4. The range refers to the vector's own
// storage, so the vector must outlive it and must not grow meanwhile.
SortedRecordRange RangeOf(const std::vector<TestRecord>& v, int low, int high, int16_t type = KEY_I32) {
    return SortedRecordRange { v.data(), (int16_t)sizeof(TestRecord), 1, type, (int16_t)low, (int16_t)high };
}

}  // namespace

struct SearchCase {
    const char* what;
    int low, high;
    int32_t key;
    // The index counts from the start of the array, not from low: key 40 in the range 1 to 3 gives
    // 3. A missing key gives -1.
    int expected;
};
class BinarySearchRecordsTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(BinarySearchRecordsTest, FindsEqualKey) {
    const auto& c = GetParam();
    auto v = Records({ 10, 20, 30, 40, 50 });
    auto range = RangeOf(v, c.low, c.high);
    EXPECT_EQ(BinarySearchRecords(&range, &c.key), c.expected) << c.what;
}

// The reversed and outside cases look for keys that do exist in the array, so they fail if the
// search strays beyond its bounds.
INSTANTIATE_TEST_SUITE_P(Cases, BinarySearchRecordsTest, ::testing::Values(
    SearchCase{"first", 0, 4, 10, 0},
    SearchCase{"last", 0, 4, 50, 4},
    SearchCase{"middle", 0, 4, 30, 2},
    SearchCase{"absent between", 0, 4, 25, -1},
    SearchCase{"absent below", 0, 4, 5, -1},
    SearchCase{"absent above", 0, 4, 55, -1},
    SearchCase{"empty", 0, -1, 10, -1},
    SearchCase{"reversed", 3, 1, 20, -1},
    SearchCase{"outside the sub-range", 1, 3, 10, -1},
    SearchCase{"inside the sub-range", 1, 3, 40, 3},
    SearchCase{"single", 2, 2, 30, 2}));

TEST(BinarySearchRecords, DuplicatesGiveOneOfThem) {
    auto v = Records({ 10, 30, 30, 30, 50 });
    auto range = RangeOf(v, 0, 4);
    int32_t key = 30;
    int i = BinarySearchRecords(&range, &key);
    // The value 30 fills indexes 1 to 3, and the search may return whichever it meets first.
    ASSERT_GE(i, 1);
    EXPECT_LE(i, 3);
}

TEST(BinarySearchRecords, LargerFirstOrder) {
    auto v = Records({ 50, 40, 30, 20, 10 });
    // The array falls from 50 to 10, which is ascending order for this key type. With a plain
    // numeric type the search would turn the wrong way.
    auto range = RangeOf(v, 0, 4, KEY_U32_DESC);
    for (int i = 0; i < 5; ++i) {
        int32_t key = v[(size_t)i].key;
        EXPECT_EQ(BinarySearchRecords(&range, &key), i);
    }
}

struct InsertCase {
    const char* what;
    std::vector<int32_t> keys;
    int low, high;
    int32_t key;
    int expected;
    // The value expected in out: 0 means the key is at the returned index, 1 that it belongs
    // before that record, 2 that it goes after the last one.
    int where;  // -1: out untouched
};
class BinarySearchInsertPosTest : public ::testing::TestWithParam<InsertCase> {};

TEST_P(BinarySearchInsertPosTest, PlacesKey) {
    const auto& c = GetParam();
    std::vector<TestRecord> v;
    for (int32_t k : c.keys) v.push_back(TestRecord { 'r', k });
    auto range = RangeOf(v, c.low, c.high);
    // A value other than 0, 1 and 2, so that a call which leaves out alone can be told apart.
    BYTE out = 0xAA;
    EXPECT_EQ(BinarySearchInsertPos(&range, &c.key, &out), c.expected) << c.what;
    EXPECT_EQ(out, c.where < 0 ? 0xAA : c.where) << c.what;
}

// For 10, 20, 30 the key 25 gives index 2 with 1, and 40 gives index 3 with 2. Appending to a
// sub-range returns high + 1 even where the array has a record: 35 in the range 1 to 2 gives 3,
// where 40 stands. Bounds 0 and -1 count as empty and accept the key, but 2 and 1 are refused with
// -1.
INSTANTIATE_TEST_SUITE_P(Cases, BinarySearchInsertPosTest, ::testing::Values(
    InsertCase{"empty range", {}, 0, -1, 7, 0, 2},
    InsertCase{"between", { 10, 20, 30 }, 0, 2, 25, 2, 1},
    InsertCase{"after the last", { 10, 20, 30 }, 0, 2, 40, 3, 2},
    InsertCase{"before the first", { 10, 20, 30 }, 0, 2, 5, 0, 1},
    InsertCase{"equal last", { 10, 20, 30 }, 0, 2, 30, 2, 0},
    InsertCase{"equal first", { 10, 20, 30 }, 0, 2, 10, 0, 0},
    InsertCase{"equal middle of many", { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, 0, 8, 5, 4, 0},
    InsertCase{"single, before", { 10 }, 0, 0, 5, 0, 1},
    InsertCase{"single, after", { 10 }, 0, 0, 15, 1, 2},
    InsertCase{"sub-range, append after its high", { 10, 20, 30, 40 }, 1, 2, 35, 3, 2},
    InsertCase{"reversed range", { 10, 20, 30 }, 2, 1, 15, -1, -1}));

// Every key against arrays of every size with duplicates, against the plain definition.
TEST(BinarySearchInsertPos, AgreesWithOrderForEveryKey) {
    // The fixed seed repeats the same arrays on each run, so a failing trial can be reproduced.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; ++trial) {
        int n = 1 + trial % 14;
        std::vector<TestRecord> v;
        int32_t k = 0;
        for (int i = 0; i < n; ++i) {
            // Keys stay even, so every odd key tried below is absent.
            k += (int32_t)(rng() % 3) * 2;  // steps 0, 2, 4: duplicates and gaps
            v.push_back(TestRecord { 'r', k });
        }
        int low = (int)(rng() % (unsigned)n);
        // High is at least low and at most n - 1, so the range is never empty here.
        int high = low + (int)(rng() % (unsigned)(n - low));
        auto range = RangeOf(v, low, high);
        // Running from one below the lowest key to one above the highest reaches all three
        // outcomes in each range.
        for (int32_t key = v[(size_t)low].key - 1; key <= v[(size_t)high].key + 1; ++key) {
            BYTE out = 0xAA;
            int r = BinarySearchInsertPos(&range, &key, &out);
            SCOPED_TRACE(testing::Message() << "trial " << trial << " key " << key << " -> " << r << "/" << (int)out);
            ASSERT_GE(r, low);
            ASSERT_LE(r, high + 1);
            if (out == 0) {
                // Stops the test before the index is used, since high + 1 is valid only for an
                // append and may lie past the array.
                ASSERT_LE(r, high);
                EXPECT_EQ(v[(size_t)r].key, key);
            } else if (out == 1) {
                ASSERT_LE(r, high);
                EXPECT_GT(v[(size_t)r].key, key);
                // The record before must be smaller, which makes r the first larger one. At low
                // there is no earlier record within the range to compare.
                if (r > low) {
                    EXPECT_LT(v[(size_t)r - 1].key, key);
                }
            } else {
                ASSERT_EQ(out, 2);
                EXPECT_EQ(r, high + 1);
                EXPECT_LT(v[(size_t)high].key, key);
            }
        }
    }
}
