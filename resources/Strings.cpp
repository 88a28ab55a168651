// The string table of the program.
#include "platform/Resources.h"
#include "resources/Resources.h"

namespace {

const StringResource kStrings[] = {
    {2, "VelmorLirano"},
    {0xE000, "VelmorLirano"},
};

}  // namespace

void RegisterStringResources() { platform::RegisterStringTable(kStrings, sizeof kStrings / sizeof kStrings[0]); }
