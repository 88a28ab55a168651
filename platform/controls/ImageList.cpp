// Image lists: a table of handles that remember their image size and count.
#include "platform/controls/ImageList.h"

#include <mutex>
#include <unordered_map>

namespace {

// Keeps the image size and image count of each list in one table shared by the process, with the
// handle as the key. CImageList holds just the handle, and every lookup goes through the table
// under its mutex. That is why ImageList_GetIconSize can answer for a bare handle without the
// CImageList object.
struct ImageListData {
    int cx;
    int cy;
    int count;
};

struct ImageTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, ImageListData> byHandle;
    // Counts up and is not wound back on deletion, so a deleted list's handle does not come to
    // mean a newer list.
    uintptr_t next { 0x4000 };
};

ImageTable& ImageLists() {
    static ImageTable table;
    return table;
}

}  // namespace

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT, int, int) {
    // An object that already has a list must call DeleteImageList first; a size of zero is
    // accepted.
    if (m_hImageList || cx < 0 || cy < 0) return FALSE;
    ImageTable& t = ImageLists();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t h = t.next++;
    t.byHandle[h] = ImageListData {cx, cy, 0};
    m_hImageList = reinterpret_cast<HIMAGELIST>(h);
    return TRUE;
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList) return FALSE;
    ImageTable& t = ImageLists();
    std::lock_guard<std::mutex> guard(t.lock);
    t.byHandle.erase(reinterpret_cast<uintptr_t>(m_hImageList));
    m_hImageList = nullptr;
    return TRUE;
}

int CImageList::GetImageCount() const {
    ImageTable& t = ImageLists();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byHandle.find(reinterpret_cast<uintptr_t>(m_hImageList));
    return it == t.byHandle.end() ? 0 : it->second.count;
}

// The bitmaps are not read. The old count is the new image's index: 0 for the first, 1 for the
// second; -1 without a list.
int CImageList::Add(CBitmap*, CBitmap*) {
    ImageTable& t = ImageLists();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byHandle.find(reinterpret_cast<uintptr_t>(m_hImageList));
    return it == t.byHandle.end() ? -1 : it->second.count++;
}

// Takes no lock here: the called function locks the same non-recursive mutex.
BOOL CImageList::GetIconSize(int* cx, int* cy) const { return ImageList_GetIconSize(m_hImageList, cx, cy); }

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
    ImageTable& t = ImageLists();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byHandle.find(reinterpret_cast<uintptr_t>(himl));
    if (it == t.byHandle.end()) return FALSE;
    if (cx) *cx = it->second.cx;
    if (cy) *cy = it->second.cy;
    return TRUE;
}
