#pragma once
// Selecting the end of an edit box's text, so that the next key typed replaces it.
#include "platform/controls/Edit.h"

// Selects the last n characters of the box's text (one more when 0 < m < n; the whole text
// when it is shorter than n), read from the box when pszText is null, and scrolls the caret
// into view.
void SelectEditTail(const char* pszText, int n, CEdit* pEdit, int m);
