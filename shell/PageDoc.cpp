/*
 * Discards any title passed in and gives the base class an empty one.
 */
#include "shell/PageDoc.h"

IMPLEMENT_DYNCREATE(CPageDoc, CDocument)

void CPageDoc::SetTitle(LPCTSTR) { CDocument::SetTitle(""); }
