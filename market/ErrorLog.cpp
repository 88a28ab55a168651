/*
 * Formats a fault's numbers and its optional text into one line and passes it to WriteLogLine.
 */
#include "market/ErrorLog.h"

#include "market/Utilities.h"

void LogError(int level, int module, int place, const char* text) {
    CString line;
    if (text) line.Format("程度:%d, 位置:%d/%d, %s", level, module, place, text);
    else line.Format("程度:%d, 位置:%d/%d", level, module, place);
    WriteLogLine(line.c_str());
}
