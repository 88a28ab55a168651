// The subscription set: unique entries, an option's underlying, the rebuild from the composite
// links and the price alerts, and appends from other threads; composite field ids.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "market/CompositeFields.h"
#include "market/PriceAlerts.h"
#include "market/SubscribedContracts.h"
#include "tests/market/InstrumentFixture.h"

namespace {

// Futures: 0 m2405, 1 m2405 call, 2 m2405 put, 3 an option on option 1, 4 an option whose
// underlying is outside the table, 5 rb2405, 6 rb2410 (rb listed in its variety row).
enum { M, CALL, PUT, OPTION_ON_OPTION, LOST_UNDERLYING, RB05, RB10 };

// Installs a futures table of seven entries whose positions are the enum values above, so the Add
// calls in SetUp must keep the enum's order. Tests name contracts by those positions and read the
// result as a list of codes.
class SubscribedContractsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FuturesTableBuilder b;
        b.AddFutures('1', "m0405", "豆粕2405", "m2405", 1);
        b.Add('1', "m05C30", "", "m2405-C-3000", KIND_OPTION, (int16_t)b.AddProduct(0), 1, 0);
        b.Add('1', "m05P30", "", "m2405-P-3000", KIND_OPTION, (int16_t)b.AddProduct(0), 1, 0);
        b.Add('1', "m05O30", "", "m2405-OO", KIND_OPTION, (int16_t)b.AddProduct(0), 1, 0);
        b.Add('1', "m05L30", "", "m2405-L", KIND_OPTION, (int16_t)b.AddProduct(0), 1, 0);
        b.AddFutures('0', "rb0405", "螺纹2405", "rb2405", 1);
        b.AddFutures('0', "rb0410", "螺纹2410", "rb2410", 2);
        b.Install();
        // The options point at their underlying by table index, set in the installed contracts:
        // both the call and the put lead to entry 0, m2405.
        g_FuturesContracts[CALL].varietyIndex = M;
        g_FuturesContracts[PUT].varietyIndex = M;
        g_FuturesContracts[OPTION_ON_OPTION].varietyIndex = CALL;
        // Index 99 lies beyond the seven entries, so this option has an underlying that cannot be
        // found.
        g_FuturesContracts[LOST_UNDERLYING].varietyIndex = 99;
        InstallFuturesVarieties({ MakeVariety('0', "rb0") });
        // The order in the variety row makes the months: rb2405 goes in first and is the nearest,
        // rb2410 is the second.
        AddToVarietyRow(VarietyIndexOf('0', "rb0"), RB05);
        AddToVarietyRow(VarietyIndexOf('0', "rb0"), RB10);
    }
    // The set, the links, the id counter and the alerts are process-wide, so each test has to hand
    // them back empty, with the counter at its first id and the alerts switched off.
    void TearDown() override {
        g_SubscribedContracts.RemoveAll();
        g_CompositeFieldLinks.RemoveAll();
        g_NextCompositeFieldId = FIRST_COMPOSITE_FIELD_ID;
        g_PriceAlerts.RemoveAll();
        g_PriceAlertsOn = 0;
    }
    static CodeItem Futures(int index) { return CodeItem { g_FuturesTable[index].key, (int16_t)index, CODE_EXACT }; }
    static std::vector<std::string> Codes() {
        std::vector<std::string> codes;
        // A six-character code fills its field and may have no terminator, hence the bounded
        // length.
        for (const CodeItem& item : CopySubscribedContracts()) codes.emplace_back(item.key.code, strnlen(item.key.code, 6));
        return codes;
    }
    using Codes_ = std::vector<std::string>;
};

TEST_F(SubscribedContractsTest, EntriesAreUniqueInAllTenBytes) {
    const CodeItem rb = Futures(RB05);
    EXPECT_EQ(AddSubscribedContract(&rb), 1);
    EXPECT_EQ(AddSubscribedContract(&rb), 0);
    CodeItem nearest = rb;
    nearest.selector = 1;  // the same contract asked as the nearest month is another entry
    EXPECT_EQ(AddSubscribedContract(&nearest), 1);
    // An item with an empty key is refused with 0, the same answer as for a duplicate or a null
    // pointer.
    const CodeItem empty {};
    EXPECT_EQ(AddSubscribedContract(&empty), 0);
    EXPECT_EQ(AddSubscribedContract(nullptr), 0);
    EXPECT_EQ(Codes(), (Codes_ { "rb0405", "rb0405" }));
}

struct OptionCase { int added; std::vector<std::string> expected; };
class OptionUnderlyingTest : public SubscribedContractsTest, public ::testing::WithParamInterface<OptionCase> {};

// Adding the put stores m05P30 and then its underlying m0405. A second option on the same future
// therefore adds only itself, and adding the future directly adds nothing.
TEST_P(OptionUnderlyingTest, OptionBringsItsFuturesUnderlyingOnce) {
    const CodeItem put = Futures(PUT);
    AddSubscribedContract(&put);  // m0405 is in the set already after this
    const CodeItem item = Futures(GetParam().added);
    AddSubscribedContract(&item);
    EXPECT_EQ(Codes(), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Options, OptionUnderlyingTest, ::testing::Values(
    OptionCase { CALL, { "m05P30", "m0405", "m05C30" } },
    OptionCase { OPTION_ON_OPTION, { "m05P30", "m0405", "m05O30" } },  // its underlying is an option
    OptionCase { LOST_UNDERLYING, { "m05P30", "m0405", "m05L30" } },
    OptionCase { M, { "m05P30", "m0405" } }));

TEST_F(SubscribedContractsTest, OptionUnderlyingNeedsAFuturesExchangeKeyAndAValidIndex) {
    CodeItem foreign = Futures(CALL);
    foreign.key.market = 'P';  // not an exchange whose options carry an underlying
    AddSubscribedContract(&foreign);
    CodeItem stale = Futures(CALL);
    // Index 200 is past the end of the table, so the option is stored alone. It is a separate
    // entry from the one above, because the market byte and the index differ although the code is
    // the same.
    stale.index = 200;
    AddSubscribedContract(&stale);
    EXPECT_EQ(Codes(), (Codes_ { "m05C30", "m05C30" }));
}

// Builds a column definition; an id of 0 means that none has been assigned yet.
CompositeFieldDef Field(const char* name, WORD id = 0) {
    CompositeFieldDef field {};
    strcpy(field.formulaName, "SPREAD");
    strcpy(field.fieldName, name);
    field.decimals = COMPOSITE_OWN_DECIMALS;
    field.fieldId = id;
    return field;
}

// A rebuild starts from an empty set, so the m0405 added first is gone afterwards. Only the
// related contracts of a link are taken, not its contractA: rb2405 is resolved but does not appear
// in the list.
TEST_F(SubscribedContractsTest, RebuildTakesTheRelatedContractsAndTheAlerts) {
    const CodeItem old = Futures(M);
    AddSubscribedContract(&old);
    CompositeFieldLink link {};
    link.contractA = Futures(RB05);
    link.related[0] = Futures(RB10);
    link.related[0].index = -1;  // resolved again before it is added
    link.related[1] = {};        // the first empty one ends the list
    // Stands behind the empty entry and must not be reached; otherwise m05C30 would show up in the
    // codes.
    link.related[2] = Futures(CALL);
    link.fields[0] = Field("价差", 4200);
    g_CompositeFieldLinks.Add(link);
    CompositeFieldLink product {};
    product.contractA = Futures(RB10);
    product.contractA.selector = CODE_PRODUCT;
    product.related[0] = Futures(RB05);
    // Selector 2 on the rb2405 key resolves to the second month, rb2410. Both links thus give the
    // code rb0410, and the two entries stay apart by their selectors.
    product.related[0].selector = 2;  // the second listed month
    g_CompositeFieldLinks.Add(product);
    PriceAlertItem alert {};
    alert.code.key = g_FuturesTable[PUT].key;
    alert.code.index = PUT;
    g_PriceAlerts.Add(alert);

    RebuildSubscribedContracts();
    EXPECT_EQ(Codes(), (Codes_ { "rb0410", "rb0410" }));  // the second as the second month
    EXPECT_EQ(g_CompositeFieldLinks[0].related[0].index, RB10);
    // A whole product stays one, on the nearest month's key.
    EXPECT_EQ(g_CompositeFieldLinks[1].contractA.selector, CODE_PRODUCT);
    EXPECT_EQ(g_CompositeFieldLinks[1].contractA.index, RB05);
    EXPECT_EQ(g_CompositeFieldLinks[1].related[0].selector, 2);
    // The counter moves to one past the highest id found in the links, 4200 here, so that later
    // columns cannot collide with it.
    EXPECT_EQ(g_NextCompositeFieldId, 4201);

    // Alerts count only while they are switched on. The put from the alert then brings its
    // underlying m0405 with it, as a direct add would.
    g_PriceAlertsOn = 1;
    RebuildSubscribedContracts();
    EXPECT_EQ(Codes(), (Codes_ { "rb0410", "rb0410", "m05P30", "m0405" }));
}

TEST_F(SubscribedContractsTest, AppendsFromOtherThreadsMeetReadersUnderTheLock) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::atomic<bool> done { false };
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Each thread has its own index range, thread 3 for example 600 to 799, so the 800
                // items are all different. Market P brings no underlying, which keeps the final
                // count exact.
                CodeItem item = CodeItem { MakeKey('P', "HSI403"), (int16_t)(t * kPerThread + i), CODE_EXACT };
                AddSubscribedContract(&item);
                // The repeated add must be refused even while other threads append; a check made
                // outside the lock could let duplicates through and raise the count above 800.
                AddSubscribedContract(&item);
            }
        });
    }
    std::thread reader([&] {
        while (!done) {
            for (const CodeItem& item : CopySubscribedContracts()) ASSERT_EQ(item.key.market, 'P');
        }
    });
    for (std::thread& w : writers) w.join();
    // Set only after the writers have been joined, so the reader can keep copying the set for as
    // long as it grows.
    done = true;
    reader.join();
    EXPECT_EQ(CopySubscribedContracts().size(), (size_t)(kThreads * kPerThread));
}

TEST_F(SubscribedContractsTest, FieldIdsAreSharedByNameAndNewNamesTakeTheNextFreeId) {
    CompositeFieldLink first {};
    first.contractA = Futures(RB05);
    first.fields[0] = Field("价差", 4100);
    first.fields[1] = Field("比价", 4096);
    CompositeFieldLink second {};
    second.contractA = Futures(RB10);
    second.fields[0] = Field("比价");
    second.fields[1] = Field("新字段");
    second.fields[2] = Field("价差");
    g_CompositeFieldLinks.Add(first);
    g_CompositeFieldLinks.Add(second);
    // The argument is the index of the link to number. Its names are looked up in the other links
    // first: 比价 takes 4096 and 价差 takes 4100 from link 0. The new name gets 4101, one past the
    // highest id in use, although the counter itself still stood at its start.
    AssignCompositeFieldIds(1);  // no rebuild has raised the counter yet
    const CompositeFieldDef* fields = g_CompositeFieldLinks[1].fields;
    EXPECT_EQ(fields[0].fieldId, 4096);
    EXPECT_EQ(fields[1].fieldId, 4101);
    EXPECT_EQ(fields[2].fieldId, 4100);
    EXPECT_EQ(fields[3].fieldId, 0);  // unused entries stay as they are
    AssignCompositeFieldIds(1);       // saved again: the new name keeps its column
    EXPECT_EQ(g_CompositeFieldLinks[1].fields[1].fieldId, 4101);
    EXPECT_EQ(g_NextCompositeFieldId, 4102);
}

TEST_F(SubscribedContractsTest, FieldIdsStartAt4096) {
    CompositeFieldLink link {};
    link.contractA = Futures(RB05);
    link.fields[0] = Field("价差");
    g_CompositeFieldLinks.Add(link);
    AssignCompositeFieldIds(0);
    EXPECT_EQ(g_CompositeFieldLinks[0].fields[0].fieldId, 4096);
    EXPECT_EQ(g_NextCompositeFieldId, 4097);
}

// With the product selector the link on rb2405 also answers for rb2410, but not for m2405. With
// the exact selector the same link answers for its own contract and no longer for rb2410.
TEST_F(SubscribedContractsTest, WholeProductLinkMatchesEveryContractOfItsProduct) {
    CompositeFieldLink link {};
    link.contractA = Futures(RB05);
    link.contractA.selector = CODE_PRODUCT;
    g_CompositeFieldLinks.Add(link);
    const CodeItem rb10 = Futures(RB10), m = Futures(M);
    EXPECT_EQ(FindCompositeFieldLink(&rb10), &g_CompositeFieldLinks[0]);
    EXPECT_EQ(FindCompositeFieldLink(&m), nullptr);
    g_CompositeFieldLinks[0].contractA.selector = CODE_EXACT;
    EXPECT_EQ(FindCompositeFieldLink(&rb10), nullptr);
}

}  // namespace
