// The accelerator tables of the program.
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "resources/Resources.h"

namespace {

// Table 2 belongs to the document template (Part 2.101); the main frame translates it.
const ACCEL kMainAccelerators[] = {
    {FVIRTKEY | FNOINVERT, VK_F3, 32780},   // Part 2.103: index shortcut
    {FVIRTKEY | FNOINVERT, VK_F4, 32806},   // Part 2.103: index shortcut
    {FVIRTKEY | FNOINVERT, VK_F11, 33158},  // Part 2.145: maximise or restore the active pane
};

const AcceleratorResource kAccelerators[] = {
    {2, kMainAccelerators, sizeof kMainAccelerators / sizeof kMainAccelerators[0]},
};

}  // namespace

void RegisterAcceleratorResources() {
    platform::RegisterAcceleratorTable(kAccelerators, sizeof kAccelerators / sizeof kAccelerators[0]);
}
