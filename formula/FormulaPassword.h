#pragma once
// The formula-management password: asked once per run before a protected formula is edited,
// and set from the manager's menu or the frame's.
#include "platform/core/Types.h"

class CWnd;

extern const char kNoEditRightText[];  // "抱歉,该指标公式您无编辑权限!"

// Set once the password was entered correctly (or when there is none); lasts the run.
extern BOOL g_FormulaPasswordVerified;

// TRUE when protected formulas may be edited: no password is set, it was entered before, or
// the user enters it now (dialog "指标公式管理密码验证").
BOOL VerifyFormulaPassword(CWnd* pParent);
// Dialog "指标公式管理密码设置": a new password replaces the current one when the old one was
// given right; it is kept protected in "Enter.dat". TRUE when it changed.
BOOL SetFormulaPassword(CWnd* pParent);
