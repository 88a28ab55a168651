// The menu resources of the program. A Part that loads a menu by id adds its table here, with
// the Part's number beside it; the texts are those the Part names, '&' before the mnemonic and
// "\t" before the accelerator's text.
#include "platform/FrameIds.h"
#include "platform/Resources.h"
#include "resources/Resources.h"

namespace {

// Menu 2, the main frame's menu bar (Part 2.101's document template). The Parts that own its
// popups add them here; the market popups are inserted at run time (Part 2.147).
const MenuTemplateItem kMainMenu[] = {
    MenuPopup("系统(&S)"),
        MenuItem(ID_APP_EXIT, "退出(&X)"),
    MenuEnd(),
};

const MenuResource kMenus[] = {
    {2, kMainMenu, sizeof kMainMenu / sizeof kMainMenu[0]},
};

}  // namespace

void RegisterMenuResources() { platform::RegisterMenuTable(kMenus, sizeof kMenus / sizeof kMenus[0]); }
