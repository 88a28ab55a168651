// The formula editor and manager as a user drives them: writing, testing and saving a formula,
// compile errors, the help texts, the batch import and the management password.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis/ChartPane.h"
#include "analysis/KLineChart.h"
#include "analysis/TechAnalysisObj.h"
#include "formula/FormulaEditorDlg.h"
#include "formula/FormulaIndex.h"
#include "formula/FormulaManagerDlg.h"
#include "formula/FormulaPassword.h"
#include "framework/BasePageView.h"
#include "market/EnterDat.h"
#include "market/FrameConfig.h"
#include "market/FrameSettings.h"
#include "platform/afx/App.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListCtrl.h"
#include "platform/controls/TreeCtrl.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Gbk.h"
#include "platform/dialogs/Dialog.h"
#include "resources/Resources.h"
#include "tests/market/ProgramFolder.h"

namespace {

namespace fs = std::filesystem;

// Three levels above the fixtures folder lies the folder that holds dist, the source of the
// shipped configuration files.
const fs::path kDist = fs::path(LIRANO_TEST_FIXTURES).parent_path().parent_path().parent_path() / "dist";

// Control numbers are unique only within one dialog: 1008 is the test button of the editor and the
// new password in the password dialog. IDC_PARAM is the first box of a parameter row, followed by
// minimum, maximum and default at +1, +2 and +3.
enum {
    IDC_NAME = 1209, IDC_DESCRIPTION = 1212, IDC_PROTECT = 1132, IDC_PARAM = 1213, IDC_REF_LINES = 1243,
    IDC_MESSAGES = 1250, IDC_SOURCE = 1251, IDC_CAPTION = 1289, IDC_TEST = 1008, IDC_TREE = 1255, IDC_LIST = 1256,
    IDC_PASSWORD_NEW = 1008, IDC_PASSWORD_CONFIRM = 1009, IDC_PASSWORD_OLD = 1010,
};

std::string Text(CWnd* pDialog, int id) {
    CString text;
    pDialog->GetDlgItemText(id, text);
    return text.str();
}

// SendMessage returns only after the handler has run, so the result can be read from the dialog on
// the next line.
void Click(CWnd* pDialog, int id) { pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Types a source as the user would: the control reports a modification.
void TypeSource(CWnd* pDialog, const char* source) {
    auto* pSource = static_cast<CRichEditCtrl*>(pDialog->GetDlgItem(IDC_SOURCE));
    pSource->SetWindowText(source);
    pSource->SetModify(TRUE);
}

class FormulaEditorTest : public ProgramFolder {
protected:
    // The order matters: the base class provides the program folder, the shipped files must be in
    // it before LoadFormulaTables reads them, and the index is loaded from a folder that holds no
    // formulas yet. The password state is global and is reset so that no test inherits it.
    void SetUp() override {
        ProgramFolder::SetUp();
        platform::EnsureApplication();
        RegisterResources();
        for (const char* name : { "former.cfg", "FormFun.cfg", "FmFunExplain.Cfg" })
            fs::copy_file(kDist / name, m_dir.path() / name);
        ASSERT_TRUE(LoadFormulaTables());
        g_SysTechObjCount = 0;
        LoadFormulaIndex();
        g_FormulaPassword.Empty();
        g_FormulaPasswordVerified = FALSE;
        // Each modal dialog takes the next step; a dialog without one is cancelled.
        platform::SetModalDialogHook([this](CWnd* pDialog) {
            // Captions are recorded before anything else, so a test can check which dialogs opened
            // and in what order, including the cancelled ones.
            CString caption;
            pDialog->GetWindowText(caption);
            m_captions.push_back(caption.str());
            if (m_steps.empty()) {
                pDialog->SendMessage(WM_COMMAND, IDCANCEL);
                return;
            }
            // Copied and removed before it runs, because a step may open a further dialog. That
            // dialog enters this hook again and must find its own step in front, not the one still
            // running.
            auto step = m_steps.front();
            m_steps.erase(m_steps.begin());
            step(pDialog);
        });
    }
    // The hook captures this fixture and has to go before the fixture does.
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        FreeFormulaStore();
        g_FormulaPassword.Empty();
        g_FormulaPasswordVerified = FALSE;
        // The tables of the shipped files stay out of other tests run in the same process.
        g_FormulaTypeNames.RemoveAll();
        g_FormulaTypeLetters.RemoveAll();
        g_FormulaTypeNumbers.RemoveAll();
        g_FormulaFirstTypeKeys.RemoveAll();
        g_FormulaFirstTypeValues.RemoveAll();
        g_SpecialFormulas.RemoveAll();
        g_FunTypes.RemoveAll();
        g_FunNames.RemoveAll();
        ProgramFolder::TearDown();
    }
    // A new formula written and saved in the editor; the editor's DoModal result.
    INT_PTR WriteFormula(const char* name, const char* source, BYTE protect = 0) {
        m_steps.push_back([=](CWnd* d) {
            d->SetDlgItemText(IDC_NAME, name);
            d->SetDlgItemText(IDC_DESCRIPTION, "测试指标");
            d->SetDlgItemText(IDC_PARAM, "N");
            d->SetDlgItemText(IDC_PARAM + 1, "1");
            d->SetDlgItemText(IDC_PARAM + 2, "100");
            d->SetDlgItemText(IDC_PARAM + 3, "5");
            if (protect) static_cast<CButton*>(d->GetDlgItem(IDC_PROTECT))->SetCheck(1);
            TypeSource(d, source);
            // A refused formula leaves the editor open. An unchanged count shows that, and
            // cancelling then lets DoModal return.
            const int before = g_FormulaCount;
            d->SendMessage(WM_COMMAND, IDOK);
            if (g_FormulaCount == before) d->SendMessage(WM_COMMAND, IDCANCEL);  // not stored: no hang
        });
        // -1 opens the editor for a new formula; an index from 0 up opens a stored one.
        CFormulaEditorDlg editor(0, -1);
        return editor.DoModal();
    }

    // The next picker clicks its first row, types the first parameter's value and confirms.
    void PickFirstRow(const char* value) {
        // Only queues the step; it runs when the next modal dialog opens. The selection alone is
        // not what a mouse click sends, so the click notification follows it.
        m_steps.push_back([=](CWnd* d) {
            auto* pList = static_cast<CListCtrl*>(d->GetDlgItem(IDC_LIST));
            pList->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            NMITEMACTIVATE click {};
            click.hdr.hwndFrom = pList->GetSafeHwnd();
            click.hdr.idFrom = IDC_LIST;
            click.hdr.code = NM_CLICK;
            d->SendMessage(WM_NOTIFY, IDC_LIST, (LPARAM)&click);
            d->SetDlgItemText(1266, value);
            d->SendMessage(WM_COMMAND, IDOK);
        });
    }

    // One step per modal dialog, taken from the front. Steps have to be queued before the call
    // that opens the dialog, since that call blocks until it closes.
    std::vector<std::function<void(CWnd*)>> m_steps;
    std::vector<std::string> m_captions;
};

}  // namespace

// Runs the whole round: test, save, look the formula up in the store, read its source file and
// open it again. Without protection the source is stored as it was typed.
TEST_F(FormulaEditorTest, WrittenFormulaTestsAndSavesThroughTheDialog) {
    std::string caption, messages;
    m_steps.push_back([&](CWnd* d) {
        d->SetDlgItemText(IDC_NAME, "MYMA");
        d->SetDlgItemText(IDC_PARAM, "N");
        d->SetDlgItemText(IDC_PARAM + 3, "5");
        d->SetDlgItemText(IDC_REF_LINES, "# 3 0 100");
        TypeSource(d, "M:MA(C,N),COLORRED;");
        Click(d, IDC_TEST);
        caption = Text(d, IDC_CAPTION);
        messages = Text(d, IDC_MESSAGES);
        d->SendMessage(WM_COMMAND, IDOK);
    });
    CFormulaEditorDlg editor(0, -1);
    ASSERT_EQ(editor.DoModal(), IDOK);
    EXPECT_EQ(caption, "测试结果");
    EXPECT_EQ(messages, "测试通过!");

    FormulaIndexRecord* record = nullptr;
    ASSERT_EQ(FindFormulaByName("MYMA", &record), 0);
    EXPECT_EQ(record->type, FORMULA_TYPE_DEFAULT);
    const CompiledFormula* code = GetFormulaCode(record);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->m_nStatementCount, 1);
    EXPECT_STREQ(code->m_Params[0].name, "N");
    EXPECT_EQ(code->m_Params[0].current, 5.0f);
    // FLT_MAX marks a parameter that is not used; only the first row was filled in.
    EXPECT_EQ(code->m_Params[1].current, FLT_MAX);
    EXPECT_EQ(code->m_nRefGrid, 3);  // "# 3 0 100" reads like "#3 0 100"
    EXPECT_EQ(Read("former/MYMA.sr"), "M:MA(C,N),COLORRED;");

    // Opened again, the editor shows what was stored; an untouched test says so.
    std::string name, lines, shownSource;
    m_steps.push_back([&](CWnd* d) {
        name = Text(d, IDC_NAME);
        lines = Text(d, IDC_REF_LINES);
        shownSource = Text(d, IDC_SOURCE);
        Click(d, IDC_TEST);
        messages = Text(d, IDC_MESSAGES);
        d->SendMessage(WM_COMMAND, IDCANCEL);
    });
    // Index 0 is the formula just saved, as the store was empty before.
    CFormulaEditorDlg again(0, 0);
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(name, "MYMA");
    EXPECT_EQ(lines, "#3 0 100");
    EXPECT_EQ(shownSource, "M:MA(C,N),COLORRED;");
    EXPECT_EQ(messages, "公式未改变!");
}

TEST_F(FormulaEditorTest, CompileErrorShowsItsLineAndKeepsTheDialogOpen) {
    std::string messages;
    bool stillOpen = false;
    m_steps.push_back([&](CWnd* d) {
        d->SetDlgItemText(IDC_NAME, "BAD");
        TypeSource(d, "A:=C;\r\nB:A+;\r\n");
        d->SendMessage(WM_COMMAND, IDOK);
        messages = Text(d, IDC_MESSAGES);
        stillOpen = d->IsWindowVisible() != FALSE;
        d->SendMessage(WM_COMMAND, IDCANCEL);
    });
    CFormulaEditorDlg editor(0, -1);
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
    EXPECT_NE(messages.find("错误,行号 2 : "), std::string::npos) << messages;
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(g_FormulaCount, 0);
    EXPECT_FALSE(fs::exists(Native("former/BAD.sr")));
}

// The expected values are compared only if a grid or a count was read; otherwise first and second
// are ignored.
struct RefCase { const char* text; int grid; int count; float first; float second; };
class ReferenceLineTest : public ::testing::TestWithParam<RefCase> {};

// A leading "#" gives the grid number, and the two numbers behind it become the first two values
// while the count stays 0. Without "#" the numbers are the lines themselves. A grid of 9 or -1 is
// refused and leaves everything at 0, and of eight lines only seven are kept.
TEST_P(ReferenceLineTest, TextBecomesTheHeaderBytes) {
    const RefCase& c = GetParam();
    CompiledFormula f {};
    ParseReferenceLines(c.text, f);
    EXPECT_EQ(f.m_nRefGrid, c.grid);
    EXPECT_EQ(f.m_nRefCount, c.count);
    if (c.grid || c.count) {
        float values[2];
        // Copied bytewise, as the values lie inside a stored header and need not be aligned for
        // float.
        std::memcpy(values, f.m_fRefValues, sizeof values);
        EXPECT_EQ(values[0], c.first);
        EXPECT_EQ(values[1], c.second);
    }
}
INSTANTIATE_TEST_SUITE_P(Texts, ReferenceLineTest, ::testing::Values(
    RefCase{"#3 0 100", 3, 0, 0, 100},
    RefCase{"# 3 0 100", 3, 0, 0, 100},
    RefCase{"#9 0 100", 0, 0, 0, 0},
    RefCase{"#-1", 0, 0, 0, 0},
    RefCase{"20 50 80", 0, 3, 20, 50},
    RefCase{"1 2 3 4 5 6 7 8", 0, 7, 1, 2},
    RefCase{"", 0, 0, 0, 0}));

// The number is padded to five digits in the markers, so 2100 is looked up as #Fun02100. Without a
// closing marker the text is dropped, not read through to the end of the file.
TEST(FunctionHelpTest, TextBetweenTheMarkersCutOnACharacter) {
    const std::string file = "#Fun02100{\r\nMA 简单移动平均\r\n#Fun02100}\r\n#Fun02101{\r\nno end\r\n";
    EXPECT_EQ(FindFunctionHelp(file, 2100), "MA 简单移动平均\r\n");
    EXPECT_EQ(FindFunctionHelp(file, 2101), "");  // no closing marker
    EXPECT_EQ(FindFunctionHelp(file, 2102), "");
    // 398 bytes then a double-byte character: the cut leaves the whole character out.
    const std::string longText = std::string(398, 'x') + "均线";
    // Keeping the first character would make 400 bytes, more than the limit allows, and half a
    // character would be unreadable.
    const CString cut = FindFunctionHelp("#Fun00001{\r\n" + longText + "#Fun00001}", 1);
    EXPECT_EQ(cut.GetLength(), 398);
}

// Ties the two shipped files together: the key of each listed function must lead to a help text,
// and that text must contain the function's name, so a shifted number is noticed.
TEST_F(FormulaEditorTest, EveryListedFunctionHasItsHelpText) {
    std::string file = Read("FmFunExplain.Cfg");
    ASSERT_GT(g_FunNames.GetSize(), 100);
    for (int i = 0; i < g_FunNames.GetSize(); ++i) {
        const CString help = FindFunctionHelp(file, g_FunNames[i].key);
        EXPECT_FALSE(help.IsEmpty()) << g_FunNames[i].id.c_str();
        EXPECT_NE(help.Find(g_FunNames[i].id), -1) << g_FunNames[i].id.c_str();
    }
}

// The inserted text is a template with sample arguments. Caret 5 lies just behind "X:MA(", where
// the first argument is to be typed.
TEST_F(FormulaEditorTest, InsertedFunctionLeavesTheCaretInsideItsParenthesis) {
    std::string source;
    long caret = -1;
    m_steps.push_back([&](CWnd* d) {
        TypeSource(d, "X:");
        // The insert-function dialog: the category "引用函数", then MA.
        m_steps.push_back([](CWnd* f) {
            auto* pFunctions = static_cast<CListBox*>(f->GetDlgItem(1007));
            for (int i = 0; i < pFunctions->GetCount(); ++i)
                if (pFunctions->GetItemData(i) == 2100) pFunctions->SetCurSel(i);
            f->SendMessage(WM_COMMAND, IDOK);
        });
        // Opens the insert dialog and returns when it has closed, so its step had to be queued
        // above. 1007 is the button here and the function list inside that dialog.
        Click(d, 1007);
        source = Text(d, IDC_SOURCE);
        long end = 0;
        static_cast<CRichEditCtrl*>(d->GetDlgItem(IDC_SOURCE))->GetSel(caret, end);
        d->SendMessage(WM_COMMAND, IDCANCEL);
    });
    CFormulaEditorDlg editor(0, -1);
    editor.DoModal();
    EXPECT_EQ(source, "X:MA(X,N)");
    EXPECT_EQ(caret, 5);
}

// The password is set only after the formula has been written, so the first editor opens without a
// question. From then on opening the protected formula asks for it.
TEST_F(FormulaEditorTest, ProtectedFormulaAsksForThePasswordFirst) {
    ASSERT_EQ(WriteFormula("SECRET", "S:C*2;", 1), IDOK);
    EXPECT_NE(Read("former/SECRET.sr"), "S:C*2;");  // scrambled
    g_FormulaPassword = "abc";

    // A wrong password: refused, the editor never opens.
    m_steps.push_back([](CWnd* d) {
        d->SetDlgItemText(IDC_PASSWORD_NEW, "xyz");
        d->SendMessage(WM_COMMAND, IDOK);
    });
    m_captions.clear();
    CFormulaEditorDlg refused(0, 0);
    // A refused check ends DoModal with IDCANCEL before the editor is shown, so the only caption
    // recorded is that of the password dialog.
    EXPECT_EQ(refused.DoModal(), IDCANCEL);
    EXPECT_EQ(m_captions, (std::vector<std::string> {"指标公式管理密码验证"}));
    EXPECT_EQ(m_messages.back(), "抱歉,该指标公式您无编辑权限!");

    // The right one opens it with the source in clear, and is not asked for again.
    std::string source;
    m_steps.push_back([](CWnd* d) {
        d->SetDlgItemText(IDC_PASSWORD_NEW, "abc");
        d->SendMessage(WM_COMMAND, IDOK);
    });
    m_steps.push_back([&](CWnd* d) {
        source = Text(d, IDC_SOURCE);
        d->SendMessage(WM_COMMAND, IDCANCEL);
    });
    m_captions.clear();
    CFormulaEditorDlg opened(0, 0);
    opened.DoModal();
    EXPECT_EQ(source, "S:C*2;");
    // No password step is queued: a correct answer holds for later openings, so the very next
    // dialog is the editor. The captions below show one question and two editors.
    m_steps.push_back([](CWnd* d) { d->SendMessage(WM_COMMAND, IDCANCEL); });
    CFormulaEditorDlg again(0, 0);
    again.DoModal();
    EXPECT_EQ(m_captions, (std::vector<std::string> {"指标公式管理密码验证", "指标公式编辑器", "指标公式编辑器"}));
}

TEST_F(FormulaEditorTest, PasswordIsSetProtectedAndTooLongOnesAreRefused) {
    // Queues the answers for the password dialog and then opens it; the new password is also typed
    // as its confirmation. The result is TRUE only if the change was accepted.
    auto set = [this](const char* oldPassword, const char* password) {
        m_steps.push_back([=](CWnd* d) {
            d->SetDlgItemText(IDC_PASSWORD_OLD, oldPassword);
            d->SetDlgItemText(IDC_PASSWORD_NEW, password);
            d->SetDlgItemText(IDC_PASSWORD_CONFIRM, password);
            d->SendMessage(WM_COMMAND, IDOK);
        });
        return SetFormulaPassword(nullptr);
    };
    // No password is set yet, so the old one is empty.
    EXPECT_TRUE(set("", "abc123"));
    EXPECT_EQ(g_FormulaPassword, "abc123");
    const std::string stored = Read("Enter.dat");
    EXPECT_EQ(stored.find("abc123"), std::string::npos);
    EXPECT_EQ(stored.find(std::string(1, (char)~'a')), std::string::npos);  // never complemented bytes
    CString loaded;
    // Reads the password back from the file, which shows that the stored form can be turned into
    // the typed text again.
    LoadFormulaPassword(loaded);
    EXPECT_EQ(loaded, "abc123");

    EXPECT_FALSE(set("wrong", "other"));
    EXPECT_EQ(m_messages.back(), "原密码错误!");
    // One byte above the limit of 19. After this refusal and the one for the wrong old password,
    // both the global and the stored copy must still hold abc123.
    EXPECT_FALSE(set("abc123", "12345678901234567890"));  // 20 bytes
    EXPECT_EQ(m_messages.back(), "口令不能超过19个字节!");
    EXPECT_EQ(g_FormulaPassword, "abc123");
    LoadFormulaPassword(loaded);
    EXPECT_EQ(loaded, "abc123");
}

namespace {

// One complete entry of the import format. The head line gives name, type, description and flags;
// a parameter line gives name, minimum, maximum, default and an optional note. #Attr sets the
// reference lines, the overlay and the decimals, #Sr holds the source and #Explain the usage
// notes.
const char kGood[] =
    "#Former{\r\nGOOD 30 好指标 0\r\n#Param 2\r\nN 1 100 12 周期\r\nM 1 50 3\r\n"
    "#Attr{\r\nS #2 20 80\r\nTK\r\nD P\r\n#Attr}\r\n#Sr{\r\nG:MA(C,N)-MA(C,M);\r\n#Sr}\r\n"
    "#Explain{\r\n好指标的用法\r\n#Explain}\r\n#Former}\r\n";

}  // namespace

// stored is both the result of the import and the number of formulas in the index afterwards;
// messages lists each message box in order.
struct ImportCase {
    const char* name;
    std::string text;
    int stored;
    std::vector<std::string> messages;
};
class FormulaImportTest : public FormulaEditorTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(FormulaImportTest, StoresWhatItCanAndSaysSo) {
    const ImportCase& c = GetParam();
    EXPECT_EQ(ImportFormulaText(c.text), c.stored);
    EXPECT_EQ(g_FormulaCount, c.stored);
    EXPECT_EQ(m_messages, c.messages);
    if (fs::exists(m_dir.path() / "former")) {
        for (const auto& entry : fs::directory_iterator(m_dir.path() / "former")) {
            EXPECT_TRUE(entry.path().extension() == ".sr" || entry.path().extension() == ".exp") << entry.path();
        }
    }
    // The name "../EVIL" would lead out of the former folder to this path.
    EXPECT_FALSE(fs::exists(m_dir.path() / "EVIL.sr"));
}
// Two kinds of failure are told apart. An entry that cannot be read gives "Error!" and does not
// count under Err; one that is read but cannot be stored, such as a duplicate, gives "Translate
// Error!" and does. A short parameter line is reported, yet its formula is stored. An entry
// without its closing marker is passed over with only the final message.
INSTANTIATE_TEST_SUITE_P(Files, FormulaImportTest, ::testing::Values(
    ImportCase{"Good", kGood, 1, {"Translate Finish, Ok:1 Err:0"}},
    ImportCase{"LongName", std::string(kGood) + "#Former{\r\nTOOLONGNAME 30 x 0\r\n#Sr{\r\nA:C;\r\n#Sr}\r\n#Former}",
               1, {"Error!", "Translate Finish, Ok:1 Err:0"}},
    ImportCase{"HostileName", std::string(kGood) + "#Former{\r\n../EVIL 30 x 0\r\n#Sr{\r\nA:C;\r\n#Sr}\r\n#Former}", 1,
               {"指标名称不能含有路径符号、控制字符或设备名!", "Translate Error!", "Translate Finish, Ok:1 Err:1"}},
    ImportCase{"Duplicate", std::string(kGood) + kGood, 1, {"Translate Error!", "Translate Finish, Ok:1 Err:1"}},
    ImportCase{"CompileFails", std::string(kGood) + "#Former{\r\nBAD 30\r\n#Sr{\r\nA:C+;\r\n#Sr}\r\n#Former}", 1,
               {"Translate Error!", "Translate Finish, Ok:1 Err:1"}},
    ImportCase{"TooManyParams", "#Former{\r\nP7 30\r\n#Param 7\r\n#Sr{\r\nA:C;\r\n#Sr}\r\n#Former}", 0,
               {"Error!", "Translate Finish, Ok:0 Err:0"}},
    ImportCase{"ShortParamLine", "#Former{\r\nSP 30\r\n#Param 2\r\nN 1 100 12\r\nM 1\r\n#Sr{\r\nA:C*N;\r\n#Sr}\r\n#Former}",
               1, {"Error!", "Translate Finish, Ok:1 Err:0"}},
    ImportCase{"NoSource", "#Former{\r\nNS 30\r\n#Former}", 0, {"Error!", "Translate Finish, Ok:0 Err:0"}},
    ImportCase{"Unclosed", "#Former{\r\nUC 30\r\n#Sr{\r\nA:C;\r\n#Sr}\r\n", 0, {"Translate Finish, Ok:0 Err:0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows the lines of kGood into the compiled header: "S #2 20 80" gives grid 2, TK sets the
// overlay and "D P" the decimals. The explanation goes into a file of its own next to the source.
TEST_F(FormulaEditorTest, ImportedFormulaCarriesItsHeaderAndNotes) {
    ImportFormulaText(std::string(kGood) +
                      "#Former{\r\nLONGDESC 30 一二三四五六七八九十一二三 4\r\n#Param 1\r\nN 1 9 2 一二三四五六七八九\r\n"
                      "#Sr{\r\nA:C*N;\r\n#Sr}\r\n#Former}");
    FormulaIndexRecord* record = nullptr;
    ASSERT_EQ(FindFormulaByName("GOOD", &record), 0);
    const CompiledFormula* code = GetFormulaCode(record);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->GetParamCount(), 2);
    EXPECT_EQ(code->m_Params[0].current, 12.0f);
    EXPECT_STREQ(code->m_Params[0].note, "周期");
    EXPECT_EQ(code->m_nRefGrid, 2);
    EXPECT_EQ(code->m_nOverlay, 1);
    EXPECT_EQ(code->m_cDecimals, 'P');
    EXPECT_EQ(Read("former/GOOD.exp"), "好指标的用法");
    // Words longer than their fields are cut between characters.
    ASSERT_EQ(FindFormulaByName("LONGDESC", &record), 1);
    EXPECT_EQ(std::string(record->description), "一二三四五六七八九十");
    EXPECT_EQ(record->flags, FORMULA_LOCKED);
    EXPECT_EQ(std::string(GetFormulaCode(record)->m_Params[0].note), "一二三四五六七八");
}

TEST_F(FormulaEditorTest, ManagerListsTheNewFormulaAndRefusesLockedOnes) {
    ASSERT_EQ(WriteFormula("NEWONE", "A:C;"), IDOK);
    ImportFormulaText("#Former{\r\nLOCKED 30 x 4\r\n#Sr{\r\nA:C;\r\n#Sr}\r\n#Former}");
    // The import has put its closing message here, which would otherwise mix with the refusal
    // checked below.
    m_messages.clear();
    std::vector<std::string> names;
    m_steps.push_back([&](CWnd* d) {
        auto* pList = static_cast<CListCtrl*>(d->GetDlgItem(IDC_LIST));
        for (int i = 0; i < pList->GetItemCount(); ++i) names.push_back(pList->GetItemText(i, 1).str());
        // Modifying the locked formula is refused.
        pList->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        // The modify command, sent with row 1 selected, which is LOCKED as the stored formulas are
        // listed in the order they were added.
        d->SendMessage(WM_COMMAND, 33187);
        d->SendMessage(WM_COMMAND, IDCANCEL);
    });
    CFormulaManagerDlg manager(0);
    manager.DoModal();
    // The program's own indicators of the group follow the stored ones.
    EXPECT_EQ(names, (std::vector<std::string> {"NEWONE", "LOCKED", "MIKE2"}));
    EXPECT_EQ(m_messages, (std::vector<std::string> {"抱歉,该指标公式您无编辑权限!"}));
}

// types holds the item data of the expected top-level groups, from top to bottom.
struct TreeCase { int mode; std::vector<int> types; };
class ManagerTreeTest : public FormulaEditorTest, public ::testing::WithParamInterface<TreeCase> {};

// Walks only the siblings of the root item, so the formulas or subgroups beneath them do not
// count.
TEST_P(ManagerTreeTest, PickModesShowTheirGroups) {
    std::vector<int> types;
    m_steps.push_back([&](CWnd* d) {
        auto* pTree = static_cast<CTreeCtrl*>(d->GetDlgItem(IDC_TREE));
        for (HTREEITEM h = pTree->GetRootItem(); h; h = pTree->GetNextSiblingItem(h))
            types.push_back((int)pTree->GetItemData(h));
        d->SendMessage(WM_COMMAND, IDCANCEL);
    });
    CFormulaManagerDlg manager(GetParam().mode);
    manager.DoModal();
    EXPECT_EQ(types, GetParam().types);
}
// Mode 0 manages all groups. Picking an indicator leaves out 5, 6 and 7, picking for a spread
// leaves out only 7, and picking a composite shows nothing but 7.
INSTANTIATE_TEST_SUITE_P(Modes, ManagerTreeTest, ::testing::Values(
    TreeCase{0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    TreeCase{FORMULA_PICK_INDICATOR, {0, 1, 2, 3, 4, 8}},
    TreeCase{FORMULA_PICK_SPREAD, {0, 1, 2, 3, 4, 5, 6, 8}},
    TreeCase{FORMULA_PICK_COMPOSITE, {7}}));

TEST_F(FormulaEditorTest, PickedParameterValueIsWrittenAtOnce) {
    ASSERT_EQ(WriteFormula("PICKME", "A:MA(C,N);"), IDOK);
    const std::string before = Read("former.con");
    // Opens the picker, confirms its first row with the given value and returns the value the
    // caller of the dialog would receive.
    auto pick = [this](const char* value) {
        PickFirstRow(value);
        CFormulaManagerDlg picker(FORMULA_PICK_INDICATOR);
        EXPECT_EQ(picker.DoModal(), IDOK);
        EXPECT_EQ(picker.m_strChosenName, "PICKME");
        EXPECT_EQ(picker.m_nParamCount, 1);
        return picker.m_fParams[0];
    };
    // 5 is the default the formula was written with, so confirming it changes nothing.
    EXPECT_EQ(pick("5"), 5.0f);
    EXPECT_EQ(Read("former.con"), before);  // unchanged: nothing written
    EXPECT_EQ(pick("8"), 8.0f);
    // Dropping the store and loading it again makes sure the 8 comes from the file and not from
    // memory.
    FreeFormulaStore();
    LoadFormulaIndex();
    EXPECT_EQ(GetFormulaCode(&g_FormulaIndex[0])->m_Params[0].current, 8.0f);
}

// "选择指标" on a chart: a formula just written in the editor goes into the chart's pane with the
// parameter value typed in the picker; cancelling the picker adds nothing.
TEST_F(FormulaEditorTest, ChosenFormulaOpensOnTheChart) {
    ASSERT_EQ(WriteFormula("MYLINE", "A:MA(C,N);"), IDOK);
    CodeItem code {};
    code.key.market = '0';
    std::memcpy(code.key.code, "rb2405", 6);
    code.index = -1;
    std::vector<KLineBar> bars(30);
    // Thirty daily bars, each 86400 seconds and one price unit after the last; enough for the
    // average over 8 that is picked below.
    for (int i = 0; i < 30; ++i) bars[(size_t)i] = {1709276400 + i * 86400, 100 + i, 110 + i, 95 + i, 105 + i, 10, 500};
    CBasePageView view;
    auto* pChart = new CDrawKLineChart(CRect(0, 0, 400, 420), nullptr, &code, 12, 0, 0);
    pChart->AddToView(&view);
    pChart->SetPaneCount(1, &view);
    ASSERT_EQ(pChart->m_Panes.size(), 1u);
    // The chart is given a pointer into the test's vector, so bars must stay alive and must not be
    // resized while the chart uses it.
    pChart->m_pBars = bars.data();
    pChart->m_nBarCount = (int)bars.size();
    pChart->GiveBarsToPanes(&view, 0);
    const CChartPane* pPane = pChart->m_Panes.front();
    // Searches the pane afresh on each call, as the indicator is added between the calls; null
    // means the pane does not have it.
    auto findLine = [&]() -> const CTechAnalysisObj* {
        for (const auto& p : pPane->m_Indicators)
            if (std::string(p->m_szName) == "MYLINE") return p.get();
        return nullptr;
    };

    // No step is queued, so the hook cancels the picker.
    pChart->OnCommand(33082, &view);  // cancelled
    EXPECT_EQ(findLine(), nullptr);

    // Queued before the command, which blocks while the picker is open.
    PickFirstRow("8");
    pChart->OnCommand(33082, &view);
    const CTechAnalysisObj* pLine = findLine();
    ASSERT_NE(pLine, nullptr);
    // The pane's object carries the formula's index in the store, and its parameter is the typed
    // 8, not the default 5 the formula was saved with.
    EXPECT_EQ(pLine->m_nId, FindFormulaByName("MYLINE"));
    EXPECT_EQ(pLine->m_fCurParams[0], 8.0f);
}
