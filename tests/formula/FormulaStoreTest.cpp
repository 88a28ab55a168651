// The formula store: loading the formula files, saving from the editor, names as file names
// and writes that fail.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "formula/FormulaIndex.h"
#include "market/FrameConfig.h"
#include "market/FrameSettings.h"
#include "tests/formula/HandFormula.h"
#include "tests/market/ProgramFolder.h"
#include "tests/market/ReplyBuilder.h"

namespace {

// A working record with `outputs` output lines O0 = C + 0, O1 = C + 1, ...
std::unique_ptr<HandFormula> Working(int outputs, const char* param = nullptr) {
    // With outputs 0 the record has no statements, which is enough for saves that leave the source
    // unedited and take only parameters and settings from it.
    auto h = std::make_unique<HandFormula>();
    for (int i = 0; i < outputs; ++i) {
        char name[16];
        snprintf(name, sizeof name, "O%d", i);
        h->Statement(h->Op(FN_ADD, h->Leaf(FN_SERIES, SERIES_CLOSE), h->Num(i)), FORMULA_OUTPUT, h->String(name));
    }
    // Fills the first parameter slot only; 5 is the current value that later tests change or
    // expect to find unchanged.
    if (param) {
        std::strcpy(h->F().m_Params[0].name, param);
        h->F().m_Params[0].current = 5;
    }
    return h;
}

// The formula's bytes as the store writes them, with addresses counted from the start of the
// block, so two blocks can be compared byte for byte wherever they lie in memory.
std::string BlockOf(const CompiledFormula& f) {
    std::string b(f.GetBlockSize(), 0);
    f.WriteBlock((BYTE*)b.data());
    return b;
}

// The compile callback handed to SaveEditedFormula; 0 means success and any test of a failed
// compile returns 1 instead.
const auto kCompiled = [] { return 0; };

// Gives each test an empty program folder and a store loaded from it. The store lives in globals,
// so it has to be freed and loaded again between tests.
class FormulaStoreTest : public ProgramFolder {
protected:
    void SetUp() override {
        // The folder comes first because loading the index reads from it; TearDown goes the other
        // way round.
        ProgramFolder::SetUp();
        // No entry counts as built-in unless a test raises this. Built-in formulas are saved in
        // memory only, so a value left over from another test would keep the files from being
        // written.
        g_SysTechObjCount = 0;
        LoadFormulaIndex();
    }
    void TearDown() override {
        FreeFormulaStore();
        ProgramFolder::TearDown();
    }
    // Saves a new formula (or the entry `index`) with the given record; the store keeps a
    // recompiled built-in record, the rest is freed with the HandFormula.
    int Save(HandFormula& h, const char* name, int index = -1, int state = FORMULA_SOURCE_EDITED, BYTE flags = 0,
             const char* source = "O0:C;") {
        FormulaEditValues v;
        v.nIndex = index;
        v.nType = 9;
        v.nFlags = flags;
        v.strName = name;
        v.strDescription = "说明";
        v.strSource = source;
        v.hWorking = h.Handle();
        int result = SaveEditedFormula(v, state, kCompiled);
        // A cleared handle means that the store has taken the record over; without Release the
        // HandFormula would free it a second time.
        if (!v.hWorking) h.Release();
        return result;
    }
    // Throws away what is in memory and reads the files again, so that the checks after it see
    // what really reached the disk.
    void Reload() {
        FreeFormulaStore();
        LoadFormulaIndex();
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(Native(name)); }
};

}  // namespace

// The round trip of two formulas: index, image and source file are checked first, then the same
// data is read back through the store after a reload.
TEST_F(FormulaStoreTest, SavedFormulasLoadAgain) {
    auto a = Working(1, "N");
    auto b = Working(3);
    ASSERT_EQ(Save(*a, "AAA", -1, FORMULA_SOURCE_EDITED, 0, "O0:C+0;"), FORMULA_SAVED);
    ASSERT_EQ(Save(*b, "MACD"), FORMULA_SAVED);
    ASSERT_EQ(g_FormulaCount, 2);
    // Two index records of 48 bytes each.
    EXPECT_EQ(Read("former.idx").size(), 96u);
    // The image is the bare blocks one after the other, with no header or gap between them.
    EXPECT_EQ(Read("former.con").size(), (size_t)(a->F().GetBlockSize() + b->F().GetBlockSize()));
    EXPECT_EQ(Read("former/AAA.sr"), "O0:C+0;");

    Reload();
    ASSERT_EQ(g_FormulaCount, 2);
    FormulaIndexRecord* record = nullptr;
    ASSERT_EQ(FindFormulaByName("MACD", &record), 1);
    EXPECT_EQ(record->type, 9);
    EXPECT_STREQ(record->description, "说明");
    // The first block starts at 0, so the second one starts at the first one's size.
    EXPECT_EQ(record->offset, a->F().GetBlockSize());
    CompiledFormula* code = GetFormulaCode(record);
    ASSERT_NE(code, nullptr);
    // The whole block is compared, so this also fails if loading leaves any address changed.
    EXPECT_EQ(std::string((const char*)code, record->size), BlockOf(b->F()));
    EXPECT_EQ(GetFormulaCode(&g_FormulaIndex[0])->GetParamCount(), 1);
    CString source;
    EXPECT_TRUE(LoadFormulaTextFile(GetFormulaSourcePath("AAA"), nullptr, source, false));
    EXPECT_EQ(source, "O0:C+0;");
}

TEST_F(FormulaStoreTest, BlockWrittenAtAnotherAddressLoadsTheSame) {
    // As a 32-bit build writes it: every address the block's place in memory plus the offset.
    auto h = Working(2);
    std::vector<BYTE> block(h->F().GetBlockSize());
    h->F().WriteBlock(block.data());
    const uint32_t base = 0x00A31E58;
    ((CompiledFormula*)block.data())->Rebase(base);
    // The braces zero the fields not set below, among them the offset, which places the block at
    // the start of the image.
    FormulaIndexRecord r {};
    r.type = 11;
    std::strcpy(r.name, "OLD");
    r.size = (int)block.size();
    r.base = base;
    r.override = 0x12345678;  // never trusted from the file
    // The four extra bytes do not fill a 48-byte record, so the count must come out as 1.
    Write("former.idx", std::string((const char*)&r, sizeof r) + "tail");  // a partial record is ignored
    Write("former.con", std::string(block.begin(), block.end()));
    Reload();
    ASSERT_EQ(g_FormulaCount, 1);
    EXPECT_EQ(g_FormulaIndex[0].override, 0u);
    CompiledFormula* code = GetFormulaCode(&g_FormulaIndex[0]);
    ASSERT_NE(code, nullptr);
    // Equal to the block written at base 0, so loading has taken the base off every address again.
    EXPECT_EQ(std::string((const char*)code, r.size), BlockOf(h->F()));
}

// One bad block must cost only its own entry. The middle one of three is damaged, so the test also
// shows that the entry after it still finds its block.
TEST_F(FormulaStoreTest, DamagedBlockIsRefusedAndTheOthersLoad) {
    auto good = Working(1);
    auto bad = Working(2);
    auto last = Working(1);
    ASSERT_EQ(Save(*good, "G1"), FORMULA_SAVED);
    ASSERT_EQ(Save(*bad, "BAD"), FORMULA_SAVED);
    ASSERT_EQ(Save(*last, "G2"), FORMULA_SAVED);
    std::string con = Read("former.con");
    // BAD was saved second, so its block begins where the first one ends.
    const int badOffset = good->F().GetBlockSize();
    con[badOffset + 327] = 100;  // node count past the block's end
    Write("former.con", con);
    Reload();
    // The refused formula keeps its place in the index; only its code is missing, and the
    // positions of the others do not shift.
    ASSERT_EQ(g_FormulaCount, 3);
    EXPECT_NE(GetFormulaCode(&g_FormulaIndex[0]), nullptr);
    EXPECT_EQ(GetFormulaCode(&g_FormulaIndex[1]), nullptr);
    EXPECT_NE(GetFormulaCode(&g_FormulaIndex[2]), nullptr);
    EXPECT_NE(Read("log.txt").find("330/610"), std::string::npos);
    // Writing the index again keeps the file's own flags of the refused entry.
    auto again = Working(1);
    ASSERT_EQ(Save(*again, "G1", 0), FORMULA_SAVED);
    // Byte 49 is the flags byte of the second record: 48 bytes for the first record, then one byte
    // in. BAD was saved with flags 0, so 0 has to be there still.
    EXPECT_EQ(Read("former.idx")[48 + 1], 0);
}

namespace {

// A block as a build that kept it at `base` wrote it: every address the base plus the offset.
std::string BlockAt(const CompiledFormula& f, uint32_t base) {
    // Works on a copy, so the formula itself keeps its own addresses.
    std::string b = BlockOf(f);
    ((CompiledFormula*)b.data())->Rebase(base);
    return b;
}

// Builds the raw bytes of one index entry, so that tests can write an index the store itself would
// not produce. The name is copied without a length check and must fit the record's field.
std::string IndexRecord(const char* name, int offset, int size, uint32_t base = 0) {
    FormulaIndexRecord r {};
    r.type = 9;
    std::strcpy(r.name, name);
    r.offset = offset;
    r.size = size;
    r.base = base;
    return std::string((const char*)&r, sizeof r);
}

// Two entries of a damaged or copied-in index naming blocks that share bytes. The file holds a
// formula G, then A written at base 0, then B written at kBaseB; each entry names a run of it.
enum OverlapRun { RUN_A, RUN_A_INTO_B, RUN_A_AND_B, RUN_B };
// The run and the base each of the two entries claims; what is printed when a check fails.
struct OverlapCase {
    const char* what;
    OverlapRun first;
    uint32_t firstBase;
    OverlapRun second;
    uint32_t secondBase;
};
// Not 0, so B's addresses are wrong until exactly this base is taken off, while those of A are
// plain offsets from the start.
constexpr uint32_t kBaseB = 0x00A31E58;
// The fixture is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class OverlappingBlocksTest : public FormulaStoreTest, public ::testing::WithParamInterface<OverlapCase> {};

}  // namespace

// Blocks are relocated in place, so two entries that share bytes could each change the addresses
// of the other. Both entries are refused whichever comes first, while G, which shares nothing,
// loads as usual.
TEST_P(OverlappingBlocksTest, AreRefusedAndTheOthersLoad) {
    const OverlapCase& c = GetParam();
    auto g = Working(1), a = Working(2), b = Working(3);
    const std::string blockG = BlockOf(g->F()), blockA = BlockOf(a->F()), blockB = BlockAt(b->F(), kBaseB);
    const int at = (int)blockG.size(), sizeA = (int)blockA.size(), sizeB = (int)blockB.size();
    // Turns a run into an index record. A starts right after G at at, and B at at + sizeA.
    const auto entry = [&](const char* name, OverlapRun run, uint32_t base) {
        switch (run) {
        case RUN_A: return IndexRecord(name, at, sizeA, base);
        // Ends 8 bytes inside B, the smallest kind of overlap tried here.
        case RUN_A_INTO_B: return IndexRecord(name, at, sizeA + 8, base);
        case RUN_A_AND_B: return IndexRecord(name, at, sizeA + sizeB, base);
        default: return IndexRecord(name, at + sizeA, sizeB, base);
        }
    };
    Write("former.con", blockG + blockA + blockB);
    Write("former.idx", IndexRecord("G", 0, at) + entry("X", c.first, c.firstBase) + entry("Y", c.second, c.secondBase));
    Reload();
    ASSERT_EQ(g_FormulaCount, 3);
    CompiledFormula* code = GetFormulaCode(&g_FormulaIndex[0]);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(std::string((const char*)code, at), blockG);
    EXPECT_EQ(GetFormulaCode(&g_FormulaIndex[1]), nullptr) << c.what;
    EXPECT_EQ(GetFormulaCode(&g_FormulaIndex[2]), nullptr) << c.what;
    EXPECT_NE(Read("log.txt").find("330/610"), std::string::npos);
    // Whatever keeps its code has every address inside its own block.
    for (int i = 0; i < g_FormulaCount; ++i) {
        if (CompiledFormula* kept = GetFormulaCode(&g_FormulaIndex[i])) {
            EXPECT_TRUE(kept->CheckBlock(g_FormulaIndex[i].size)) << i;
        }
    }
}

// The last two cases name the same two runs in opposite order, so the result cannot hang on which
// entry is loaded first.
INSTANTIATE_TEST_SUITE_P(Runs, OverlappingBlocksTest, ::testing::Values(
    OverlapCase { "the same block under two bases", RUN_A, 0, RUN_A, 0x10000 },
    OverlapCase { "a block and a run holding it", RUN_A, 0, RUN_A_AND_B, 0x10000 },
    OverlapCase { "a block reaching into the next", RUN_A_INTO_B, 0, RUN_B, kBaseB },
    OverlapCase { "the next block listed first", RUN_B, kBaseB, RUN_A_INTO_B, 0 }));

// A copied-in index need not list the blocks in the file's order: a formula that grows moves the
// blocks that lie after it in the file, whatever their place in the index.
TEST_F(FormulaStoreTest, AGrownFormulaMovesTheBlocksAfterItInTheFile) {
    // Growing A has to move B, although B stands before A in the index; growing B, the last block
    // in the file, must leave A where it is. The files are written afresh in each pass, so the
    // passes do not depend on each other.
    for (const char* grown : { "A", "B" }) {
        auto a = Working(1), b = Working(2);
        const std::string blockA = BlockOf(a->F()), blockB = BlockOf(b->F());
        const int sizeA = (int)blockA.size(), sizeB = (int)blockB.size();
        Write("former.con", blockA + blockB);
        Write("former.idx", IndexRecord("B", sizeA, sizeB) + IndexRecord("A", 0, sizeA));
        Reload();
        // There are just two entries, so 1 - index is the other one: 0 gives 1 and 1 gives 0.
        const int index = FindFormulaByName(grown), other = 1 - index;
        // Entry 0 is B in this index, the reverse of the order in the file.
        const std::string otherBlock = other == 0 ? blockB : blockA;
        auto bigger = Working(4);
        ASSERT_EQ(Save(*bigger, grown, index), FORMULA_SAVED) << grown;
        // Checked before the reload, so the code in memory must still be right after the move and
        // not only the file.
        EXPECT_EQ(std::string((const char*)GetFormulaCode(&g_FormulaIndex[other]), g_FormulaIndex[other].size), otherBlock) << grown;
        Reload();
        for (int i = 0; i < 2; ++i) {
            CompiledFormula* code = GetFormulaCode(&g_FormulaIndex[i]);
            ASSERT_NE(code, nullptr) << grown << i;
            EXPECT_EQ(std::string((const char*)code, g_FormulaIndex[i].size), i == index ? BlockOf(bigger->F()) : otherBlock) << grown;
        }
    }
}

// An index without its image offers nothing to load, but it must survive on disk: a save that went
// ahead would replace the old records with a single new one.
TEST_F(FormulaStoreTest, MissingImageLeavesTheIndexUnusedAndUnwritten) {
    auto h = Working(1);
    ASSERT_EQ(Save(*h, "ONE"), FORMULA_SAVED);
    std::filesystem::remove(Native("former.con"));
    Reload();
    EXPECT_EQ(g_FormulaCount, 0);
    EXPECT_NE(Read("log.txt").find("330/600"), std::string::npos);
    const std::string idx = Read("former.idx");
    auto other = Working(1);
    EXPECT_EQ(Save(*other, "TWO"), FORMULA_FILE_FAILED);
    EXPECT_EQ(Read("former.idx"), idx);
}

// The growth shows in three places: the offsets in the index, the code in memory and the bytes in
// the image. All three must shift by the same delta, or a later load would read the wrong bytes.
TEST_F(FormulaStoreTest, GrowingAFormulaMovesTheLaterBlocks) {
    auto a = Working(1), b = Working(2), c = Working(1);
    ASSERT_EQ(Save(*a, "A"), FORMULA_SAVED);
    ASSERT_EQ(Save(*b, "B"), FORMULA_SAVED);
    ASSERT_EQ(Save(*c, "C"), FORMULA_SAVED);
    const int oldB = g_FormulaIndex[1].offset, oldC = g_FormulaIndex[2].offset;
    auto bigger = Working(4);
    // Positive, as the new record has four statements in place of one; every block behind A moves
    // up by this much.
    const int delta = bigger->F().GetBlockSize() - a->F().GetBlockSize();
    ASSERT_EQ(Save(*bigger, "A", 0), FORMULA_SAVED);
    EXPECT_EQ(g_FormulaIndex[1].offset, oldB + delta);
    EXPECT_EQ(g_FormulaIndex[2].offset, oldC + delta);
    EXPECT_EQ(std::string((const char*)GetFormulaCode(&g_FormulaIndex[1]), g_FormulaIndex[1].size), BlockOf(b->F()));
    const std::string con = Read("former.con");
    EXPECT_EQ(con.substr(oldC + delta, g_FormulaIndex[2].size), BlockOf(c->F()));
    Reload();
    EXPECT_EQ(g_FormulaIndex[2].offset, oldC + delta);
    EXPECT_EQ(std::string((const char*)GetFormulaCode(&g_FormulaIndex[2]), g_FormulaIndex[2].size), BlockOf(c->F()));
}

// B moves down to close the gap, but the image is not cut. The bytes left over at its end belong
// to no entry, so the file length says nothing about how much of it is in use.
TEST_F(FormulaStoreTest, ShrinkingAFormulaKeepsTheFileLength) {
    auto a = Working(3), b = Working(1);
    ASSERT_EQ(Save(*a, "A"), FORMULA_SAVED);
    ASSERT_EQ(Save(*b, "B"), FORMULA_SAVED);
    const size_t length = Read("former.con").size();
    auto smaller = Working(1);
    ASSERT_EQ(Save(*smaller, "A", 0), FORMULA_SAVED);
    EXPECT_EQ(Read("former.con").size(), length);
    EXPECT_EQ(g_FormulaIndex[1].offset, smaller->F().GetBlockSize());
    Reload();
    EXPECT_EQ(std::string((const char*)GetFormulaCode(&g_FormulaIndex[1]), g_FormulaIndex[1].size), BlockOf(b->F()));
}

TEST_F(FormulaStoreTest, DuplicateNameStoresNothing) {
    auto a = Working(1), b = Working(1);
    ASSERT_EQ(Save(*a, "SAME"), FORMULA_SAVED);
    // Taken before the refused save, so that any byte written by it would show.
    const std::string idx = Read("former.idx"), con = Read("former.con");
    EXPECT_EQ(Save(*b, "SAME"), FORMULA_NAME_REFUSED);
    EXPECT_EQ(g_FormulaCount, 1);
    EXPECT_EQ(Read("former.idx"), idx);
    EXPECT_EQ(Read("former.con"), con);
    EXPECT_NE(Read("log.txt").find("指标ID重复"), std::string::npos);
}

struct NameCase { const char* name; bool allowed; };
class FormulaNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FormulaNameTest, OnlyPlainNamesBecomeFileNames) {
    EXPECT_EQ(IsFormulaFileName(GetParam().name), GetParam().allowed);
}

// Device names are refused in either case and with an extension, as in nul.ma, because Windows
// maps them to the device all the same. Longer names such as CONX are plain, and so is COM0 here.
// A single dot is allowed but two in a row are not, and separators, colons, control characters and
// the empty name are refused.
INSTANTIATE_TEST_SUITE_P(Names, FormulaNameTest, ::testing::Values(
    NameCase { "MACD", true }, NameCase { "C.MA", true }, NameCase { "均线", true }, NameCase { "CONX", true },
    NameCase { "COM0", true },
    NameCase { "..\\x", false }, NameCase { "a/b", false }, NameCase { "a\\b", false }, NameCase { "..", false },
    NameCase { "a..b", false }, NameCase { "CON", false }, NameCase { "con", false }, NameCase { "nul.ma", false },
    NameCase { "LPT1", false }, NameCase { "COM9", false }, NameCase { "A\tB", false }, NameCase { "", false },
    NameCase { "a:b", false }));

TEST_F(FormulaStoreTest, HostileNameIsRefusedWithAMessage) {
    for (const char* name : { "..\\x", "a/b", "CON" }) {
        auto h = Working(1);
        EXPECT_EQ(Save(*h, name), FORMULA_NAME_REFUSED) << name;
    }
    // One message for each of the three refused names.
    EXPECT_EQ(m_messages.size(), 3u);
    EXPECT_EQ(g_FormulaCount, 0);
    EXPECT_FALSE(Exists("former.idx"));
    EXPECT_FALSE(Exists("x.sr"));
}

// A save touches the source file, the index and the image, so a failure in one of them must leave
// the others, and the counters in memory, as they were.
TEST_F(FormulaStoreTest, FailedWriteChangesNothing) {
    auto a = Working(1);
    ASSERT_EQ(Save(*a, "A"), FORMULA_SAVED);
    const std::string idx = Read("former.idx"), con = Read("former.con");
    // A folder where the source file would go makes that write fail.
    std::filesystem::create_directories(Native("former/B.sr"));
    auto b = Working(2);
    EXPECT_EQ(Save(*b, "B"), FORMULA_FILE_FAILED);
    EXPECT_EQ(g_FormulaCount, 1);
    EXPECT_EQ(g_FormulaConSize, a->F().GetBlockSize());
    EXPECT_EQ(Read("former.idx"), idx);
    EXPECT_EQ(Read("former.con"), con);
    EXPECT_EQ(m_messages.size(), 1u);
    // No temporary file stays behind.
    int files = 0;
    // Looks at the top folder only, without going into former, and adds 1 for each regular file.
    for (auto& e : std::filesystem::directory_iterator(m_dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 3);  // former.idx, former.con, log.txt
}

TEST_F(FormulaStoreTest, RecompiledBuiltInLivesInMemoryOnly) {
    auto a = Working(1);
    ASSERT_EQ(Save(*a, "MA"), FORMULA_SAVED);
    // Makes entry 0 a built-in formula from here on. It is set only after the first save, which
    // has to reach the files.
    g_SysTechObjCount = 1;
    const std::string idx = Read("former.idx"), con = Read("former.con");
    auto recompiled = Working(2);
    const std::string block = BlockOf(recompiled->F());
    ASSERT_EQ(Save(*recompiled, "MA", 0), FORMULA_SAVED);
    CompiledFormula* code = GetFormulaCode(&g_FormulaIndex[0]);
    ASSERT_NE(code, nullptr);
    // The recompiled record with two statements is in use at once, while the files still hold the
    // one with a single statement; the reload at the end brings that one back.
    EXPECT_EQ(code->m_nStatementCount, 2);
    EXPECT_EQ(Read("former.idx"), idx);
    EXPECT_EQ(Read("former.con"), con);
    Reload();
    EXPECT_EQ(GetFormulaCode(&g_FormulaIndex[0])->m_nStatementCount, 1);
}

// With the source marked as unchanged, the stored statements stay and only values such as
// parameters, the flip setting and the name are taken over. That is why the working records here
// have no statements.
TEST_F(FormulaStoreTest, UneditedSourceWritesOnlyWhatChanged) {
    auto a = Working(1, "N"), b = Working(1);
    ASSERT_EQ(Save(*a, "A"), FORMULA_SAVED);
    ASSERT_EQ(Save(*b, "B"), FORMULA_SAVED);
    // A notes file, so that the rename has one to carry along.
    Write("former/A.exp", "notes");
    const std::string con = Read("former.con");
    // Nothing changed: nothing written.
    auto same = Working(0, "N");
    EXPECT_EQ(Save(*same, "A", 0, FORMULA_SOURCE_UNCHANGED), FORMULA_UNCHANGED);
    EXPECT_EQ(Read("former.con"), con);
    // A new current value and a new name: parameter block, record and both text files.
    auto changed = Working(0, "N");
    changed->F().m_Params[0].current = 8;
    changed->F().m_bFlip = 1;
    // The result is still FORMULA_UNCHANGED: it speaks of the source, not of whether files were
    // written.
    EXPECT_EQ(Save(*changed, "A2", 0, FORMULA_SOURCE_UNCHANGED), FORMULA_UNCHANGED);
    EXPECT_EQ(GetFormulaCode(&g_FormulaIndex[0])->m_Params[0].current, 8);
    EXPECT_EQ(GetFormulaCode(&g_FormulaIndex[0])->m_bFlip, 1);
    EXPECT_TRUE(Exists("former/A2.sr"));
    EXPECT_TRUE(Exists("former/A2.exp"));
    EXPECT_FALSE(Exists("former/A.sr"));
    Reload();
    EXPECT_EQ(FindFormulaByName("A2"), 0);
    EXPECT_EQ(GetFormulaCode(&g_FormulaIndex[0])->m_Params[0].current, 8);
    EXPECT_EQ(GetFormulaCode(&g_FormulaIndex[0])->m_bFlip, 1);
    // Renaming onto another formula's name is refused.
    auto clash = Working(0, "N");
    // B is the name of entry 1, and an entry may keep its own name but not take that of another.
    EXPECT_EQ(Save(*clash, "B", 0, FORMULA_SOURCE_UNCHANGED), FORMULA_NAME_REFUSED);
}

TEST_F(FormulaStoreTest, ProtectedSourceIsScrambledWithTheSetting) {
    auto a = Working(1);
    ASSERT_EQ(Save(*a, "P", -1, FORMULA_SOURCE_EDITED, FORMULA_PROTECTED, "AB"), FORMULA_SAVED);
    // Each byte is XORed with 0x5A: 0x41 becomes 0x1B and 0x42 becomes 0x18. The same step applied
    // again gives the text back.
    const std::string scrambled { 'A' ^ 0x5A, 'B' ^ 0x5A };
    EXPECT_EQ(Read("former/P.sr"), scrambled);
    CString text;
    // The last argument asks for the text to be unscrambled; plain sources are read with false.
    ASSERT_TRUE(LoadFormulaTextFile(GetFormulaSourcePath("P"), nullptr, text, true));
    EXPECT_EQ(text, "AB");
    // Other flags alone write no source.
    auto b = Working(1);
    ASSERT_EQ(Save(*b, "Q", -1, FORMULA_SOURCE_EDITED, FORMULA_LOCKED), FORMULA_SAVED);
    EXPECT_FALSE(Exists("former/Q.sr"));
}

// The second formula is used because its block does not start at 0, so a write that ignored the
// entry's offset would hit the first block instead.
TEST_F(FormulaStoreTest, ParameterBlockIsWrittenInPlace) {
    auto a = Working(1, "N"), b = Working(1, "M");
    ASSERT_EQ(Save(*a, "A"), FORMULA_SAVED);
    ASSERT_EQ(Save(*b, "B"), FORMULA_SAVED);
    CompiledFormula* code = GetFormulaCode(&g_FormulaIndex[1]);
    // Changes the store's own copy, which the reload discards; 21 can only come back from the
    // file.
    code->m_Params[0].current = 21;
    ASSERT_TRUE(SaveFormulaParams(&g_FormulaIndex[1], code));
    Reload();
    EXPECT_EQ(GetFormulaCode(&g_FormulaIndex[1])->m_Params[0].current, 21);
}

TEST_F(FormulaStoreTest, NotesAreWrittenWhenTheyChanged) {
    auto a = Working(1);
    // Filled by hand because Save has no argument for notes. The index is left at its default,
    // which makes this a new formula.
    FormulaEditValues v;
    v.strName = "N1";
    v.strNotes = "用法";
    v.hWorking = a->Handle();
    ASSERT_EQ(SaveEditedFormula(v, FORMULA_SOURCE_EDITED, kCompiled), FORMULA_SAVED);
    EXPECT_EQ(Read("former/N1.exp"), "用法");
    // A failed compile of a new formula whose name is taken writes no notes.
    auto b = Working(1);
    FormulaEditValues w;
    w.strName = "N1";
    w.strNotes = "别的";
    w.hWorking = b->Handle();
    // The callback reports a failed compile. N1 already belongs to the first formula, so writing
    // these notes would overwrite that formula's file.
    EXPECT_EQ(SaveEditedFormula(w, FORMULA_SOURCE_EDITED, [] { return 1; }), FORMULA_COMPILE_FAILED);
    EXPECT_EQ(Read("former/N1.exp"), "用法");
}

// Tries both ends of each range: 9 to 60 fall into group 0, 61 to 80 into group 1, and 81 and
// above into group 8, while the codes 0 and 8 stand for themselves.
TEST(FormulaCategoryTest, GroupsOfTypeCodes) {
    for (auto [type, group] : std::vector<std::pair<int, int>> {
             { 0, 0 }, { 8, 8 }, { 9, 0 }, { 60, 0 }, { 61, 1 }, { 80, 1 }, { 81, 8 }, { 200, 8 } })
        EXPECT_EQ(GetFormulaCategoryGroup(type), group) << type;
}

// The name and number lists run parallel, so a position in one is valid in the other. They are
// global, and the positions expected below hold only if they were empty before.
TEST(FormulaCategoryTest, NamesFromTheTypeLists) {
    for (auto [name, code] : std::vector<std::pair<const char*, int>> { { "技术指标", 0 }, { "条件选股", 1 }, { "复合字段", 7 } }) {
        g_FormulaTypeNames.Add(name);
        g_FormulaTypeNumbers.Add((BYTE)code);
    }
    g_FormulaFirstTypeKeys.Add("趋势型");
    g_FormulaFirstTypeValues.Add(11);
    EXPECT_EQ(FindFormulaCategory(7), 2);
    // A code that is not listed gives 0, the same answer as for the first entry.
    EXPECT_EQ(FindFormulaCategory(5), 0);
    // Small arguments are positions in the first list, so 1 gives the second name; 11 is found
    // through the first-type keys and values. A number that matches neither gives null, which a
    // caller has to check.
    EXPECT_STREQ(GetFormulaCategoryName(1), "条件选股");
    EXPECT_EQ(GetFormulaCategoryName(5), nullptr);
    EXPECT_STREQ(GetFormulaCategoryName(11), "趋势型");
    EXPECT_EQ(GetFormulaCategoryName(12), nullptr);
}
