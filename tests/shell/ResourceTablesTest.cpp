// The program's resource tables are registered and found by id: the main menu, accelerator
// table, icon and cursors the Parts use.
#include <gtest/gtest.h>

#include "platform/afx/App.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Resources.h"
#include "platform/wm/Cursor.h"
#include "platform/wm/Menu.h"
#include "resources/Resources.h"

// Registers the tables twice, then fetches the main menu, accelerators, icon, cursors and a string
// by number, so a table left out of registration fails here.
TEST(ResourceTables, MainMenuAcceleratorsIconAndCursorsAreRegistered) {
    platform::EnsureApplication();
    RegisterResources();
    RegisterResources();  // idempotent
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(2));
    EXPECT_GE(menu.GetMenuItemCount(), 1);

    const AcceleratorResource* accel = platform::FindAcceleratorResource(2);
    ASSERT_NE(accel, nullptr);
    // Gives the command of a virtual-key entry, or 0 when there is none, which matches no expected
    // id. The FVIRTKEY test matters because character entries share the number range: VK_F3 is
    // 0x72, which is also the letter r.
    auto command = [&](WORD key) {
        for (size_t i = 0; i < accel->count; ++i)
            if (accel->entries[i].key == key && (accel->entries[i].fVirt & FVIRTKEY)) return (int)accel->entries[i].cmd;
        return 0;
    };
    EXPECT_EQ(command(VK_F3), 32780);
    EXPECT_EQ(command(VK_F4), 32806);
    EXPECT_EQ(command(VK_F11), 33158);

    EXPECT_NE(LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(2)), nullptr);
    for (UINT id : {136u, 275u, 276u, 277u, 278u, 282u, 287u}) EXPECT_NE(LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(id)), nullptr) << id;
    CString name;
    EXPECT_TRUE(name.LoadString(2));
    EXPECT_EQ(name, CString("VelmorLirano"));
}
