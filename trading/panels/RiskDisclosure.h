#pragma once
// The risk disclosure window: "DeclareRisk.rtf" of the program folder shown beside the order
// panel (g_OrderPanelRect), made on the first call and kept for the run.
#include "platform/core/Types.h"

class CRichTextViewer;

extern CRichTextViewer* g_RiskDisclosureWnd;

// Shows the window to the right of g_OrderPanelRect, moving it there when it stands elsewhere.
void ShowRiskDisclosure();
// Hides it when it is shown (the order panel closes).
void HideRiskDisclosure();
