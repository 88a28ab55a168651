#pragma once
// The one document of the page views. It holds no data; its title stays empty so that the
// frame's caption comes from the pages.
#include "platform/afx/Document.h"

class CPageDoc : public CDocument {
    DECLARE_DYNCREATE(CPageDoc)
public:
    CPageDoc() = default;

    void SetTitle(LPCTSTR lpszTitle) override;
};
