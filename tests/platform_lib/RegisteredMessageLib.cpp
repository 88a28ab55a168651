// A second shared library of the process, as the link library is: what it registers must
// agree with what the program registers.
#include "platform/wm/Wnd.h"

extern "C" LIRANO_EXPORT UINT RegisterMessageFromSecondLibrary(const char* name) {
    return RegisterWindowMessage(name);
}
