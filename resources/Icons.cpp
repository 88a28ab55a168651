// The icons and cursors of the program, drawn as rows of palette characters (the standard
// palette of platform/Resources.h). A Part that loads an icon or cursor by id adds it here.
#include "platform/Resources.h"
#include "resources/Resources.h"

namespace {

// Icon 2: the program's icon (Part 2.101's document template): candles on a navy tile.
const char* const kProgramIconRows[] = {
    "  kkkkkkkkkkkkkkkkkkkkkkkkkkkk  ",
    " BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB ",
    "kBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBk",
    "kBBBBBBBBBBBBBBBBBBBBBBBBgBBBBBk",
    "kBBBBBBBBBBBBBBBBBBBwBBBBgBBBBBk",
    "kBBBBBBBBBBBBBBBBBBBwBBBgggBBBBk",
    "kBBBBBBBBBgBBBBBBBBrrrBBgggByBBk",
    "kBBBBBBBBBgBBBBBBBBrrrBBggyyBBBk",
    "kBCBCwCBCBgBCBCBCBCrrrCByygBCBBk",
    "kBBBBwBBBBgBBBBwBBBrrryygggBBBBk",
    "kBBBBwBBBgggBBBwBBBryyBBgggBBBBk",
    "kBBBBwBBBgggBBBwBByyrrBBgggBBBBk",
    "kBBBBwBBBgggBBrrryBrrrBBBgBBBBBk",
    "kBBBBwBBBgggBBrryBBrrrBBBgBBBBBk",
    "kBBBrrrBBgggBBrrrBBBwBBBBgBBBBBk",
    "kBBBrrrBBgggBBryrBBBwBBBBBBBBBBk",
    "kBCBrrrBCgggCByrrBCBwBCBCBCBCBBk",
    "kBBBrrrByyyyyyrrrBBBBBBBBBBBBBBk",
    "kBBBrryyBgggBBrrrBBBBBBBBBBBBBBk",
    "kBBByyrBBBgBBBrrrBBBBBBBBBBBBBBk",
    "kBByrrrBBBgBBBrrrBBBBBBBBBBBBBBk",
    "kBBBrrrBBBgBBBBwBBBBBBBBBBBBBBBk",
    "kBBBrrrBBBBBBBBwBBBBBBBBBBBBBBBk",
    "kBBBBwBBBBBBBBBwBBBBBBBBBBBBBBBk",
    "kBCBCwCBCBCBCBCwCBCBCBCBCBCBCBBk",
    "kBBBBwBBBBBBBBBBBBBBBBBBBBBBBBBk",
    "kBBBBwBBBBBBBBBBBBBBBBBBBBBBBBBk",
    "kBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBk",
    "kBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBk",
    "kBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBk",
    " BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB ",
    "  kkkkkkkkkkkkkkkkkkkkkkkkkkkk  ",
};

// Cursor 136: moves one point of a drawing (Part 3.101).
const char* const kPointCursorRows[] = {
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "              wkw               ",
    "             wkkkw              ",
    "            wkkkkkw             ",
    "           wkkkkkkkw            ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "       w      wkw      w        ",
    "      wk    kkkkkkk    kw       ",
    "     wkk    kwwkwwk    kkw      ",
    "    wkkkwwwwkwwkwwkwwwwkkkw     ",
    "    kkkkkkkkkkkkkkkkkkkkkkk     ",
    "    wkkkwwwwkwwkwwkwwwwkkkw     ",
    "     wkk    kwwkwwk    kkw      ",
    "      wk    kkkkkkk    kw       ",
    "       w      wkw      w        ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "           wkkkkkkkw            ",
    "            wkkkkkw             ",
    "             wkkkw              ",
    "              wkw               ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// Cursor 282: a drawing tool is active (Part 3.101).
const char* const kToolCursorRows[] = {
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "              www               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "     wwwwwwwwww wwwwwwwwww      ",
    "     wkkkkkkkk k kkkkkkkkw      ",
    "     wwwwwwwwww wwwwwwwwww      ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              www               ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// Cursor 287: the tool "全部删除" is active (Part 3.101).
const char* const kEraseCursorRows[] = {
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "              www               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "              wkw               ",
    "     wwwwwwwwww wwwwwwwwww      ",
    "     wkkkkkkkk k kkkkkkkkw      ",
    "     wwwwwwwwww wwwwwwwwww      ",
    "              wkw               ",
    "              wkw               ",
    "              wkw  kkkkkkkkkk   ",
    "              wkw  kwwwwwwwwk   ",
    "              wkw  kwrwwwwrwk   ",
    "              wkw  kwwrwwrwwk   ",
    "              wkw  kwwwrrwwwk   ",
    "              wkw  kwwwrrwwwk   ",
    "              www  kwwrwwrwwk   ",
    "                   kwrwwwwrwk   ",
    "                   kwwwwwwwwk   ",
    "                   kkkkkkkkkk   ",
    "                                ",
    "                                ",
    "                                ",
};

// The two 32s repeat the size of the drawing by hand: 32 strings of 32 characters. The compiler
// checks neither against the rows, so a row added, dropped or shortened has to be matched here, or
// a reader that trusts the numbers would run past the data. The table stores a pointer to the
// rows, which are constants with static lifetime. An icon has no hot spot, so the last two fields
// stay 0.
const ImageResource kIcons[] = {
    {2, nullptr, 32, 32, kProgramIconRows, nullptr, 0, 0, 0},
};

// The last two fields are the hot spot, column and row counted from zero: the pixel that counts as
// the mouse position. In 136 the arms run from 4 to 26 in both directions, so their middle is (4 +
// 26) / 2 = 15. In 282 and 287 the cell at 15, 15 is the single k with a blank on each of its four
// sides. The crossed box of 287 fills columns and rows 19 to 28, clear of the cross, so it does
// not move the hot spot. Redrawing a cursor off centre means changing these numbers too.
const ImageResource kCursors[] = {
    {136, nullptr, 32, 32, kPointCursorRows, nullptr, 0, 15, 15},
    {282, nullptr, 32, 32, kToolCursorRows, nullptr, 0, 15, 15},
    {287, nullptr, 32, 32, kEraseCursorRows, nullptr, 0, 15, 15},
};

}  // namespace

// Dividing the size of the array by the size of one element gives the number of entries, 1 at
// present. This works because the array itself is in scope; on a pointer the same expression would
// give a wrong count. A new icon therefore needs its rows and a line in the table, but no change
// here. Registration must come before the first load of an icon by its number.
void RegisterIconResources() { platform::RegisterIconTable(kIcons, sizeof kIcons / sizeof kIcons[0]); }

// Cursors go into a table of their own, apart from the icons, so an entry placed in the wrong
// array would be registered as the wrong kind of image. The count is worked out as for the icons
// and is 3 here. The rows and the table sit in an unnamed namespace, which leaves the two register
// functions as the only way to reach them from other source files. Register before a window class
// or a mouse handler asks for 136, 282 or 287.
void RegisterCursorResources() { platform::RegisterCursorTable(kCursors, sizeof kCursors / sizeof kCursors[0]); }
