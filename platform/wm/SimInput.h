#pragma once
// Simulated user input: toolkit input events made as the user's own would be and given to a
// window's widget, so that they go the whole way (pre-translation, messages, a control's own
// handling). Used by tests and for keys the program synthesises. GUI thread only.
#include "platform/core/Messages.h"

namespace platform {

// A key going down or up at the window (null: the focus window). mk: MK_SHIFT, MK_CONTROL,
// MK_ALT held. text: the GBK characters the key types (null: what the key types by itself,
// e.g. "a" for 'A', "\r" for VK_RETURN).
LIRANO_EXPORT void SimulateKey(HWND hWnd, UINT vk, bool down, UINT mk = 0, const char* text = nullptr);
// Down and up.
LIRANO_EXPORT void SimulateKeyPress(HWND hWnd, UINT vk, UINT mk = 0, const char* text = nullptr);
// Text committed by an input method (GBK), as Chinese is typed.
LIRANO_EXPORT void SimulateText(HWND hWnd, const char* gbk);

// A mouse message at a point of the window's client area, given to the window (or the child
// window) under that point: WM_MOUSEMOVE, WM_LBUTTONDOWN/UP/DBLCLK, WM_RBUTTON..., WM_MBUTTON...
// mk: the MK_ buttons and keys held besides the button of the message.
LIRANO_EXPORT void SimulateMouse(HWND hWnd, UINT message, POINT client, UINT mk = 0);
// Left button down and up.
LIRANO_EXPORT void SimulateClick(HWND hWnd, POINT client, UINT mk = 0);
// A wheel turn (120 per notch, positive away from the user) over a point of the client area.
LIRANO_EXPORT void SimulateWheel(HWND hWnd, int delta, POINT client, UINT mk = 0);

}  // namespace platform
