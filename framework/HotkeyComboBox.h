#pragma once
// A combo box that selects an item by its hot-key character (the order panels and the trade
// settings): item i answers to the character in byte i of the hot keys.
#include "platform/controls/ComboBox.h"
#include "platform/core/Collections.h"

class CHotkeyComboBox : public CComboBox {
public:
    CHotkeyComboBox() = default;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nCtrlId { 0 };    // the id reported with the selection change, set by the owner
    CByteArray m_HotKeys;    // filled by the dialog that uses the box
    UINT m_nOwnerData { 0 };

protected:
    DECLARE_MESSAGE_MAP()
};
