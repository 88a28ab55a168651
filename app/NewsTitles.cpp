#include "app/NewsTitles.h"

#include <algorithm>
#include <string>

#include "app/FrameSettings.h"
#include "app/Utilities.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"

NewsTitleRecord* g_NewsTitles = nullptr;
int g_NewsTitleCount = 0;
int g_NewsCareType = 0;

BOOL IsNewsTypeInCategory(int16_t, WORD category) {
    // The category lists come with the news subsystem; category 0 means all of them.
    return category == 0;
}

int32_t g_NewsFileOffset = 0;
CString g_NewsFilePath;
DWORD g_LastPushedNewsSerial = 0;

void WriteBackNewsTitles() {
    if (g_LastPushedNewsSerial != 0) {
        g_NewsNum = g_LastPushedNewsSerial;
    } else if (g_NewsTitles && g_NewsTitleCount > 0 && g_NewsTitles[g_NewsTitleCount - 1].serial > g_NewsNum) {
        g_NewsNum = g_NewsTitles[g_NewsTitleCount - 1].serial;
    }
    CString counter;
    counter.Format("%u", g_NewsNum);
    ProfileWriteString("System", "NewsNum", counter);

    if (!g_NewsTitles || g_NewsFilePath.IsEmpty()) return;
    std::string bytes;
    if (g_NewsFileOffset > 0) {
        ReadFileBytes(g_NewsFilePath, bytes, (size_t)g_NewsFileOffset);
        if (bytes.size() > (size_t)g_NewsFileOffset) bytes.resize((size_t)g_NewsFileOffset);
    }
    bytes.append((const char*)g_NewsTitles, (size_t)std::max(g_NewsTitleCount, 0) * sizeof(NewsTitleRecord));
    ReplaceFileContents(g_NewsFilePath, bytes.data(), bytes.size());
}
