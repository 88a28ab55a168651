// Menus: the table of menu handles with their items, menu bars and popups shown through Qt,
// TrackPopupMenu, and accelerator tables.
#include "platform/wm/Menu.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/core/Sync.h"
#include "platform/wm/Wnd.h"
#include "platform/wm/detail/WndData.h"

using namespace platform::detail;

// Menus live as plain data in a process-wide table keyed by invented handles, and the Win32-style
// functions look up and edit that table. Qt widgets are only a view of it: an edit queues a
// rebuild of the bars whose top menu changed, while popups are refilled each time they open, after
// the owner window has had WM_INITMENUPOPUP and the chance to change them. A chosen item carries
// its id back to the window as a posted WM_COMMAND. CMenu wraps one handle and destroys the menu
// with itself unless detached. Accelerator tables sit in a second table, and translating a key
// consults the window's menu bar first, so a greyed item also blocks its shortcut.
IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

// Masks for what an item may store. Bits that only steer a call, such as MF_BYPOSITION, lie
// outside both masks and are dropped when an item is built from the caller's flags.
const UINT kTypeBits = MF_POPUP | MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MF_MENUBREAK | MF_MENUBARBREAK |
                       MFT_RADIOCHECK | MF_HELP;
const UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

// One menu line. sub is meaningful only with MF_POPUP. For an owner-drawn item InsertItem keeps
// the caller's value in data and leaves text empty, because that argument need not be a string.
struct MenuItemData {
    UINT flags { 0 };  // type and state bits
    UINT id { 0 };
    CString text;
    HMENU sub { nullptr };
    ULONG_PTR data { 0 };
};

// A menu and its two kinds of CMenu. permanent points to an object attached by the program and
// isn't owned here; temporary is made by FromHandle and dies with this entry.
struct MenuData {
    HMENU handle { nullptr };
    bool popup { false };
    std::vector<MenuItemData> items;
    CMenu* permanent { nullptr };
    std::unique_ptr<CMenu> temporary;
};

struct MenuTable {
    std::unordered_map<uintptr_t, std::unique_ptr<MenuData>> byHandle;
    // Handles only count upwards and are not given out again, so the handle of a destroyed menu
    // finds nothing instead of a newer menu.
    uintptr_t next { 0x30010 };
};

MenuTable& Menus() {
    static MenuTable* t = new MenuTable;  // outlives static destruction: menus may die late
    return *t;
}

// Doubles as the validity test for handles: null, unknown and destroyed ones give nullptr. The
// entries are held through unique_ptr, so the returned pointer survives the table growing, but not
// the menu's destruction. Look it up again after sending a message, whose handler may destroy the
// menu.
MenuData* MenuOf(HMENU h) {
    if (!h) return nullptr;
    auto& m = Menus().byHandle;
    auto it = m.find(reinterpret_cast<uintptr_t>(h));
    return it == m.end() ? nullptr : it->second.get();
}

// The first menu gets 0x30010, the next 0x30014, and so on; bars and popups share the one
// sequence.
HMENU NewMenu(bool popup) {
    MenuTable& t = Menus();
    auto d = std::make_unique<MenuData>();
    HMENU h = reinterpret_cast<HMENU>(t.next);
    t.next += 4;
    d->handle = h;
    d->popup = popup;
    t.byHandle[reinterpret_cast<uintptr_t>(h)] = std::move(d);
    return h;
}

// The item at a position or with a command id (searched depth first through the popups).
bool FindItem(MenuData* m, UINT pos, UINT flags, MenuData** owner, size_t* index, int depth = 0) {
    // The depth limit ends the recursion even if a menu has been placed somewhere inside itself.
    if (!m || depth > 16) return false;
    // A position counts in this menu alone; only command ids are searched for in the popups below.
    if (flags & MF_BYPOSITION) {
        if (pos >= m->items.size()) return false;
        *owner = m;
        *index = pos;
        return true;
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItemData& it = m->items[i];
        // A popup entry is never matched by id, only entered, so a caller who wants the popup item
        // itself has to name it by position. When a command id occurs twice, the first in
        // depth-first order wins.
        if (it.flags & MF_POPUP) {
            if (FindItem(MenuOf(it.sub), pos, flags, owner, index, depth + 1)) return true;
        } else if (!(it.flags & MF_SEPARATOR) && it.id == pos) {
            *owner = m;
            *index = i;
            return true;
        }
    }
    return false;
}

// ---- Menu bars and popups in Qt ------------------------------------------------------------

struct BarView {
    HMENU menu { nullptr };
    QPointer<QMenuBar> bar;
    const QObject* barId { nullptr };  // identity only: compared while the bar is being destroyed
    // True while a rebuild is queued, so that many edits in one turn of the event loop cost one
    // rebuild.
    bool pending { false };
};

// Which window shows which menu. Kept on the heap for the whole process, because bars may still be
// destroyed, and look themselves up here, while statics are being torn down.
std::unordered_map<HWND, BarView>& Bars() {
    static auto* bars = new std::unordered_map<HWND, BarView>;
    return *bars;
}

// When a hook is set, TrackPopupMenu hands the popup to it and takes its answer as the chosen
// command, without showing a QMenu.
platform::PopupMenuHook& Hook() {
    static platform::PopupMenuHook hook;
    return hook;
}

QString ItemText(const MenuItemData& it) {
    QString t = ToQString(it.text);
    // An owner-drawn item often has no text, so it gets a single space as its caption.
    if (it.flags & MF_OWNERDRAW) t = t.isEmpty() ? QStringLiteral(" ") : t;
    return t;
}

void FillPopup(QMenu* qm, HMENU h, HWND owner, UINT index, bool notify);

// Fills the popup when it is about to show, not when it is created. Each level is therefore read
// from the table at the last moment, and the owner gets WM_INITMENUPOPUP for a nested popup only
// when that popup opens.
void ConnectPopup(QMenu* sub, HMENU h, HWND owner, UINT index, bool notify) {
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, h, owner, index, notify] {
        FillPopup(sub, h, owner, index, notify);
    });
}

// WM_MENUSELECT as the pointer moves over a popup's items, and (0xFFFF, no menu) once the
// last popup has closed.
void NotifyMenuClosed(HWND owner) {
    // Put off to the next turn of the event loop: at aboutToHide the popup may still count as
    // active, and another may be about to open. Moving from one menu to its neighbour thus doesn't
    // report that the menu has closed.
    QTimer::singleShot(0, [owner] {
        if (QApplication::activePopupWidget() || !IsWindow(owner)) return;
        InQtCallback inCallback;
        SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    });
}

void ConnectMenuSelect(QMenu* qm, HMENU h, HWND owner) {
    // FillPopup runs again at each opening of the same QMenu. Without this mark the handlers would
    // pile up and one hover would send WM_MENUSELECT several times.
    if (qm->property("liranoMenuSelect").toBool()) return;
    qm->setProperty("liranoMenuSelect", true);
    QObject::connect(qm, &QMenu::hovered, qm, [qm, h, owner](QAction* a) {
        MenuData* m = MenuOf(h);
        if (!m || !IsWindow(owner)) return;
        // FillPopup adds one action for each item, separators included, so an action's index is
        // the item's position. The table may have changed since the fill, hence the check against
        // its present size.
        int pos = (int)qm->actions().indexOf(a);
        if (pos < 0 || (size_t)pos >= m->items.size()) return;
        const MenuItemData& it = m->items[(size_t)pos];
        UINT flags = MF_HILITE | (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP |
                                             MF_OWNERDRAW));
        UINT item = (it.flags & MF_POPUP) ? (UINT)pos : it.id;  // a popup is named by its position
        InQtCallback inCallback;
        SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(h));
    });
    QObject::connect(qm, &QMenu::aboutToHide, qm, [owner] { NotifyMenuClosed(owner); });
}

void FillPopup(QMenu* qm, HMENU h, HWND owner, UINT index, bool notify) {
    if (notify) ConnectMenuSelect(qm, h, owner);
    // The message goes out before the items are read, because programs add, grey or check items in
    // its handler.
    if (notify && IsWindow(owner)) {
        InQtCallback inCallback;
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(h), MAKELPARAM(index, FALSE));
    }
    // clear() drops the actions but not the submenu widgets, which are children of this menu and
    // would add up with each opening. deleteLater leaves them alive until any signal they are
    // still sending has finished.
    for (QMenu* old : qm->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
    qm->clear();
    // Looked up only now, since the handler of WM_INITMENUPOPUP may have destroyed the menu.
    MenuData* m = MenuOf(h);
    if (!m) return;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItemData& it = m->items[i];
        bool enabled = !(it.flags & (MF_GRAYED | MF_DISABLED));
        if (it.flags & MF_SEPARATOR) {
            qm->addSeparator();
        } else if (it.flags & MF_POPUP) {
            // Starts out empty; its own items come when it is shown. The index passed on is the
            // position in this parent menu, which the owner receives with WM_INITMENUPOPUP.
            auto* sub = new QMenu(ItemText(it), qm);
            sub->setEnabled(enabled);
            qm->addMenu(sub);
            ConnectPopup(sub, it.sub, owner, (UINT)i, notify);
        } else {
            QAction* a = qm->addAction(ItemText(it));
            // The id travels with the action; TrackPopupMenu and the bar's triggered handler read
            // it back from there.
            a->setData(QVariant((uint)it.id));
            a->setEnabled(enabled);
            // Only checked items are made checkable, so an unchecked one shows no empty box. The
            // action group for the round mark is a child of the action and goes with it.
            if (it.flags & MF_CHECKED) {
                a->setCheckable(true);
                a->setChecked(true);
                if (it.flags & MFT_RADIOCHECK) (new QActionGroup(a))->addAction(a);  // the round mark
            }
            if (it.flags & MF_DEFAULT) {
                QFont f = a->font();
                f.setBold(true);
                a->setFont(f);
            }
        }
    }
}

// A bar takes at least one row, empty too, as Windows counts a window's menu bar: a dialog
// whose popups come in its initialisation keeps the client area its template gives. The row is
// measured on the bar itself while it is empty (its font and style), with the program's kind of
// captions.
int BarHeight(QMenuBar* bar, int width) {
    // heightForWidth takes wrapping into account: a narrow window can need several rows. Where it
    // gives no usable height, the size hint stands in.
    auto measure = [bar, width] {
        int h = bar->heightForWidth(std::max(width, 1));
        return h > 0 ? h : bar->sizeHint().height();
    };
    // The probe captions, one plain and one with a mnemonic, are added one at a time and taken off
    // again, and the taller result is remembered on the bar as its least height.
    if (bar->actions().isEmpty()) {
        int row = 0;
        for (const QString& caption : {QStringLiteral("菜单"), QStringLiteral("菜单(&M)")}) {
            QAction probe(caption);
            bar->addAction(&probe);
            row = std::max(row, measure());
            bar->removeAction(&probe);
        }
        bar->setProperty("liranoRow", row);
        return row;
    }
    // With a remembered row of 22, items needing 20 still get 22, and items wrapped onto two rows
    // needing 44 get 44. A bar that was never measured empty has no such property, which reads as
    // 0, so the measure alone counts.
    return std::max(measure(), bar->property("liranoRow").toInt());
}

// Brings the bar widget in line with the menu table. It may run from a timer long after it was
// queued, so it looks up the window's entry afresh and does nothing if that or the bar has gone.
void RebuildBar(HWND hWnd) {
    auto it = Bars().find(hWnd);
    if (it == Bars().end()) return;
    BarView& v = it->second;
    // Cleared before the early returns below; otherwise a rebuild that stops early would keep
    // later changes from being scheduled.
    v.pending = false;
    QMenuBar* bar = v.bar;
    if (!bar) return;
    for (QMenu* old : bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
    bar->clear();
    // Null after the menu was destroyed; the bar then stays cleared.
    MenuData* m = MenuOf(v.menu);
    if (!m) return;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItemData& item = m->items[i];
        // Separators have no place on a bar, so action indexes and item positions can differ here.
        // What is passed to ConnectPopup below is therefore the item position i.
        if (item.flags & MF_SEPARATOR) continue;
        bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
        if (item.flags & MF_POPUP) {
            auto* sub = new QMenu(ItemText(item), bar);
            sub->setEnabled(enabled);
            bar->addMenu(sub);
            HMENU hBar = v.menu;
            // Connected before ConnectPopup's own handler: Qt calls slots in the order of
            // connection, so the window gets WM_INITMENU before WM_INITMENUPOPUP, as Win32
            // programs expect.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [hWnd, hBar] {
                InQtCallback inCallback;
                if (IsWindow(hWnd)) SendMessage(hWnd, WM_INITMENU, reinterpret_cast<WPARAM>(hBar), 0);
            });
            ConnectPopup(sub, item.sub, hWnd, (UINT)i, true);
        } else {
            QAction* a = bar->addAction(ItemText(item));
            a->setData(QVariant((uint)item.id));
            a->setEnabled(enabled);
        }
    }
    // The bar is as high as its items need, and the client area starts below it.
    WndData* d = Data(hWnd);
    const int width = d && d->widget ? d->widget->width() : bar->width();
    int height = BarHeight(bar, width);
    if (d) {
        // The top margin taken from the client area equals the bar's height. It is set only when
        // it differs, so a rebuild that leaves the height alone doesn't disturb the window's
        // layout.
        if (d->extraNonClient.top() != height) SetNonClientExtra(hWnd, QMargins(0, height, 0, 0));
        bar->setGeometry(0, 0, width, height);
    }
}

// Resizes follow the window; a menu bar changed by the program is rebuilt at the next turn
// of the event loop (or at once by DrawMenuBar).
class BarSizer : public QObject {
public:
    // Watches the window's widget but is a child of the bar, so removing the bar also ends the
    // watching.
    BarSizer(HWND h, QObject* parent) : QObject(parent), m_hwnd(h) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) {
            auto it = Bars().find(m_hwnd);
            if (it != Bars().end() && it->second.bar) {
                auto* w = static_cast<QWidget*>(o);
                // A change of width can wrap the items onto more or fewer rows, so the height is
                // worked out again and the client area moved if it differs.
                int h = BarHeight(it->second.bar, w->width());
                it->second.bar->setGeometry(0, 0, w->width(), h);
                if (WndData* d = Data(m_hwnd); d && d->extraNonClient.top() != h) SetNonClientExtra(m_hwnd, QMargins(0, h, 0, 0));
            }
        }
        // The event is only observed; the widget still handles its own resize.
        return false;
    }

private:
    HWND m_hwnd;
};

void ScheduleBar(HWND hWnd) {
    auto it = Bars().find(hWnd);
    if (it == Bars().end() || it->second.pending) return;
    it->second.pending = true;
    QTimer::singleShot(0, [hWnd] { RebuildBar(hWnd); });
}

// Only bars showing this very menu at top level need work. A change inside a popup is picked up by
// FillPopup at its next opening.
void MenuChanged(MenuData* m) {
    for (auto& [hwnd, view] : Bars()) {
        if (view.menu == m->handle) ScheduleBar(hwnd);
    }
}

// Destroys a menu and its popups; windows showing it lose their menu bar.
void Destroy(HMENU h, int depth = 0) {
    MenuData* m = MenuOf(h);
    if (!m || depth > 16) return;
    // The handles are collected first, since the items go away with the entry, and the popups are
    // destroyed only after this menu has left the table.
    std::vector<HMENU> subs;
    for (const MenuItemData& it : m->items) {
        if (it.flags & MF_POPUP) subs.push_back(it.sub);
    }
    // Taken out of the table before the recursion, so a path leading back to this menu finds
    // nothing and stops. The entry itself lives on to the end of the function.
    std::unique_ptr<MenuData> entry = std::move(Menus().byHandle[reinterpret_cast<uintptr_t>(h)]);
    Menus().byHandle.erase(reinterpret_cast<uintptr_t>(h));
    // Both wrappers lose their handle. When entry is released and the temporary CMenu with it, its
    // destructor sees null and doesn't try to destroy the menu a second time.
    if (entry->permanent) entry->permanent->m_hMenu = nullptr;
    if (entry->temporary) entry->temporary->m_hMenu = nullptr;
    for (HMENU s : subs) Destroy(s, depth + 1);
    for (auto& [hwnd, view] : Bars()) {
        if (view.menu == h) {
            view.menu = nullptr;
            ScheduleBar(hwnd);
        }
    }
}

// Shared by AppendMenu and InsertMenu. All checks come before the insertion, so a failed call
// leaves the menu as it was.
bool InsertItem(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem, bool append) {
    MenuData* m = MenuOf(hMenu);
    if (!m) return false;
    MenuItemData item;
    item.flags = uFlags & (kTypeBits | kStateBits);
    if (uFlags & MF_POPUP) {
        item.sub = reinterpret_cast<HMENU>(uIDNewItem);
        // The popup must exist already; from here on it belongs to this menu, and Destroy takes it
        // along.
        if (!MenuOf(item.sub)) return false;
        item.id = (UINT)-1;
    } else if (!(uFlags & MF_SEPARATOR)) {
        item.id = (UINT)uIDNewItem;
    }
    if (!(uFlags & (MF_SEPARATOR | MF_BITMAP))) {
        // For an owner-drawn item this argument is the program's own value, so it must not be read
        // as a string.
        if (uFlags & MF_OWNERDRAW) item.data = reinterpret_cast<ULONG_PTR>(lpNewItem);
        else item.text = lpNewItem ? lpNewItem : "";
    }
    MenuData* owner = m;
    size_t index = m->items.size();
    if (!append && uPosition != (UINT)-1) {
        size_t found = 0;
        // The new item goes before the one found, in whichever popup holds it, and owner then
        // names that popup. A position past the end appends: position 9 in a menu of 3 items
        // leaves index at 3.
        if (FindItem(m, uPosition, uFlags & MF_BYPOSITION, &owner, &found)) index = found;
        else if (!(uFlags & MF_BYPOSITION)) return false;  // no such command: nothing inserted
    }
    owner->items.insert(owner->items.begin() + (ptrdiff_t)index, item);
    MenuChanged(owner);
    return true;
}

// RemoveMenu keeps the popup of the item taken out; DeleteMenu destroys it.
BOOL TakeItem(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroyPopup) {
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!FindItem(MenuOf(hMenu), uPosition, uFlags & MF_BYPOSITION, &owner, &index)) return FALSE;
    const MenuItemData& it = owner->items[index];
    // Read before the erase, which makes the reference it invalid. The popup is destroyed last,
    // when no item refers to it any more.
    HMENU sub = destroyPopup && (it.flags & MF_POPUP) ? it.sub : nullptr;
    owner->items.erase(owner->items.begin() + (ptrdiff_t)index);
    MenuChanged(owner);
    if (sub) Destroy(sub);
    return TRUE;
}

}  // namespace

// ---- Win32 functions ---------------------------------------------------------------------------

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU hMenu) {
    if (!MenuOf(hMenu)) return FALSE;
    Destroy(hMenu);
    return TRUE;
}

BOOL IsMenu(HMENU hMenu) { return MenuOf(hMenu) ? TRUE : FALSE; }

// Builds the menu tree from a flat template. The top of the stack is the menu now being filled: a
// popup entry goes into it and becomes the new top, and an MF_END entry closes it. With File
// (popup), Open, MF_END, Help, Open lands in File and Help beside File. Only integer resource ids
// are supported.
HMENU LoadMenu(HINSTANCE, LPCTSTR lpMenuName) {
    if (!IS_INTRESOURCE(lpMenuName)) return nullptr;
    const MenuResource* r = platform::FindMenuResource((UINT)(ULONG_PTR)lpMenuName);
    if (!r) return nullptr;
    HMENU root = CreateMenu();
    std::vector<HMENU> stack {root};
    for (size_t i = 0; i < r->count; ++i) {
        const MenuTemplateItem& t = r->items[i];
        if (t.flags & MF_END) {
            // The root is never popped, so an extra end mark does no harm and stack.back() stays
            // valid.
            if (stack.size() > 1) stack.pop_back();
            continue;
        }
        if (t.flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            AppendMenu(stack.back(), (t.flags & ~MF_END) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), t.text);
            stack.push_back(sub);
        } else {
            AppendMenu(stack.back(), t.flags, t.id, t.text);
        }
    }
    return root;
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem) {
    return InsertItem(hMenu, (UINT)-1, uFlags, uIDNewItem, lpNewItem, true) ? TRUE : FALSE;
}

BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem) {
    return InsertItem(hMenu, uPosition, uFlags, uIDNewItem, lpNewItem, false) ? TRUE : FALSE;
}

BOOL ModifyMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem) {
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!FindItem(MenuOf(hMenu), uPosition, uFlags & MF_BYPOSITION, &owner, &index)) return FALSE;
    MenuItemData& it = owner->items[index];
    // Built from scratch and put in place of the old item as a whole. Whatever the call doesn't
    // name is lost: a checked item loses its mark unless MF_CHECKED is passed again.
    MenuItemData item;
    item.flags = uFlags & (kTypeBits | kStateBits);
    if (uFlags & MF_POPUP) {
        item.sub = reinterpret_cast<HMENU>(uIDNewItem);
        if (!MenuOf(item.sub)) return FALSE;
        item.id = (UINT)-1;
        if (it.sub && it.sub != item.sub) Destroy(it.sub);  // a replaced popup goes, as Windows does
    } else if (!(uFlags & MF_SEPARATOR)) {
        item.id = (UINT)uIDNewItem;
        // A popup turned into a plain command has no owner any more, so it is destroyed here.
        if (it.flags & MF_POPUP) Destroy(it.sub);
    }
    if (!(uFlags & (MF_SEPARATOR | MF_BITMAP))) {
        if (uFlags & MF_OWNERDRAW) item.data = reinterpret_cast<ULONG_PTR>(lpNewItem);
        else item.text = lpNewItem ? lpNewItem : "";
    }
    it = item;
    MenuChanged(owner);
    return TRUE;
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return TakeItem(hMenu, uPosition, uFlags, false); }

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return TakeItem(hMenu, uPosition, uFlags, true); }

// Returns the earlier check state, either 0 or MF_CHECKED, and (DWORD)-1 when there is no such
// item. Unchecking is a call without MF_CHECKED.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!FindItem(MenuOf(hMenu), uIDCheckItem, uCheck & MF_BYPOSITION, &owner, &index)) return (DWORD)-1;
    MenuItemData& it = owner->items[index];
    DWORD old = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    if (old != (it.flags & MF_CHECKED)) MenuChanged(owner);
    return old;
}

// Replaces both disabling bits and returns the earlier ones. Greying an enabled item returns 0;
// enabling it again with MF_ENABLED, which is 0, returns MF_GRAYED. A missing item gives -1.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!FindItem(MenuOf(hMenu), uIDEnableItem, uEnable & MF_BYPOSITION, &owner, &index)) return -1;
    MenuItemData& it = owner->items[index];
    UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    if (old != (it.flags & (MF_GRAYED | MF_DISABLED))) MenuChanged(owner);
    return (BOOL)old;
}

// Marks one item of a range and clears the others. With ids 100 to 102 and check 101, the marks on
// 100 and 102 go and 101 gets the round one. If check lies outside the range, the range is still
// cleared and the answer is FALSE.
BOOL CheckMenuRadioItem(HMENU hMenu, UINT first, UINT last, UINT check, UINT flags) {
    MenuData* m = MenuOf(hMenu);
    if (!m) return FALSE;
    bool found = false;
    if (flags & MF_BYPOSITION) {
        for (UINT i = first; i <= last && i < m->items.size(); ++i) {
            MenuItemData& it = m->items[i];
            it.flags &= ~MF_CHECKED;
            if (i == check) {
                it.flags |= MF_CHECKED | MFT_RADIOCHECK;
                found = true;
            }
        }
    } else {
        MenuData* owner = nullptr;
        size_t index = 0;
        // By command, the menu that holds the checked item decides where the range is applied; the
        // same ids in other popups are left alone.
        if (!FindItem(m, check, 0, &owner, &index)) return FALSE;
        for (MenuItemData& it : owner->items) {
            if ((it.flags & (MF_POPUP | MF_SEPARATOR)) || it.id < first || it.id > last) continue;
            it.flags &= ~MF_CHECKED;
            if (it.id == check) {
                it.flags |= MF_CHECKED | MFT_RADIOCHECK;
                found = true;
            }
        }
        m = owner;
    }
    MenuChanged(m);
    return found ? TRUE : FALSE;
}

int GetMenuItemCount(HMENU hMenu) {
    MenuData* m = MenuOf(hMenu);
    return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    MenuData* m = MenuOf(hMenu);
    if (!m || nPos < 0 || (size_t)nPos >= m->items.size()) return (UINT)-1;
    const MenuItemData& it = m->items[(size_t)nPos];
    // Popups answer -1 and separators 0, so neither can be taken for a command.
    if (it.flags & MF_POPUP) return (UINT)-1;
    if (it.flags & MF_SEPARATOR) return 0;
    return it.id;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!FindItem(MenuOf(hMenu), uId, uFlags & MF_BYPOSITION, &owner, &index)) return (UINT)-1;
    const MenuItemData& it = owner->items[index];
    UINT state = it.flags & (kTypeBits | kStateBits);
    if (it.flags & MF_POPUP) {
        MenuData* sub = MenuOf(it.sub);
        // For a popup the low byte holds the flags and the next byte the item count, capped at
        // 255: a plain popup (0x10) with 3 items gives 0x0310. Test MF_POPUP before reading the
        // higher bits as flags, because there they are a count.
        state = (state & 0xFF) | ((UINT)(sub ? std::min<size_t>(sub->items.size(), 0xFF) : 0) << 8);
    }
    return state;
}

int GetMenuString(HMENU hMenu, UINT uIDItem, LPTSTR lpString, int cchMax, UINT flags) {
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!FindItem(MenuOf(hMenu), uIDItem, flags & MF_BYPOSITION, &owner, &index)) return 0;
    const CString& text = owner->items[index].text;
    // Without a buffer the answer is the length of the text, not counting the terminator. CMenu's
    // CString overload uses this to size its buffer.
    if (!lpString || cchMax <= 0) return text.GetLength();
    CopyGbk(lpString, (size_t)cchMax, text);
    return (int)strlen(lpString);
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    MenuData* m = MenuOf(hMenu);
    if (!m || nPos < 0 || (size_t)nPos >= m->items.size()) return nullptr;
    const MenuItemData& it = m->items[(size_t)nPos];
    // A popup destroyed through its own handle may still be named by the item; the caller then
    // gets null rather than a dead handle.
    return (it.flags & MF_POPUP) && MenuOf(it.sub) ? it.sub : nullptr;
}

BOOL GetMenuItemInfo(HMENU hMenu, UINT item, BOOL fByPosition, LPMENUITEMINFO lpmii) {
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!lpmii || !FindItem(MenuOf(hMenu), item, fByPosition ? MF_BYPOSITION : 0, &owner, &index)) return FALSE;
    const MenuItemData& it = owner->items[index];
    // MF_POPUP is left out of the type; whether there is a popup is told through MIIM_SUBMENU.
    if (lpmii->fMask & (MIIM_TYPE | MIIM_FTYPE)) lpmii->fType = it.flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MFT_RADIOCHECK | MF_MENUBREAK | MF_MENUBARBREAK | MF_HELP);
    if (lpmii->fMask & MIIM_STATE) lpmii->fState = it.flags & kStateBits;
    if (lpmii->fMask & MIIM_ID) lpmii->wID = it.id;
    if (lpmii->fMask & MIIM_SUBMENU) lpmii->hSubMenu = (it.flags & MF_POPUP) ? it.sub : nullptr;
    if (lpmii->fMask & MIIM_DATA) lpmii->dwItemData = it.data;
    if (lpmii->fMask & (MIIM_TYPE | MIIM_STRING)) {
        // cch is the room in the buffer on entry and the length of the text on return. With a null
        // buffer only the length is given, so a caller can ask first and allocate afterwards; cch
        // has to be set again before each call.
        if (lpmii->dwTypeData && lpmii->cch > 0) {
            CopyGbk(lpmii->dwTypeData, lpmii->cch, it.text);
            lpmii->cch = (UINT)strlen(lpmii->dwTypeData);
        } else {
            lpmii->cch = (UINT)it.text.GetLength();
        }
    }
    return TRUE;
}

// Changes only the fields named in fMask. Type comes before text because the text is skipped for
// separators, which must be judged by the new type.
static void ApplyItemInfo(MenuItemData& it, LPCMENUITEMINFO lpmii) {
    // Swaps the type bits but leaves MF_POPUP alone: that bit must agree with sub, so only the
    // MIIM_SUBMENU step below changes it.
    if (lpmii->fMask & (MIIM_TYPE | MIIM_FTYPE)) it.flags = (it.flags & ~(kTypeBits & ~MF_POPUP)) | (lpmii->fType & kTypeBits & ~MF_POPUP);
    if (lpmii->fMask & MIIM_STATE) it.flags = (it.flags & ~kStateBits) | (lpmii->fState & kStateBits);
    if (lpmii->fMask & MIIM_ID) it.id = lpmii->wID;
    if (lpmii->fMask & MIIM_SUBMENU) {
        it.sub = MenuOf(lpmii->hSubMenu) ? lpmii->hSubMenu : nullptr;
        if (it.sub) it.flags |= MF_POPUP;
        else it.flags &= ~MF_POPUP;
    }
    if (lpmii->fMask & MIIM_DATA) it.data = lpmii->dwItemData;
    if ((lpmii->fMask & (MIIM_TYPE | MIIM_STRING)) && !(it.flags & MF_SEPARATOR))
        it.text = lpmii->dwTypeData ? lpmii->dwTypeData : "";
}

BOOL SetMenuItemInfo(HMENU hMenu, UINT item, BOOL fByPosition, LPCMENUITEMINFO lpmii) {
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!lpmii || !FindItem(MenuOf(hMenu), item, fByPosition ? MF_BYPOSITION : 0, &owner, &index)) return FALSE;
    ApplyItemInfo(owner->items[index], lpmii);
    MenuChanged(owner);
    return TRUE;
}

BOOL InsertMenuItem(HMENU hMenu, UINT item, BOOL fByPosition, LPCMENUITEMINFO lpmii) {
    MenuData* m = MenuOf(hMenu);
    if (!m || !lpmii) return FALSE;
    MenuData* owner = m;
    size_t index = m->items.size();
    size_t found = 0;
    // An item that isn't found, by position or by command, means the end of hMenu; InsertMenu, by
    // contrast, refuses an unknown command.
    if (FindItem(m, item, fByPosition ? MF_BYPOSITION : 0, &owner, &found)) index = found;
    else owner = m;
    // Starts from an empty item, so fields missing from fMask keep their zero or empty defaults.
    MenuItemData it;
    ApplyItemInfo(it, lpmii);
    owner->items.insert(owner->items.begin() + (ptrdiff_t)index, it);
    MenuChanged(owner);
    return TRUE;
}

// Keeps at most one default item in a menu by clearing the old mark first; (UINT)-1 stops there.
// No rebuild is queued, because the bold font is set when the popup is next filled.
BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
    MenuData* m = MenuOf(hMenu);
    if (!m) return FALSE;
    for (MenuItemData& it : m->items) it.flags &= ~MF_DEFAULT;
    if (uItem == (UINT)-1) return TRUE;
    MenuData* owner = nullptr;
    size_t index = 0;
    // The search by command also goes into nested popups, but the default item must stand in this
    // very menu, hence the test of owner.
    if (!FindItem(m, uItem, fByPos ? MF_BYPOSITION : 0, &owner, &index) || owner != m) return FALSE;
    m->items[index].flags |= MF_DEFAULT;
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT) {
    MenuData* m = MenuOf(hMenu);
    if (!m) return (UINT)-1;
    for (size_t i = 0; i < m->items.size(); ++i) {
        if (m->items[i].flags & MF_DEFAULT) return fByPos ? (UINT)i : m->items[i].id;
    }
    return (UINT)-1;
}

HMENU GetMenu(HWND hWnd) {
    auto it = Bars().find(hWnd);
    return it == Bars().end() || !IsWindow(hWnd) ? nullptr : it->second.menu;
}

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
    WndData* d = Data(hWnd);
    if (!d || d->parent || !d->widget) return FALSE;  // child windows have no menu
    if (hMenu && !MenuOf(hMenu)) return FALSE;
    auto& bars = Bars();
    if (!hMenu) {
        auto it = bars.find(hWnd);
        if (it != bars.end()) {
            // The bar is noted before the erase, which destroys the view. With the entry gone
            // first, the handler for the bar's destruction finds nothing, and the detached menu
            // stays alive for the caller.
            QPointer<QMenuBar> bar = it->second.bar;
            bars.erase(it);
            if (bar) bar->deleteLater();
            SetNonClientExtra(hWnd, QMargins());
        }
        return TRUE;
    }
    BarView& v = bars[hWnd];
    // An existing bar widget is reused. The menu shown before is not destroyed and remains the
    // caller's to free.
    v.menu = hMenu;
    if (!v.bar) {
        auto* bar = new QMenuBar(d->widget);
        // Keeps the bar inside the window, where its height can be counted, also on platforms that
        // would move it to a shared bar at the top of the screen.
        bar->setNativeMenuBar(false);
        // Clicking the bar leaves the keyboard focus in the window's control, so commands such as
        // copy still reach it.
        bar->setFocusPolicy(Qt::NoFocus);
        v.bar = bar;
        v.barId = bar;
        d->widget->installEventFilter(new BarSizer(hWnd, bar));
        // Qt reports actions from the bar's popups here as well, so one connection serves the
        // whole tree. Entries without an id are ignored. The command is posted, so its handler
        // runs once Qt has finished closing the menu.
        QObject::connect(bar, &QMenuBar::triggered, bar, [hWnd](QAction* a) {
            bool ok = false;
            UINT id = a->data().toUInt(&ok);
            if (ok && id) PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        });
        // The window's menu goes with the window, as Windows destroys it.
        const QObject* id = bar;
        // The id check leaves the entry alone if the window has since been given another bar. The
        // entry is erased before the menu is destroyed, so that Destroy doesn't schedule a rebuild
        // for a window on its way out.
        QObject::connect(bar, &QObject::destroyed, [hWnd, id] {
            auto it = Bars().find(hWnd);
            if (it == Bars().end() || it->second.barId != id) return;
            HMENU m = it->second.menu;
            Bars().erase(it);
            if (m) DestroyMenu(m);
        });
        bar->show();
        bar->raise();
    }
    // Done at once rather than queued, so the client area already has its new size when SetMenu
    // returns.
    RebuildBar(hWnd);
    return TRUE;
}

BOOL DrawMenuBar(HWND hWnd) {
    if (Bars().find(hWnd) == Bars().end()) return FALSE;
    RebuildBar(hWnd);
    return TRUE;
}

// Shows a popup and waits for the choice: exec runs a nested event loop, so other messages are
// handled meanwhile. With TPM_RETURNCMD the chosen id is the result, 0 when nothing was chosen,
// and no command is posted.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    platform::CheckNoLockHeld("TrackPopupMenu");
    if (!MenuOf(hMenu)) return FALSE;
    bool notify = !(uFlags & TPM_NONOTIFY);
    UINT chosen = 0;
    if (Hook()) {
        if (notify && IsWindow(hWnd)) SendMessage(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), 0);
        // The handler may have destroyed the menu. In the other branch FillPopup sends the message
        // and makes the same check.
        if (!MenuOf(hMenu)) return FALSE;
        chosen = Hook()(hMenu, uFlags, POINT {x, y}, hWnd);
    } else {
        platform::EnsureApplication();
        QMenu menu;
        // Filled before it is measured, as the alignment needs the real size. For a popup 120 wide
        // at x = 300, TPM_RIGHTALIGN puts the left edge at 180 and TPM_CENTERALIGN at 240.
        FillPopup(&menu, hMenu, hWnd, 0, notify);
        QSize size = menu.sizeHint();
        if (uFlags & TPM_RIGHTALIGN) x -= size.width();
        else if (uFlags & TPM_CENTERALIGN) x -= size.width() / 2;
        if (uFlags & TPM_BOTTOMALIGN) y -= size.height();
        else if (uFlags & TPM_VCENTERALIGN) y -= size.height() / 2;
        InQtCallback inCallback;
        QAction* a = menu.exec(QPoint(x, y));
        bool ok = false;
        if (a) chosen = a->data().toUInt(&ok);
        // Closing without a choice, or an action without an id, counts as 0.
        if (!ok) chosen = 0;
    }
    if (uFlags & TPM_RETURNCMD) return (BOOL)chosen;
    // Posted, so the command runs after this call has returned to its caller. The window may have
    // gone while the popup was open, hence the second IsWindow.
    if (chosen && notify && IsWindow(hWnd)) PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

BOOL EndMenu() {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) return FALSE;
    popup->close();
    return TRUE;
}

namespace platform {

void SetPopupMenuHook(PopupMenuHook hook) { Hook() = std::move(hook); }

}  // namespace platform

// ---- CMenu ---------------------------------------------------------------------------------

CMenu::~CMenu() {
    if (m_hMenu) {
        // An attached CMenu takes its menu, popups included, along with it. Call Detach first when
        // the menu has to outlive the object, for instance after inserting it as a popup
        // elsewhere.
        MenuData* m = MenuOf(m_hMenu);
        if (m && m->temporary.get() == this) return;  // a temporary never destroys its menu
        DestroyMenu();
    }
}

HMENU CMenu::GetSafeHmenu() const {
    const CMenu* self = this;
    // A compiler may assume that this is never null and drop the test below. The empty asm claims
    // to change self, which forces the test to stay.
    asm("" : "+r"(self));  // MFC code calls this on null pointers
    return self ? self->m_hMenu : nullptr;
}

// Gives the attached object if there is one, otherwise a temporary kept with the menu, so repeated
// calls return the same pointer. The caller must not delete it, and it is gone once the menu is
// destroyed.
CMenu* CMenu::FromHandle(HMENU hMenu) {
    MenuData* m = MenuOf(hMenu);
    if (!m) return nullptr;
    if (m->permanent) return m->permanent;
    if (!m->temporary) {
        m->temporary = std::make_unique<CMenu>();
        m->temporary->m_hMenu = hMenu;
    }
    return m->temporary.get();
}

CMenu* CMenu::FromHandlePermanent(HMENU hMenu) {
    MenuData* m = MenuOf(hMenu);
    return m ? m->permanent : nullptr;
}

BOOL CMenu::Attach(HMENU hMenu) {
    MenuData* m = MenuOf(hMenu);
    // An object holds one handle at a time; detach or destroy the present one first. A null
    // handle, as from a failed load, is refused here too, and that is how the LoadMenu methods
    // report failure.
    if (!m || m_hMenu) return FALSE;
    m->permanent = this;
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    // Only the attached object clears the link; detaching a temporary leaves another object's
    // attachment alone.
    if (MenuData* m = MenuOf(h); m && m->permanent == this) m->permanent = nullptr;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT nIDResource) { return Attach(::LoadMenu(nullptr, MAKEINTRESOURCE(nIDResource))); }
BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName) { return Attach(::LoadMenu(nullptr, lpszResourceName)); }

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    // Detached first, so this object holds no handle any more when the menu goes.
    HMENU h = Detach();
    return ::DestroyMenu(h);
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    return (UINT)::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
}
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}
BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }
UINT CMenu::GetDefaultItem(UINT gmdiFlags, BOOL fByPos) { return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags); }
UINT CMenu::GetMenuItemCount() const { return (UINT)::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const {
    return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    // The first call only measures; the second gets one byte more than that for the terminator.
    int n = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
    ::GetMenuString(m_hMenu, nIDItem, rString.GetBuffer(n + 1), n + 1, nFlags);
    rString.ReleaseBuffer();
    return rString.GetLength();
}
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
BOOL CMenu::GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos) {
    return ::GetMenuItemInfo(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}
BOOL CMenu::SetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos) {
    return ::SetMenuItemInfo(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}
BOOL CMenu::InsertMenuItem(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos) {
    return ::InsertMenuItem(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}
void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

// ---- CWnd's menu ---------------------------------------------------------------------------

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
// There is no system menu here, so callers must be ready for null.
CMenu* CWnd::GetSystemMenu(BOOL) const { return nullptr; }

// ---- Accelerators --------------------------------------------------------------------------

namespace {

struct AccelTables {
    std::unordered_map<uintptr_t, std::vector<ACCEL>> byHandle;
    std::unordered_map<UINT, HACCEL> loaded;  // resource id -> its table (loaded once)
    // Starts in another range than the menu handles; like those, the values are not reused.
    uintptr_t next { 0x40010 };
};

AccelTables& Accels() {
    static auto* t = new AccelTables;
    return *t;
}

// The pointer leads into the table and is valid until that accelerator table is destroyed.
const std::vector<ACCEL>* AccelOf(HACCEL h) {
    auto& m = Accels().byHandle;
    auto it = m.find(reinterpret_cast<uintptr_t>(h));
    return it == m.end() ? nullptr : &it->second;
}

// The popup holding a command (the menu bar's own items answer the bar) and its position.
bool PopupOfCommand(HMENU menu, UINT id, HMENU* popup, UINT* pos, int depth = 0) {
    MenuData* m = MenuOf(menu);
    if (!m || depth > 16) return false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItemData& it = m->items[i];
        if (it.flags & MF_POPUP) {
            MenuData* sub = MenuOf(it.sub);
            if (!sub) continue;
            for (const MenuItemData& si : sub->items) {
                if (!(si.flags & (MF_POPUP | MF_SEPARATOR)) && si.id == id) {
                    *popup = it.sub;
                    *pos = (UINT)i;
                    return true;
                }
            }
            if (PopupOfCommand(it.sub, id, popup, pos, depth + 1)) return true;
        }
    }
    return false;
}

}  // namespace

HACCEL CreateAcceleratorTable(const ACCEL* paccel, int cAccel) {
    if (!paccel || cAccel <= 0) return nullptr;
    AccelTables& t = Accels();
    HACCEL h = reinterpret_cast<HACCEL>(t.next);
    t.next += 4;
    // The entries are copied, so the caller's array may go away after the call.
    t.byHandle[reinterpret_cast<uintptr_t>(h)] = std::vector<ACCEL>(paccel, paccel + cAccel);
    return h;
}

HACCEL LoadAccelerators(HINSTANCE, LPCTSTR lpTableName) {
    if (!IS_INTRESOURCE(lpTableName)) return nullptr;
    UINT id = (UINT)(ULONG_PTR)lpTableName;
    AccelTables& t = Accels();
    // Loading the same resource again returns the same handle, without a new copy.
    if (auto it = t.loaded.find(id); it != t.loaded.end() && AccelOf(it->second)) return it->second;
    const AcceleratorResource* r = platform::FindAcceleratorResource(id);
    if (!r) return nullptr;
    HACCEL h = CreateAcceleratorTable(r->entries, (int)r->count);
    t.loaded[id] = h;
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel) {
    AccelTables& t = Accels();
    for (auto it = t.loaded.begin(); it != t.loaded.end(); ++it) {
        if (it->second == hAccel) return FALSE;  // a resource's table lives for the process
    }
    return t.byHandle.erase(reinterpret_cast<uintptr_t>(hAccel)) ? TRUE : FALSE;
}

int CopyAcceleratorTable(HACCEL hAccelSrc, ACCEL* lpAccelDst, int cAccelEntries) {
    const std::vector<ACCEL>* v = AccelOf(hAccelSrc);
    if (!v) return 0;
    // Without a destination, answers how many entries a full copy would need.
    if (!lpAccelDst) return (int)v->size();
    int n = std::min<int>(cAccelEntries, (int)v->size());
    std::copy(v->begin(), v->begin() + n, lpAccelDst);
    return n;
}

// Turns a key message into WM_COMMAND. A result of 1 means the key is used up, also when its item
// is disabled, and the caller should not dispatch the message; 0 means it should go on as usual.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, const MSG* lpMsg) {
    const std::vector<ACCEL>* table = AccelOf(hAccTable);
    if (!table || !lpMsg || !IsWindow(hWnd) || !IsWindowEnabled(hWnd)) return 0;
    UINT m = lpMsg->message;
    bool keyDown = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    bool chr = m == WM_CHAR || m == WM_SYSCHAR;
    if (!keyDown && !chr) return 0;
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    for (const ACCEL& a : *table) {
        if (a.fVirt & FVIRTKEY) {
            if (!keyDown || a.key != (WORD)lpMsg->wParam) continue;
            // The modifiers must match exactly both ways: an entry for Ctrl+S doesn't answer
            // Ctrl+Shift+S, so both can stand in one table.
            if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
                ((a.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            // Entries without FVIRTKEY compare the character, so upper and lower case differ. Alt
            // isn't read from the key state here: it shows in the message being WM_SYSCHAR.
            if (!chr || a.key != (WORD)(lpMsg->wParam & 0xFF)) continue;
            if (((a.fVirt & FALT) != 0) != (m == WM_SYSCHAR)) continue;
        }
        // The menu's update handlers decide first; a disabled item's key does nothing more.
        HMENU bar = GetMenu(hWnd);
        HMENU popup = nullptr;
        UINT pos = 0;
        if (bar && PopupOfCommand(bar, a.cmd, &popup, &pos)) {
            // These are the messages an opening menu would send, so a program that greys items in
            // their handlers gets its say even though nothing is shown.
            SendMessage(hWnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
            SendMessage(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(pos, FALSE));
            // Read only after both handlers have run. It is (UINT)-1 if they removed the item, and
            // the command is then still sent.
            UINT state = GetMenuState(popup, a.cmd, MF_BYCOMMAND);
            if (state != (UINT)-1 && (state & (MF_GRAYED | MF_DISABLED))) return 1;
        }
        // The handlers above may have destroyed the window. The 1 in the high word tells the
        // receiver that the command came from an accelerator; menu choices carry 0 there.
        if (IsWindow(hWnd)) SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
