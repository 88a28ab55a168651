#pragma once
// Resource tables by id. resources/ holds the program's own tables and registers them at
// start-up; the platform looks them up by id as the Windows resource functions do.
#include <cstddef>

#include "platform/Types.h"

struct StringResource {
    UINT id;
    const char* text;  // GBK
};

namespace platform {

// Adds a table (kept by pointer, so it must be static); a later table wins for an id.
LIRANO_EXPORT void RegisterStringTable(const StringResource* table, size_t count);
LIRANO_EXPORT const char* FindStringResource(UINT id);

}  // namespace platform
