#pragma once
// An edit line that turns five punctuation keys into scope commands of the code lookup: the
// input line of CCodeLookupPopup.
#include "platform/controls/Edit.h"

// The lookup scopes the keys stand for (handled by the owner of the edit).
enum : UINT {
    SCOPE_MENU_CMD = 33202,        // ` opens the scope menu
    SCOPE_ALL_CMD = 33203,         // /
    SCOPE_FUTURES_CMD = 33204,     // ;
    SCOPE_SH_SZ_CMD = 33205,       // .
    SCOPE_NOT_SH_SZ_CMD = 33206,   // ,
    SCOPE_HONG_KONG_CMD = 33207,   // from the menu only
    SCOPE_EXCHANGE_CMD = 33208,    // + entry of g_ExchangeList
    SCOPE_LAST_CMD = 33307,
};

class CHotkeyEdit : public CEdit {
    DECLARE_DYNAMIC(CHotkeyEdit)
public:
    // The command a character stands for, 0 for any other character.
    static UINT ScopeCommandOfChar(UINT ch);

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    DECLARE_MESSAGE_MAP()
};
