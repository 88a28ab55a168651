#pragma once
// The gallery dialog made modeless and shown, and helpers to look at what it heard and drew.
#include <QImage>
#include <QWidget>

#include "platform/dialogs/MessageBox.h"
#include "platform/wm/SimInput.h"
#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/WndTestUtil.h"
#include "tools/dlgdemo/Gallery.h"

// The gallery's templates registered; message boxes answer IDOK and their texts are kept.
class MessageHookTest : public WndTest {
protected:
    void SetUp() override {
        WndTest::SetUp();
        gallery::Register();
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            messages.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        platform::SetMessageBoxHook(nullptr);
        WndTest::TearDown();
    }
    std::vector<CString> messages;
};

class GalleryTest : public WndTest {
protected:
    void SetUp() override {
        WndTest::SetUp();
        gallery::Register();
        ASSERT_TRUE(dlg.Create((UINT)gallery::kDialogId, nullptr));
        dlg.ShowWindow(SW_SHOW);
        Pump();
        dlg.m_notices.clear();
    }
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        platform::SetMessageBoxHook(nullptr);
        if (dlg.m_hWnd) dlg.DestroyWindow();
        WndTest::TearDown();
    }

    HWND Item(int id) const { return ::GetDlgItem(dlg.m_hWnd, id); }
    template <class T>
    T* Ctl(int id) {
        return static_cast<T*>(dlg.GetDlgItem(id));
    }
    bool Heard(UINT message, int id, int code) const {
        for (const auto& n : dlg.m_notices) {
            if (n.message == message && n.id == id && n.code == code) return true;
        }
        return false;
    }
    int Count(UINT message, int id, int code) const {
        int k = 0;
        for (const auto& n : dlg.m_notices) k += n.message == message && n.id == id && n.code == code;
        return k;
    }
    // The dialog as it shows on screen, children included.
    QImage Shot() const { return platform::detail::WidgetFromHandle(dlg.m_hWnd)->grab().toImage(); }
    static QImage ShotOf(HWND h) { return platform::detail::WidgetFromHandle(h)->grab().toImage(); }
    // A control's place in the dialog's client coordinates.
    CRect PlaceOf(HWND h) const {
        CRect r;
        ::GetWindowRect(h, &r);
        dlg.ScreenToClient(&r);
        return r;
    }
    static POINT Center(const RECT& r) { return POINT {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    gallery::CGalleryDlg dlg;
};
