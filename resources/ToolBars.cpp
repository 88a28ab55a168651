// The tool bar resources of the program (LoadToolBar by id): each tool bar's command ids and its
// image strip drawn as rows of palette characters. The Parts that create tool bars add theirs
// here; the main window's bars are built by their Parts from dialog templates and owner drawing,
// so the table starts empty.
#include "platform/Resources.h"
#include "resources/Resources.h"

void RegisterToolBarResources() {}
