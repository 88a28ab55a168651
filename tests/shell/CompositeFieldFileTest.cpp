// "FmFld.dat": the 356-byte link records as the file holds them, with the field's last value a
// double at an odd offset, and a file cut inside a record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "market/CompositeFields.h"
#include "shell/FrameDataFiles.h"
#include "tests/market/ProgramFolder.h"

namespace {

class CompositeFieldFileTest : public ProgramFolder {
protected:
    void TearDown() override {
        g_CompositeFieldLinks.RemoveAll();
        g_CompositeLinksChanged = 0;
        ProgramFolder::TearDown();
    }
};

// One link as its bytes: contract A "0rb0405" whole product, B "0rb0410" second month, one
// field "MACD"/"价差" with two parameters, 3 decimals, id 4097 and its last value.
std::string LinkBytes(double lastValue) {
    std::string b(356, '\0');
    std::memcpy(&b[0], "0rb0405", 7);
    b[7] = 0, b[8] = 0, b[9] = (char)0xFF;
    std::memcpy(&b[10], "0rb0410", 7);
    b[19] = 2;
    const int16_t stamp = 321;
    std::memcpy(&b[40], &stamp, 2);
    const size_t field = 46;
    std::memcpy(&b[field], "MACD", 4);
    std::memcpy(&b[field + 9], "价差", 4);
    b[field + 26] = 2;
    const float params[2] = { 12, 26 };
    std::memcpy(&b[field + 27], params, sizeof params);
    b[field + 51] = 3;
    const uint16_t id = 4097;
    std::memcpy(&b[field + 52], &id, 2);
    std::memcpy(&b[field + 54], &lastValue, 8);
    return b;
}

TEST_F(CompositeFieldFileTest, RecordsLoadFieldByField) {
    Write("FmFld.dat", LinkBytes(-12.625) + LinkBytes(3.5));
    LoadCompositeFieldLinks();
    ASSERT_EQ(g_CompositeFieldLinks.GetSize(), 2);
    const CompositeFieldLink& link = g_CompositeFieldLinks[1];
    EXPECT_EQ(std::memcmp(&link.contractA.key, "0rb0405", 7), 0);
    EXPECT_EQ(link.contractA.selector, CODE_PRODUCT);
    EXPECT_EQ(link.related[0].selector, 2);
    EXPECT_EQ(link.related[1].key.market, 0);
    EXPECT_EQ(link.stamps[0], 321);
    const CompositeFieldDef& field = link.fields[0];
    EXPECT_STREQ(field.formulaName, "MACD");
    EXPECT_STREQ(field.fieldName, "价差");
    EXPECT_EQ(field.paramCount, 2);
    float second = 0;
    std::memcpy(&second, field.params[1], 4);
    EXPECT_EQ(second, 26.0f);
    EXPECT_EQ(field.decimals, 3);
    EXPECT_EQ(field.fieldId, 4097);
    const double value = field.lastValue;  // read by value: the field is not aligned
    EXPECT_EQ(value, 3.5);
    const double first = g_CompositeFieldLinks[0].fields[0].lastValue;
    EXPECT_EQ(first, -12.625);
    EXPECT_EQ(link.fields[1].formulaName[0], 0);
}

TEST_F(CompositeFieldFileTest, ChangedLinksAreWrittenBackByteForByte) {
    const std::string bytes = LinkBytes(-12.625) + LinkBytes(3.5);
    Write("FmFld.dat", bytes);
    LoadCompositeFieldLinks();
    std::remove(Native("FmFld.dat").c_str());
    SaveChangedDataFiles();  // not marked changed: nothing written
    EXPECT_EQ(Read("FmFld.dat"), "");
    g_CompositeLinksChanged = 1;
    SaveChangedDataFiles();
    EXPECT_EQ(Read("FmFld.dat"), bytes);
    EXPECT_EQ(g_CompositeLinksChanged, 0);
}

TEST_F(CompositeFieldFileTest, ACutRecordIsLeftOut) {
    Write("FmFld.dat", LinkBytes(1) + LinkBytes(2).substr(0, 100));
    LoadCompositeFieldLinks();
    EXPECT_EQ(g_CompositeFieldLinks.GetSize(), 1);
    Write("FmFld.dat", LinkBytes(1).substr(0, 355));
    LoadCompositeFieldLinks();
    EXPECT_EQ(g_CompositeFieldLinks.GetSize(), 0);
}

}  // namespace
