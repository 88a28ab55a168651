// The accelerator tables of the program.
#include "platform/core/Messages.h"
#include "platform/core/Resources.h"
#include "resources/Resources.h"

namespace {

// Table 2 belongs to the document template; the main frame translates it.
const ACCEL kMainAccelerators[] = {
    {FVIRTKEY | FNOINVERT, VK_F3, 32780},   // index shortcut
    {FVIRTKEY | FNOINVERT, VK_F4, 32806},   // index shortcut
    {FVIRTKEY | FNOINVERT, VK_F11, 33158},  // maximise or restore the active pane
    {FVIRTKEY | FCONTROL | FNOINVERT, 'P', 0xE107},  // print
};

const AcceleratorResource kAccelerators[] = {
    {2, kMainAccelerators, sizeof kMainAccelerators / sizeof kMainAccelerators[0]},
};

}  // namespace

void RegisterAcceleratorResources() {
    platform::RegisterAcceleratorTable(kAccelerators, sizeof kAccelerators / sizeof kAccelerators[0]);
}
