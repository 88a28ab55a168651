#pragma once
// The start-up steps of the application object that fix the program's folders and settings.
#include "platform/core/String.h"

// A data folder value: a leading ".\" becomes the program folder; anything else stays as written.
CString ExpandDataDir(const char* value, const char* appDir);
// Every path global from the program folder (with its trailing '\').
void InitPathGlobals(const char* appDir);
// g_DataDir, g_QhDataDir, g_ExportDir and g_DataDirFlags from [System] of the profile INI.
void InitDataDirs();
// The five display settings of [Setup] in vmClient.cfg.
void ReadDisplaySettings();
