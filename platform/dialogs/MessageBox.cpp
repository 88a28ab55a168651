/*
 * Turns a Windows-style message box call into a Qt box and its answer back into an ID value. The
 * AfxMessageBox forms and CWnd::MessageBox settle the owner, text and caption, then go through the
 * global MessageBox. That one gives the question to the hook if one is set; otherwise it runs
 * ShowBox, directly on the GUI thread or by handing the call over and blocking until the answer
 * comes. ShowBox works from one button list, which supplies the texts, the default button and the
 * returned id.
 */
#include "platform/dialogs/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <future>
#include <optional>

#include "platform/core/Module.h"
#include "platform/wm/WinThread.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Resources.h"
#include "platform/core/Sync.h"
#include "platform/dialogs/detail/DialogImpl.h"
#include "platform/wm/detail/WndData.h"
#include "platform/wm/detail/WndImpl.h"

using namespace platform::detail;

namespace {

platform::MessageBoxHook& BoxHook() {
    static platform::MessageBoxHook hook;
    return hook;
}

// Ties a Qt button to the caption shown on it and the id the caller gets back.
struct ButtonSpec {
    QMessageBox::StandardButton button;
    const char16_t* text;
    int id;
};

// The order matters: ShowBox uses the position to find the default button, and the last entry can
// be the answer when the box is closed without a click.
std::vector<ButtonSpec> ButtonsOf(UINT type) {
    const ButtonSpec ok {QMessageBox::Ok, u"确定", IDOK};
    const ButtonSpec cancel {QMessageBox::Cancel, u"取消", IDCANCEL};
    const ButtonSpec abort {QMessageBox::Abort, u"中止(&A)", IDABORT};
    const ButtonSpec retry {QMessageBox::Retry, u"重试(&R)", IDRETRY};
    const ButtonSpec ignore {QMessageBox::Ignore, u"忽略(&I)", IDIGNORE};
    const ButtonSpec yes {QMessageBox::Yes, u"是(&Y)", IDYES};
    const ButtonSpec no {QMessageBox::No, u"否(&N)", IDNO};
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_ABORTRETRYIGNORE: return {abort, retry, ignore};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {retry, cancel};
    // MB_OK comes here, and so does a type with no case above.
    default: return {ok};
    }
}

QMessageBox::Icon BoxIconOf(UINT type) {
    // The icon is a number held in the masked bits, not a set of flags, so it is compared whole:
    // MB_ICONEXCLAMATION has the bits of both MB_ICONHAND and MB_ICONQUESTION.
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Room a desktop takes from a caption for its icon and its caption buttons.
constexpr int kCaptionFrameRoom = 110;

// Qt sizes a box to its text alone; a short text under a long caption would cut the caption. A
// spacer as wide as the caption (in the bold face desktops write captions in) keeps it whole.
void KeepCaptionWhole(QMessageBox& box) {
    // Relies on QMessageBox laying itself out in a grid; with another layout the box keeps Qt's
    // own width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont title = box.font();
    title.setBold(true);
    const int width = QFontMetrics(title).horizontalAdvance(box.windowTitle()) + kCaptionFrameRoom;
    // The spacer gets a new last row across the columns and has no height, so it can only widen
    // the box. The grid takes ownership of it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

int ShowBox(HWND hWnd, const CString& text, const CString& caption, UINT type) {
    QWidget* owner = WidgetFromHandle(hWnd);
    QMessageBox box(BoxIconOf(type), ToQString(caption), ToQString(text), QMessageBox::NoButton,
                    owner ? owner->window() : nullptr);
    auto buttons = ButtonsOf(type);
    // Adding a standard button gives it Qt's own text, which is replaced here.
    for (const auto& b : buttons) box.addButton(b.button)->setText(QString::fromUtf16(b.text));
    // MB_DEFBUTTON2 is 0x100 and gives index 1. An index past the list, such as MB_DEFBUTTON4 with
    // two buttons, falls back to the first button.
    size_t def = ((type & MB_DEFMASK) >> 8);
    box.setDefaultButton(buttons[def < buttons.size() ? def : 0].button);
    if ((type & MB_TYPEMASK) == MB_OK) box.setEscapeButton(QMessageBox::Ok);
    if (type & (MB_TOPMOST | MB_SETFOREGROUND | MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    KeepCaptionWhole(box);
    const int clicked = ExecQtModal(box);
    for (const auto& b : buttons) {
        if (b.button == clicked) return b.id;
    }
    // Closed without a button: what Esc would have chosen.
    for (const auto& b : buttons) {
        if (b.id == IDCANCEL) return IDCANCEL;
    }
    // With no cancel button the last one answers, so a closed MB_YESNO box returns IDNO.
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : buttons.back().id;
}

// The active window comes first, so that a box raised from a dialog belongs to that dialog and not
// to the main window behind it.
HWND DefaultOwner() {
    HWND active = GetActiveWindow();
    if (active) return active;
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

}  // namespace

namespace platform {

void SetMessageBoxHook(MessageBoxHook hook) { BoxHook() = std::move(hook); }

}  // namespace platform

int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType) {
    // The texts are copied into CStrings here, so the GUI thread's call does not depend on the
    // caller's pointers.
    CString text(lpText ? lpText : "");
    CString caption(lpCaption ? lpCaption : "Error");
    // Done before the hook is looked at, so a run with a hook goes through the same check as a
    // real box.
    platform::CheckNoLockHeld("MessageBox");
    if (platform::IsGuiThread()) platform::detail::ShowWaitingModals();
    if (BoxHook()) {
        // A test's stand-in holds the program as the box would.
        std::optional<ModalScope> modal;
        // The scope is entered only on the GUI thread and lasts until the hook has returned.
        if (platform::IsGuiThread()) modal.emplace(nullptr);
        return BoxHook()(text, caption, uType);
    }
    platform::EnsureApplication();
    if (platform::IsGuiThread()) return ShowBox(hWnd, text, caption, uType);
    // From another thread the box runs on the GUI thread while this one waits for the answer.
    auto answer = std::make_shared<std::promise<int>>();
    auto result = answer->get_future();
    RunOnGuiThread([answer, hWnd, text, caption, uType] { answer->set_value(ShowBox(hWnd, text, caption, uType)); });
    // Blocks the calling thread until the GUI thread has set the answer.
    return result.get();
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
    return MessageBox(DefaultOwner(), lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT) {
    const char* text = platform::FindStringResource(nIDPrompt);
    // An id without a string still shows a box, with empty text.
    return AfxMessageBox(text ? text : "", nType, 0);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    // A null caption becomes the application's name here, before the global function could read it
    // as "Error".
    return ::MessageBox(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}
