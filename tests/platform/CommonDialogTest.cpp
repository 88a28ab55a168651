// Common dialogs answered through the modal hook, file filters, and property sheets.
#include <functional>
#include <map>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QTreeView>

#include "platform/core/Gbk.h"
#include "tests/platform/DialogTestUtil.h"
#include "tests/platform/TempDir.h"

namespace {

using namespace gallery;

struct FilterCase {
    const char* filter;
    // The expected pairs of description and patterns, in the order of the filter string.
    std::vector<std::pair<std::string, std::vector<std::string>>> want;
};
class FileFilterTest : public ::testing::TestWithParam<FilterCase> {};

// The sizes are compared with ASSERT because the loop indexes both lists together.
TEST_P(FileFilterTest, FilterStringSplitsIntoItsPatterns) {
    const auto& c = GetParam();
    auto got = platform::SplitFileFilter(c.filter);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].description.str(), c.want[i].first);
        std::vector<std::string> pats;
        for (const auto& p : got[i].patterns) pats.push_back(p.str());
        EXPECT_EQ(pats, c.want[i].second);
    }
}

// A bar separates descriptions from patterns, and a semicolon separates patterns, with the space
// after it dropped. The closing "||" makes no extra entry, a string without it is still read, and
// an empty string gives an empty list.
INSTANTIATE_TEST_SUITE_P(Filters, FileFilterTest, ::testing::Values(
    FilterCase{"屏幕文件 (*.scr)|*.scr||", {{"屏幕文件 (*.scr)", {"*.scr"}}}},
    FilterCase{"数据导出 (*.txt)|*.txt||", {{"数据导出 (*.txt)", {"*.txt"}}}},
    FilterCase{"图片|*.bmp; *.png|所有文件 (*.*)|*.*||", {{"图片", {"*.bmp", "*.png"}}, {"所有文件 (*.*)", {"*.*"}}}},
    FilterCase{"文本|*.txt", {{"文本", {"*.txt"}}}},
    FilterCase{"", {}}));

class CommonDialogTest : public WndTest {
protected:
    // Hooks refer to locals of their test, so the hook is cleared here even when an ASSERT has
    // left the test early. Otherwise a later dialog would call into variables that are gone.
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        WndTest::TearDown();
    }
};

// The test's answer to a file dialog: a path, as a person would have chosen it.
void Answer(CWnd* w, const char* path) {
    auto* fd = dynamic_cast<CFileDialog*>(w);
    ASSERT_NE(fd, nullptr);
    // The answer goes into the dialog's own buffer, with the buffer's size as the limit. DoModal
    // and the getters work from there.
    CopyGbk(fd->m_ofn.lpstrFile, fd->m_ofn.nMaxFile, path);
    fd->EndDialog(IDOK);
}

// The answer has no extension and mixes both kinds of slash, so one path tests the added extension
// and the search for the last separator.
TEST_F(CommonDialogTest, FileDialogAnswerGetsTheDefaultExtensionAndItsParts) {
    CFileDialog save(FALSE, "scr", "版面1", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "屏幕文件 (*.scr)|*.scr||");
    std::vector<platform::FileFilter> seen;
    // Holds the name the dialog opens with, read before Answer overwrites the same buffer.
    CString start;
    platform::SetModalDialogHook([&](CWnd* w) {
        auto* fd = static_cast<CFileDialog*>(w);
        seen = platform::SplitFileFilter(fd->m_ofn.lpstrFilter, true);
        start = fd->m_ofn.lpstrFile;
        Answer(w, "/home/用户/版面\\我的版面");
    });
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(start, "版面1");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].patterns.front(), "*.scr");
    EXPECT_EQ(save.GetPathName(), "/home/用户/版面\\我的版面.scr");
    EXPECT_EQ(save.GetFileName(), "我的版面.scr");
    EXPECT_EQ(save.GetFileExt(), "scr");
    EXPECT_EQ(save.GetFileTitle(), "我的版面");
    // Both offsets count from the start of the path buffer, so adding them to the pointer gives
    // the rest of the string: the file name, and the extension without its dot.
    EXPECT_EQ(CString(save.m_ofn.lpstrFile + save.m_ofn.nFileOffset), "我的版面.scr");
    EXPECT_EQ(CString(save.m_ofn.lpstrFile + save.m_ofn.nFileExtension), "scr");

    // A name with an extension keeps it; a cancelled dialog answers IDCANCEL.
    CFileDialog open(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST, "组帐户信息导入 (*.txt)|*.txt||");
    // The default extension is "txt", but a name that already ends in ".csv" must not get a second
    // one.
    platform::SetModalDialogHook([](CWnd* w) { Answer(w, "/tmp/组.csv"); });
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetFileExt(), "csv");
    platform::SetModalDialogHook([](CWnd* w) { static_cast<CDialog*>(w)->EndDialog(IDCANCEL); });
    EXPECT_EQ(open.DoModal(), IDCANCEL);
}

TEST_F(CommonDialogTest, AFileDialogOverItsDisabledOwnerTakesInput) {
    CWnd owner;
    MakeTop(owner);
    CFileDialog open(TRUE, "txt", nullptr, OFN_HIDEREADONLY, "组帐户信息导入 (*.txt)|*.txt||", &owner);
    // The flags start with the opposite of what is expected, so the test fails if the dialog never
    // appears.
    bool bShown = false, bEnabled = false, bOwnerEnabled = true;
    // The function has to name itself to try again later, which a plain lambda cannot do, so it is
    // held in a std::function.
    std::function<void()> look = [&] {
        QWidget* w = QApplication::activeModalWidget();
        // The dialog may not be up when the timer first fires. It is looked for again every 10 ms
        // until it is there.
        if (!w) {
            QTimer::singleShot(10, look);
            return;
        }
        bShown = true;
        bEnabled = w->isEnabled();
        bOwnerEnabled = owner.IsWindowEnabled() != FALSE;
        // Rejecting the dialog ends its loop. Without this DoModal would not return and the test
        // would hang.
        static_cast<QDialog*>(w)->reject();
    };
    // The timer is set before DoModal, because that call blocks and the look has to run from
    // inside its event loop.
    QTimer::singleShot(0, look);
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_TRUE(bShown);
    EXPECT_TRUE(bEnabled);
    EXPECT_FALSE(bOwnerEnabled);
    // The owner is disabled while the dialog is open and has to be usable again once DoModal is
    // back.
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();
}

// The system's own file dialog speaks the program's Chinese, not Qt's English.
TEST_F(CommonDialogTest, TheSystemsFileDialogSpeaksChinese) {
    CWnd owner;
    MakeTop(owner);
    CFileDialog save(FALSE, "clr", nullptr, OFN_HIDEREADONLY, "颜色文件 (*.clr)|*.clr||", &owner);
    QStringList buttons;
    std::function<void()> look = [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            QTimer::singleShot(10, look);
            return;
        }
        // Captions are gathered while the dialog exists and compared after it has closed.
        for (QPushButton* b : w->findChildren<QPushButton*>()) buttons << b->text();
        static_cast<QDialog*>(w)->reject();
    };
    QTimer::singleShot(0, look);
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_TRUE(buttons.contains(QString::fromUtf16(u"取消"))) << buttons.join(',').toStdString();
    EXPECT_FALSE(buttons.contains(QStringLiteral("Cancel")));
    owner.DestroyWindow();
}

// The file list's columns as a user reads them: the program's own names for its file types,
// sizes and dates in Chinese, every column wide enough for its texts.
TEST_F(CommonDialogTest, TheFileListNamesTypesInChineseAndShowsWholeColumns) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / std::filesystem::path(u8"数据"));
    // The file lengths test the rounding of sizes: 147 bytes and 1 byte both show as 1 KB, 3000
    // bytes (2.93 KB) as 3 KB, and 2048 bytes as exactly 2 KB.
    TempDir::Write(dir / "default.clr", std::string(147, 'c'));
    TempDir::Write(dir / "notes.xyz", std::string(3000, 'n'));
    TempDir::Write(dir / "README", "r");
    TempDir::Write(dir / "day.dat", std::string(2048, 'd'));
    // Qt's dialog keeps the column widths it closed with: start from its own.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog/treeViewHeader"));
    CWnd owner;
    MakeTop(owner);
    // The filters also supply the type names: ".clr" and ".dat" are shown by their descriptions,
    // although neither filter is the chosen one.
    CFileDialog open(TRUE, "clr", nullptr, OFN_HIDEREADONLY, "颜色文件 (*.clr)|*.clr|所有文件 (*)|*|上海期货交易所日线数据 (*.dat)|*.dat||", &owner);
    // The dialog is given a bare pointer to this text, so the string is kept in a variable that
    // outlives DoModal.
    const std::string folder = platform::Utf8ToGbk(dir.path().string());
    open.m_ofn.lpstrInitialDir = folder.c_str();
    // The index counts from 1, so 2 picks the filter for all files and lets the five entries show
    // together.
    open.m_ofn.nFilterIndex = 2;
    std::map<QString, QStringList> rows;  // name: size, type, date
    QStringList headers;
    std::vector<std::pair<int, int>> cut;  // the width a column needs, the column
    int tries = 0;
    std::function<void()> look = [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* view = dialog ? dialog->findChild<QTreeView*>() : nullptr;
        const QAbstractItemModel* model = view ? view->model() : nullptr;
        // The rows arrive after the dialog opens, so the view is polled until it has five of them.
        // The limit of 250 tries, 20 ms apart, ends the wait after about 5 seconds.
        if ((!model || model->rowCount(view->rootIndex()) < 5) && ++tries < 250) {
            QTimer::singleShot(20, look);
            return;
        }
        // The wait ran out without a list. An open dialog is still closed so that DoModal returns
        // and the checks below report the failure.
        if (!model) return dialog ? dialog->reject() : void();
        QApplication::processEvents();  // the columns follow the rows just come
        for (int c = 0; c < 4; ++c) headers << model->headerData(c, Qt::Horizontal).toString();
        // A column narrower than its widest cell (text and margins) cuts that cell short.
        for (int c = 1; c < 4; ++c) {
            // QTreeView makes this function protected while its base class has it public, hence
            // the cast.
            const int needed = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c);
            if (view->header()->sectionSize(c) < needed) cut.emplace_back(needed, c);
        }
        // The texts are copied out here because the model goes away with the dialog. Rows are
        // keyed by name, so the order of the list does not matter.
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            QStringList texts;
            for (int c = 1; c < 4; ++c) {
                const QString text = model->index(r, c, view->rootIndex()).data().toString();
                texts << text;
            }
            rows[model->index(r, 0, view->rootIndex()).data().toString()] = texts;
        }
        dialog->reject();
    };
    QTimer::singleShot(0, look);
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    owner.DestroyWindow();

    QStringList names;
    for (const auto& row : rows) names << row.first;
    EXPECT_EQ(headers.join(',').toStdString(), QString::fromUtf16(u"名称,大小,类型,修改日期").toStdString());
    struct Row { const char16_t* name; const char16_t* size; const char16_t* type; };
    for (const Row& want : {Row {u"数据", u"", u"文件夹"}, Row {u"default.clr", u"1 KB", u"颜色文件"},
                            Row {u"notes.xyz", u"3 KB", u"XYZ 文件"}, Row {u"README", u"1 KB", u"文件"},
                            Row {u"day.dat", u"2 KB", u"上海期货交易所日线数据"}}) {
        const QString name = QString::fromUtf16(want.name);
        // ASSERT stops before the missing row is read, as operator[] would insert an empty list
        // and the indexes below would run past its end.
        ASSERT_TRUE(rows.count(name)) << name.toStdString() << " not in " << names.join(',').toStdString();
        const QStringList& got = rows[name];
        EXPECT_EQ(got[0].toStdString(), QString::fromUtf16(want.size).toStdString()) << name.toStdString();
        EXPECT_EQ(got[1].toStdString(), QString::fromUtf16(want.type).toStdString()) << name.toStdString();
        // The files have just been written, so their dates are checked for their form and not for
        // a value.
        EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}$").match(got[2]).hasMatch()) << got[2].toStdString();
    }
    // Narrow columns are reported one by one after the dialog has closed, with the width that was
    // needed.
    for (const auto& [width, column] : cut) ADD_FAILURE() << "column " << column << " is narrower than its " << width << " pixels";
}

TEST_F(CommonDialogTest, MultipleFilesComeOneByOne) {
    CFileDialog open(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_EXPLORER, "数据|*.dat||");
    platform::SetModalDialogHook([](CWnd* w) {
        auto* fd = static_cast<CFileDialog*>(w);
        // The buffer holds the folder and then the names, each ended by a zero byte, with one more
        // zero at the end. An array is used so that sizeof counts past the inner zeros and
        // includes the last one.
        const char answer[] = "/data/行情\0一.dat\0二.dat\0";
        memcpy(fd->m_ofn.lpstrFile, answer, sizeof answer);
        fd->EndDialog(IDOK);
    });
    ASSERT_EQ(open.DoModal(), IDOK);
    std::vector<std::string> files;
    // Each call answers one path and moves pos on. A null position ends the loop.
    for (POSITION pos = open.GetStartPosition(); pos;) files.push_back(open.GetNextPathName(pos).str());
    // The folder is joined to each name with a slash, although the answer had none between them.
    EXPECT_EQ(files, (std::vector<std::string> {"/data/行情/一.dat", "/data/行情/二.dat"}));
}

TEST_F(CommonDialogTest, ColourAndFontDialogsCarryTheirAnswers) {
    CColorDialog colour(RGB(1, 2, 3), CC_FULLOPEN);
    COLORREF start = 0;
    platform::SetModalDialogHook([&](CWnd* w) {
        auto* cd = dynamic_cast<CColorDialog*>(w);
        ASSERT_NE(cd, nullptr);
        // The same field carries the starting colour in and the chosen one out, so it is read
        // before it is overwritten.
        start = cd->m_cc.rgbResult;
        cd->m_cc.rgbResult = RGB(255, 0, 128);
        cd->EndDialog(IDOK);
    });
    EXPECT_EQ(colour.DoModal(), IDOK);
    EXPECT_EQ(start, RGB(1, 2, 3));
    EXPECT_EQ(colour.GetColor(), RGB(255, 0, 128));

    LOGFONT initial {};
    // A negative height gives the size of the characters themselves in pixels, without the extra
    // space above them.
    initial.lfHeight = -12;
    CopyGbk(initial.lfFaceName, sizeof initial.lfFaceName, "宋体");
    CFontDialog font(&initial, CF_SCREENFONTS);
    CString startFace;
    platform::SetModalDialogHook([&](CWnd* w) {
        auto* fd = dynamic_cast<CFontDialog*>(w);
        ASSERT_NE(fd, nullptr);
        startFace = fd->m_cf.lpLogFont->lfFaceName;
        fd->m_cf.lpLogFont->lfHeight = -16;
        fd->m_cf.lpLogFont->lfWeight = FW_BOLD;
        CopyGbk(fd->m_cf.lpLogFont->lfFaceName, LF_FACESIZE, "黑体");
        fd->EndDialog(IDOK);
    });
    EXPECT_EQ(font.DoModal(), IDOK);
    EXPECT_EQ(startFace, "宋体");
    LOGFONT got {};
    font.GetCurrentFont(&got);
    EXPECT_EQ(got.lfHeight, -16);
    EXPECT_EQ(font.GetFaceName(), "黑体");
    // GetSize counts in tenths of a point. At 96 dpi 16 pixels are 16 * 72 / 96 = 12 points, so
    // 120.
    EXPECT_EQ(font.GetSize(), 120);  // 16 pixels are 12 points
    EXPECT_TRUE(font.IsBold());
}

// ---- Property sheets -----------------------------------------------------------------------------

class PropertySheetTest : public MessageHookTest {};

TEST_F(PropertySheetTest, SheetShowsPagesAndOkAppliesThem) {
    // The sheet is given pointers to the pages. They are declared before it and so outlive it.
    CPageOne one;
    CPageTwo two;
    CPropertySheet sheet("Lirano交易师设置");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    CString captions[3], title, tabText;
    bool applyEnabledAtStart = true, applyEnabledAfterChange = false;
    platform::SetModalDialogHook([&](CWnd* w) {
        auto* s = dynamic_cast<CPropertySheet*>(w);
        ASSERT_NE(s, nullptr);
        s->GetWindowText(title);
        s->GetDlgItemText(IDOK, captions[0]);
        s->GetDlgItemText(IDCANCEL, captions[1]);
        s->GetDlgItemText(ID_APPLY_NOW, captions[2]);
        applyEnabledAtStart = s->GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled();
        char buf[32] = {};
        TCITEM it {};
        // The caller supplies the buffer and its size, and the mask asks for the text alone.
        it.mask = TCIF_TEXT;
        it.pszText = buf;
        it.cchTextMax = sizeof buf;
        s->GetTabControl()->GetItem(1, &it);
        tabText = buf;
        EXPECT_EQ(s->GetActivePage(), &one);
        EXPECT_EQ(s->GetTabControl()->GetItemCount(), 2);
        // The first page shows its member values; the second is not made yet.
        CString name;
        one.GetDlgItemText(kPageName, name);
        EXPECT_EQ(name, "螺纹钢");
        EXPECT_EQ(two.m_hWnd, nullptr);
        one.SetDlgItemText(kPageName, "铜");
        // Tells the sheet that the page has changed, which is what enables the Apply button.
        one.SetModified();
        applyEnabledAfterChange = s->GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled();
        // Leaving the first page takes over its data, and the second page gets its window at this
        // point.
        EXPECT_TRUE(s->SetActivePage(1));
        EXPECT_EQ(s->GetActiveIndex(), 1);
        EXPECT_FALSE(one.IsWindowVisible());
        EXPECT_TRUE(two.IsWindowVisible());
        two.CheckDlgButton(kPageCheck, BST_UNCHECKED);
        // Sent and not posted, so the click on OK is handled before the hook returns.
        s->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(title, "Lirano交易师设置");
    EXPECT_EQ(captions[0], "确定");
    EXPECT_EQ(captions[1], "取消");
    EXPECT_EQ(captions[2], "应用(&A)");
    EXPECT_EQ(tabText, "期货合约");
    EXPECT_FALSE(applyEnabledAtStart);
    EXPECT_TRUE(applyEnabledAfterChange);
    EXPECT_EQ(one.m_strName, "铜");  // taken when the page was left
    EXPECT_EQ(two.m_nConfirm, 0);
    // OK applies the first page although it is no longer the one showing.
    EXPECT_EQ(one.m_nApplied, 1);
    EXPECT_EQ(two.m_nActivations, 1);
    // The window is gone after DoModal, but the page objects still hold the values that are
    // checked here.
    EXPECT_EQ(sheet.m_hWnd, nullptr);
}

TEST_F(PropertySheetTest, PageWithBadDataKeepsTheTabAndCancelAppliesNothing) {
    CPageOne one;
    CPageTwo two;
    CPropertySheet sheet("设置");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    int activeAfterRefusal = -1;
    platform::SetModalDialogHook([&](CWnd* w) {
        auto* s = static_cast<CPropertySheet*>(w);
        // 900 is above the page's limit of 500. Setting the text raises no complaint yet; the
        // value is tested when the page is to be left.
        one.SetDlgItemText(kPageLots, "900");
        // A click on the other tab: the page refuses to be left.
        CTabCtrl* tabs = s->GetTabControl();
        RECT r;
        tabs->GetItemRect(1, &r);
        // The click lands in the middle of the second tab, so it goes through the tab control as a
        // person's click would, and not through SetActivePage.
        platform::SimulateClick(tabs->m_hWnd, POINT {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        activeAfterRefusal = s->GetActiveIndex();
        // The tab control has to stay on the first tab too, or the marked tab and the visible page
        // would disagree.
        EXPECT_EQ(tabs->GetCurSel(), 0);
        s->PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(activeAfterRefusal, 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "请输入一个介于 1 和 500 之间的整数。");
    EXPECT_EQ(one.m_nApplied, 0);
    // The second page was refused before it became active, so it has counted no activation.
    EXPECT_EQ(two.m_nActivations, 0);
}

TEST_F(PropertySheetTest, EnterInAPageIsTheSheetsOk) {
    CPageOne one;
    CPropertySheet sheet("设置", nullptr, 0);
    sheet.AddPage(&one);
    platform::SetModalDialogHook([&](CWnd*) {
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), kPageName);  // the page's first control has the focus
        // The page starts with 螺纹钢 in this field. The result below is 镍 alone, so the typed text
        // replaces the old one and is not added to it.
        platform::SimulateText(::GetFocus(), "镍");
        // The key goes to the edit field inside the page, and the sheet has to treat it as its own
        // OK button.
        platform::SimulateKeyPress(::GetFocus(), VK_RETURN);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(one.m_strName, "镍");
}

}  // namespace
