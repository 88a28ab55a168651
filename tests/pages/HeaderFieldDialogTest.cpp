// The column-header dialog driven through the modal-dialog hook over a small column catalogue
// and the [抬头] sets of vmClient.cfg: loading, adding, moving, removing, saving, new and
// deleted headers.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/QuoteColumns.h"
#include "market/AppPaths.h"
#include "market/FrameConfig.h"
#include "pages/HeaderFieldDialog.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "resources/Resources.h"
#include "tests/market/ProgramFolder.h"

namespace {

// Control ids the tests pass to GetDlgItem and WM_COMMAND; they have to equal the ids the dialog
// gives its controls, or a lookup finds no window to cast.
enum {
    IDC_COLUMNS = 1112, IDC_ADD = 1113, IDC_UP = 1114, IDC_DOWN = 1115, IDC_CATALOGUE = 1119,
    IDC_REMOVE = 1120, IDC_NAMES = 1122, IDC_SAVE = 1128, IDC_NEW_NAME = 1130, IDC_NEW = 1131,
    IDC_DELETE = 1132,
};
// Asked when another header is chosen or a new one is made while changes are pending. It ends in
// an ASCII question mark; the question asked on OK ends in the full-width one and is therefore
// compared against its own literal.
const char kAskSave[] = "原抬头设定已经改变。\n保存吗?";

// Each test passes Run a function that plays the user. Two hooks make this work without anyone at
// the screen: one runs that function inside DoModal, the other answers message boxes from a queue
// and keeps their texts.
class HeaderFieldDialogTest : public ProgramFolder {
protected:
    // The base runs first because Write needs its folder. Catalogue, configuration and emptied
    // header lists must all be in place before a dialog opens, since the dialog works on these
    // globals.
    void SetUp() override {
        ProgramFolder::SetUp();
        platform::EnsureApplication();
        RegisterResources();
        // Columns 0..69, named "列<n>".
        std::string catalogue = "[报价表列]\r\n";
        // Seventy columns are more than the 64 a header may hold, so the limit test still has
        // catalogue columns left to add.
        for (int i = 0; i < 70; ++i) catalogue += "列" + std::to_string(i) + "=" + std::to_string(i) + " 0 0 0 0 0 0\r\n";
        Write("TblCol.cfg", catalogue);
        ASSERT_EQ(LoadQuoteColumns(), 1);
        // Two headers, index 0 and 1 in file order. The second mixes blank, comma and tab, and
        // holds 99, which lies outside 0..69, and a word, so that loading it must yield 1, 2, 3,
        // 40.
        Write("vmClient.cfg", "[Setup]\r\nColSpace=0\r\n[抬头]\r\n期货=7 42 43 10\r\n股票=1, 2\t3 99 x 40\r\n");
        g_HeaderNames.RemoveAll();  // the dialog reads them again
        g_HeaderDefs.RemoveAll();
        // Answers are used up front to back. Once the queue is empty the answer is No, so a test
        // that sets no answers declines every question.
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_messages.push_back(text.str());
            if (m_answers.empty()) return IDNO;
            int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
        // Runs within DoModal, in the user's place. If the drive function left the dialog open,
        // the Cancel sent here ends it, so that DoModal returns.
        platform::SetModalDialogHook([this](CWnd* w) {
            if (m_drive) m_drive(w);
            if (w->ContinueModal()) w->SendMessage(WM_COMMAND, IDCANCEL);
        });
    }
    // The modal hook captures this fixture, so it must be gone before the fixture is. The column
    // catalogue is global and would otherwise reach the next test.
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        g_QuoteColumns.DeleteAll();
        ProgramFolder::TearDown();
    }

    // Stores the drive function before DoModal, because the hook calls it from inside that call.
    // The expectations in it run while the dialog is open; checks of the file and the globals
    // follow after Run.
    INT_PTR Run(int header, std::function<void(CWnd*)> drive) {
        m_drive = std::move(drive);
        CHeaderFieldDialog dlg(header);
        return dlg.DoModal();
    }
    static CListBox* List(CWnd* w, int id) { return static_cast<CListBox*>(w->GetDlgItem(id)); }
    static CComboBox* Names(CWnd* w) { return static_cast<CComboBox*>(w->GetDlgItem(IDC_NAMES)); }
    // The header list as its catalogue indexes.
    static std::vector<int> Columns(CWnd* w) {
        // Item data carries the catalogue index, so the result gives the order on screen without
        // depending on the column names.
        std::vector<int> out;
        for (int i = 0; i < List(w, IDC_COLUMNS)->GetCount(); ++i) out.push_back((int)List(w, IDC_COLUMNS)->GetItemData(i));
        return out;
    }
    // The command goes straight to the dialog and not through the button, so a disabled button
    // does not stop it. Whether a button could be pressed is asked with Enabled.
    static void Click(CWnd* w, int id) { w->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(w->m_hWnd, id)); }
    static bool Enabled(CWnd* w, int id) { return ::IsWindowEnabled(::GetDlgItem(w->m_hWnd, id)); }
    // Chooses a catalogue column by its index and presses "选中->".
    static void Add(CWnd* w, int column) {
        CListBox* cat = List(w, IDC_CATALOGUE);
        // The column must be in the catalogue list. For one that is missing, such as 40, the
        // selection would stay where it was and the click would act on that entry.
        for (int i = 0; i < cat->GetCount(); ++i) {
            if ((int)cat->GetItemData(i) == column) cat->SetCurSel(i);
        }
        Click(w, IDC_ADD);
    }
    static void ChooseHeader(CWnd* w, int header) {
        // SetCurSel sends no notification, so CBN_SELCHANGE is sent by hand; without it the dialog
        // would not learn of the choice.
        Names(w)->SetCurSel(header);
        w->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NAMES, CBN_SELCHANGE), (LPARAM)Names(w)->m_hWnd);
    }
    static void NewHeader(CWnd* w, const char* name) {
        w->GetDlgItem(IDC_NEW_NAME)->SetWindowText(name);
        Click(w, IDC_NEW);
    }
    std::string Stored(const char* name) {
        // The default "-" marks a key that is missing, which tells a deleted header from one
        // stored with an empty value.
        return GetPrivateProfileCString("抬头", name, "-", m_appDir + "vmClient.cfg").str();
    }

    std::function<void(CWnd*)> m_drive;
    std::deque<int> m_answers;
};

TEST_F(HeaderFieldDialogTest, OpensOnTheChosenHeaderWithTheCatalogueButOneColumn) {
    Run(1, [](CWnd* w) {
        CListBox* cat = List(w, IDC_CATALOGUE);
        EXPECT_EQ(cat->GetCount(), 69);
        // 70 columns less the one with index 40 make the 69 entries.
        for (int i = 0; i < cat->GetCount(); ++i) EXPECT_NE(cat->GetItemData(i), 40u);
        EXPECT_EQ(Names(w)->GetCount(), 2);
        EXPECT_EQ(Names(w)->GetCurSel(), 1);
        // Split at blanks, commas and tabs; numbers outside the catalogue and words are skipped;
        // a header may hold the column the catalogue list leaves out.
        EXPECT_EQ(Columns(w), (std::vector<int> {1, 2, 3, 40}));
        EXPECT_EQ(List(w, IDC_COLUMNS)->GetCurSel(), 0);
        // Nothing has changed and the name field is empty, so Save and New are off; Delete is on
        // because a header is selected.
        EXPECT_FALSE(Enabled(w, IDC_SAVE));
        EXPECT_FALSE(Enabled(w, IDC_NEW));
        EXPECT_TRUE(Enabled(w, IDC_DELETE));
    });
    Run(9, [](CWnd* w) { EXPECT_EQ(Names(w)->GetCurSel(), 0); });  // outside the list: the first
}

TEST_F(HeaderFieldDialogTest, AddMoveRemoveAndSave) {
    Run(0, [](CWnd* w) {
        Add(w, 5);
        EXPECT_TRUE(Enabled(w, IDC_SAVE));
        Add(w, 5);  // already there
        EXPECT_EQ(Columns(w), (std::vector<int> {7, 42, 43, 10, 5}));

        // Column 5 sits at position 4 of 7 42 43 10 5. Two steps up give 7 42 5 43 10, with the
        // selection at 2.
        List(w, IDC_COLUMNS)->SetCurSel(4);
        Click(w, IDC_UP);
        Click(w, IDC_UP);
        EXPECT_EQ(List(w, IDC_COLUMNS)->GetCurSel(), 2);  // the selection follows the column
        // The step up from position 0 does nothing and the step down swaps 7 and 42, which gives
        // 42 7 5 43 10.
        List(w, IDC_COLUMNS)->SetCurSel(0);
        Click(w, IDC_UP);                                 // nothing before the first
        Click(w, IDC_DOWN);
        EXPECT_EQ(Columns(w), (std::vector<int> {42, 7, 5, 43, 10}));
        // The selection is on 10, the last column. The step down leaves it there, so Remove takes
        // 10 and not a neighbour.
        List(w, IDC_COLUMNS)->SetCurSel(4);
        Click(w, IDC_DOWN);                               // nothing after the last
        Click(w, IDC_REMOVE);
        EXPECT_EQ(Columns(w), (std::vector<int> {42, 7, 5, 43}));

        Click(w, IDC_SAVE);
        EXPECT_FALSE(Enabled(w, IDC_SAVE));
        Click(w, IDOK);
    });
    EXPECT_TRUE(m_messages.empty());  // saved: OK does not ask
    EXPECT_EQ(Stored("期货"), "42 7 5 43");
    // Saving updates the list in memory as well as the file, and both must hold the same text.
    EXPECT_EQ(g_HeaderDefs[0], "42 7 5 43");
    EXPECT_EQ(Stored("股票"), "1, 2\t3 99 x 40");  // the other header stays as written
}

TEST_F(HeaderFieldDialogTest, AddingAColumnTheHeaderHasDoesNotMarkItChanged) {
    Run(0, [](CWnd* w) {
        Add(w, 42);
        EXPECT_FALSE(Enabled(w, IDC_SAVE));
        Click(w, IDOK);
    });
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(HeaderFieldDialogTest, ChangesAreSavedOnlyWhenTheUserSaysSo) {
    // One answer for two questions: Yes serves the change of header, and the question on OK finds
    // the queue empty and gets No.
    m_answers = {IDYES};
    Run(0, [](CWnd* w) {
        Add(w, 1);
        ChooseHeader(w, 1);  // asks, Yes saves the first header
        EXPECT_EQ(Columns(w), (std::vector<int> {1, 2, 3, 40}));
        EXPECT_FALSE(Enabled(w, IDC_SAVE));
        // Takes the selected column out of the second header, which makes that one changed and
        // leads to the second question.
        Click(w, IDC_REMOVE);
        Click(w, IDOK);      // asks again; No keeps the file as it was
    });
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], kAskSave);
    EXPECT_EQ(m_messages[1], "原抬头设定已经改变。\n保存吗？");
    // The added column 1 stands at the end of the first header, while the removal from the second
    // never reached the file.
    EXPECT_EQ(Stored("期货"), "7 42 43 10 1");
    EXPECT_EQ(Stored("股票"), "1, 2\t3 99 x 40");

    m_messages.clear();
    Run(0, [](CWnd* w) {
        Add(w, 2);
        Click(w, IDCANCEL);  // Cancel never asks and never saves
    });
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Stored("期货"), "7 42 43 10 1");
}

TEST_F(HeaderFieldDialogTest, AHeaderHoldsAtMost64Columns) {
    // Columns 0 to 65, two more than a header holds.
    std::string many;
    for (int i = 0; i < 66; ++i) many += std::to_string(i) + " ";
    // Written straight to the file after SetUp. The header lists are still empty, so the dialog
    // reads this key too and it becomes the third header, index 2.
    WritePrivateProfileString("抬头", "全部", many.c_str(), m_appDir + "vmClient.cfg");
    Run(2, [](CWnd* w) {
        EXPECT_EQ(Columns(w).size(), 64u);
        Add(w, 66);
        EXPECT_EQ(Columns(w).size(), 64u);
    });
    // Three columns are refused here, 64 and 65 on loading and 66 on Add, yet there are two
    // messages, so a message does not stand for one column.
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "设置抬头增加字段出错");
    EXPECT_EQ(m_messages[1], "设置抬头增加字段出错");
}

TEST_F(HeaderFieldDialogTest, ANewHeaderStartsEmptyAndIsStoredAsOneBlank) {
    // OK answers the question whether to add the header. No further question comes, though the
    // dialog is left with OK, because the new header is stored at once.
    m_answers = {IDOK};
    Run(0, [](CWnd* w) {
        w->GetDlgItem(IDC_NEW_NAME)->SetWindowText("套利");
        EXPECT_TRUE(Enabled(w, IDC_NEW));
        Click(w, IDC_NEW);
        EXPECT_EQ(Names(w)->GetCount(), 3);
        EXPECT_EQ(Names(w)->GetCurSel(), 2);
        EXPECT_TRUE(Columns(w).empty());
        Click(w, IDOK);
    });
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "要添加新抬头吗?");
    // Looked up in the raw file text so that the single blank after the equals sign shows.
    EXPECT_NE(Read("vmClient.cfg").find("套利= \r\n"), std::string::npos);
    ASSERT_EQ(g_HeaderNames.GetSize(), 3);
    EXPECT_EQ(g_HeaderDefs[2], " ");
}

TEST_F(HeaderFieldDialogTest, ANameThatIsTakenOrNoKeyIsRefused) {
    // The whole file is kept for comparison, since a refused name must not change a byte of it.
    const std::string before = Read("vmClient.cfg");
    Run(0, [](CWnd* w) {
        NewHeader(w, "期货");
        CString left;
        w->GetDlgItem(IDC_NEW_NAME)->GetWindowText(left);
        EXPECT_EQ(left, "");  // emptied for another name
        // An equals sign ends the key in an ini line, so a name holding one could not be read
        // back. Each of the two refusals brings one message.
        NewHeader(w, "a=b");
        EXPECT_EQ(Names(w)->GetCount(), 2);
    });
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "本名字已存在，\n请换一个抬头名。");
    EXPECT_EQ(Read("vmClient.cfg"), before);
}

TEST_F(HeaderFieldDialogTest, ANewHeaderAsksToSaveTheChangedOneAndCancelStops) {
    // Cancel answers the save question. The new header is not made and the added column stays
    // pending, as the enabled Save button shows.
    m_answers = {IDCANCEL};
    Run(0, [](CWnd* w) {
        Add(w, 3);
        NewHeader(w, "新");
        EXPECT_EQ(Names(w)->GetCount(), 2);  // stopped
        EXPECT_TRUE(Enabled(w, IDC_SAVE));
    });
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], kAskSave);
}

TEST_F(HeaderFieldDialogTest, DeletingTheLastHeaderLeavesNoneSelected) {
    // One Yes for each deletion. After the first, 股票 moves up to index 0 and its columns are
    // shown.
    m_answers = {IDYES, IDYES};
    Run(0, [](CWnd* w) {
        Click(w, IDC_DELETE);
        EXPECT_EQ(Names(w)->GetCurSel(), 0);
        EXPECT_EQ(Columns(w), (std::vector<int> {1, 2, 3, 40}));  // the first remaining one
        Click(w, IDC_DELETE);
        EXPECT_EQ(Names(w)->GetCount(), 0);
        EXPECT_EQ(Names(w)->GetCurSel(), -1);
        EXPECT_TRUE(Columns(w).empty());
        EXPECT_FALSE(Enabled(w, IDC_DELETE));
        // The click still reaches the dialog with no header left; it must add nothing and bring up
        // no message, as the count of two below confirms.
        Add(w, 4);  // no header to add to
        EXPECT_TRUE(Columns(w).empty());
        Click(w, IDOK);
    });
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "期货将被删除!");
    EXPECT_EQ(Stored("期货"), "-");
    EXPECT_EQ(Stored("股票"), "-");
    EXPECT_EQ(g_HeaderNames.GetSize(), 0);
}

}  // namespace
