#pragma once
// The program's own window messages (WM_USER + n); their numbers are fixed because windows of
// different subsystems post them to each other.
#include "platform/core/Messages.h"

#define WM_FRAME_COMMAND (WM_USER + 120)          // an action code to the main frame; panel reports
// The frame command that rebuilds the subscribed contracts (links, alerts) and asks for their quotes.
constexpr UINT FRAME_RENEW_SUBSCRIPTIONS = 265;
// The frame command that asks for the quotes of the subscribed contracts, some just added.
constexpr UINT FRAME_REQUEST_QUOTES = 266;
#define WM_SPEEDTEST_DONE (WM_USER + 123)
#define WM_GRID_ACTIVATE (WM_USER + 124)          // Enter in a quote or news grid
#define WM_CODE_PICKED (WM_USER + 125)
#define WM_BIGDEAL_LEVEL_CHANGED (WM_USER + 126)
#define WM_SPEEDTEST_RESULT (WM_USER + 127)
#define WM_QUOTES_UPDATED (WM_USER + 128)         // lParam 1: partial, skips DRAWOBJ_NO_PARTIAL objects
#define WM_SWITCH_RELATED_PAGE (WM_USER + 130)
#define WM_SPLIT_COLLAPSE (WM_USER + 136)
#define WM_AFTERHOURS_DONE (WM_USER + 137)
#define WM_FILE_TRANSFER (WM_USER + 138)
#define WM_PLAY_BEEP (WM_USER + 141)
#define WM_FRAME_NOTICE (WM_USER + 142)
#define WM_NEWS_STEP (WM_USER + 143)             // the information viewer's previous/next to a news page
#define WM_WEB_PAGE_FETCHED (WM_USER + 144)      // to the frame: the web page it asked for came (or failed)
#define WM_INIT_DATA_BUILT (WM_USER + 145)       // to the frame: an initial-data reply's build is done
// The own-gateway link to the trade bar; wParam the account word (slot low, key high).
#define WM_GATEWAY_PACKET (WM_USER + 150)         // sent: a complete message (GatewayDelivery*)
#define WM_GATEWAY_SEND (WM_USER + 151)           // a send queued off the GUI thread: pump the link
#define WM_GATEWAY_STATUS (WM_USER + 152)         // connected, the hello queued
#define WM_GATEWAY_CLOSED (WM_USER + 153)         // the link closed
// The bar to itself: an order answer arrived while packets are held; wParam the account key
// (high word) and the order's market character (low byte), lParam its order number.
#define WM_GATEWAY_REPLAY (WM_USER + 154)
#define WM_TRADE_EVENT (WM_USER + 200)
#define WM_TRADE_KEY (WM_USER + 201)              // a key of the keyboard mode to the trade bar
// The trade bar to its order panels; wParam the account word.
#define WM_ACCOUNT_CHANGED (WM_USER + 202)        // the account's positions changed
#define WM_LEG_QUOTE_CHECK (WM_USER + 203)        // to the bar: query the gateway's openable lots (lParam the slot)
#define WM_ORDER_ANSWER (WM_USER + 204)           // lParam: openable lots high, futures index low
#define WM_FUNDS_CHANGED (WM_USER + 205)          // the account's available funds changed
#define WM_KEYPAD_KEY (WM_USER + 206)             // the soft keypad to its owner: wParam the button
#define WM_LOGIN_WAIT_TEXT (WM_USER + 207)        // a session's status for the login wait (a heap block)
