#include "app/NewsTitles.h"

NewsTitleRecord* g_NewsTitles = nullptr;
int g_NewsTitleCount = 0;
int g_NewsCareType = 0;

BOOL IsNewsTypeInCategory(int16_t, WORD category) {
    // The category lists come with the news subsystem; category 0 means all of them.
    return category == 0;
}
