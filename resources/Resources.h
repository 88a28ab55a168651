#pragma once
// Registers every resource table of the program (strings, menus, accelerators, dialogs, icons,
// cursors) with the platform. Called once at start-up, before the first window; idempotent.
void RegisterResources();

// One registration function per table file, called by RegisterResources.
void RegisterStringResources();
void RegisterMenuResources();
void RegisterAcceleratorResources();
void RegisterDialogResources();
void RegisterShellDialogResources();
void RegisterSettingsDialogResources();
void RegisterIconResources();
void RegisterCursorResources();
void RegisterToolBarResources();
void RegisterNewsResources();
void RegisterCompositeFieldDialogResources();
void RegisterPageDialogResources();
void RegisterFormulaResources();
void RegisterDownloadDialogResources();
void RegisterTradeDialogResources();
void RegisterOrderPanelDialogResources();
