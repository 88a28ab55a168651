#pragma once
// The error logger: one time-stamped line in "log.txt" per reported fault.

// Appends "程度:<level>, 位置:<module>/<place>, <text>" (without the text part when null).
void LogError(int level, int module, int place, const char* text);
