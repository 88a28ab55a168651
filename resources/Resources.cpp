/*
 * Runs the program's resource registration functions once, one after another; a static flag turns
 * every later call into a no-op.
 */
#include "resources/Resources.h"

void RegisterResources() {
    static bool registered = false;
    if (registered) return;
    // Set before the registrations, so a nested call would return at once too.
    registered = true;
    RegisterStringResources();
    RegisterMenuResources();
    RegisterAcceleratorResources();
    RegisterDialogResources();
    RegisterShellDialogResources();
    RegisterSettingsDialogResources();
    RegisterIconResources();
    RegisterCursorResources();
    RegisterToolBarResources();
    RegisterNewsResources();
    RegisterCompositeFieldDialogResources();
    RegisterPageDialogResources();
    RegisterFormulaResources();
    RegisterDownloadDialogResources();
    RegisterTradeDialogResources();
    RegisterOrderPanelDialogResources();
}
