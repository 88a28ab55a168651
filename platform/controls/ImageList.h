#pragma once
// Image lists: kept for the size of their images, which sets the row height of the list and
// tree views that use them (a 1 x 15 list gives rows of 15 pixels). Images are not drawn.
#include "platform/wm/ControlDefs.h"
#include "platform/core/Object.h"

class CBitmap;

class LIRANO_EXPORT CImageList : public CObject {
public:
    CImageList() = default;
    ~CImageList() override;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    HIMAGELIST m_hImageList { nullptr };
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL DeleteImageList();
    int GetImageCount() const;
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);  // counts the image; answers its index
    BOOL GetIconSize(int* cx, int* cy) const;      // ImageList_GetIconSize
};

LIRANO_EXPORT BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
