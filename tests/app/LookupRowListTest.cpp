#include <gtest/gtest.h>

#include "app/LookupRowList.h"

namespace {

std::vector<LookupRow> Rows(std::initializer_list<UINT> keys, const char* text) {
    std::vector<LookupRow> rows;
    for (UINT key : keys) {
        LookupRow r;
        r.key = key;
        r.texts[0] = text;
        rows.push_back(r);
    }
    return rows;
}

LookupRow Row(UINT key, const char* text) { return Rows({ key }, text)[0]; }

// The index follows the rows through deletes and appends: each rewrite lands on its row.
TEST(LookupRowListTest, RewriteFindsTheRowOfItsKeyAfterDeletesAndAppends) {
    CLookupRowList list;
    list.Append(Rows({ 0x10000, 0x10001, 0x20000, 0x20001 }, "a"));
    EXPECT_TRUE(list.Rewrite(Row(0x20001, "b")));
    EXPECT_EQ(list.DeleteRange(0x10000, 0x20000), 2);
    list.Append(Rows({ 0x10000000, 0x20002 }, "c"));
    EXPECT_TRUE(list.Rewrite(Row(0x20002, "d")));
    EXPECT_TRUE(list.Rewrite(Row(0x20000, "e")));
    EXPECT_FALSE(list.Rewrite(Row(0x10001, "gone")));

    ASSERT_EQ(list.size(), 4u);
    const UINT keys[] = { 0x20000, 0x20001, 0x10000000, 0x20002 };
    const char* texts[] = { "e", "b", "c", "d" };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].key, keys[i]);
        EXPECT_EQ(list[i].texts[0], texts[i]) << i;
    }
}

// A key given twice: the first row keeps it, as a scan from the top would find it.
TEST(LookupRowListTest, FirstRowOfARepeatedKeyIsRewritten) {
    CLookupRowList list;
    list.Append(Rows({ 7, 8 }, "a"));
    list.Find(7);  // indexed before the repeat comes
    list.Append(Rows({ 7 }, "b"));
    EXPECT_TRUE(list.Rewrite(Row(7, "c")));
    EXPECT_EQ(list[0].texts[0], "c");
    EXPECT_EQ(list[2].texts[0], "b");
}

}  // namespace
