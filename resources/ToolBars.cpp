// The tool bar resources of the program (LoadToolBar by id): each bar's command ids (0 is a
// separator) and its image strip drawn as rows of palette characters, 16 by 15 per button.
#include <iterator>

#include "platform/core/Resources.h"
#include "resources/Resources.h"

namespace {

// 195: the main tool bar; 285: the drawing tools.
const char* const kMainToolBarStrip[] = {
    "                                                                                                                                       Y                               B        ",
    "                                                                             k                                                      YYYYYYYY         kkkkkk         BBBBBBBB    ",
    "                                                               B   k        rrr            R       BBBB                     rrrr   YYyyyyyyYY      kkkwwwwkkk      BBbbbbbbBB   ",
    "                       rr                  BB                 B    k    k   rrr             R     BB                rrrrrrrr      YYRyyyyyRyYY    kkwwwwyywwkk    BBbbwwwwbbBB  ",
    "                       rr                  BBBB         B    B    rrr   k   rrr            o R    BB            rrrr              YyyRyyyRyyyY   kkwrrwwyywwwkk   BbbwwbbwwbbB  ",
    " GGGGGG  GGGGGG dddddd rr dddddd       BB    BB        B BB B     rrr   k   rrr           o o R  BBBBB RR   RR     d    d    d   Y yyyRyRyyyy Y  kwwrrwwwwwwwwk  B bbbbbbwwbb B ",
    " GggggG  GggggG dssssd rr dssssd       BBBB            B   B      rrr  GGG  rrr          o o      BB    RR RR      d    d    d   YyyyRRRRRyyyyY  kwwwwwwwwwggwk  BbbbbbbwwbbbbB ",
    "kkggggGGGGggggkkdssssd rr dssssd         BB        B  B           rrr  GGG  rrr         o o       BB     RRR       d    d    d   YyyyyyRyyyyyyY kkwwwwwwwwwggwk  BbbbbbwwbbbbbB ",
    " GggggG  GggggG dssssd rr dssssd   BB           yyyyyyyyyyyyyyyy  rrr  GGG   k         o o        BB     RRR       d    d    dBB YyyyRRRRRyyyyY  kwwbbwwwwwwwwk  BbbbbbwwbbbbbB ",
    " GGGGGG  GGGGGG dddddd rr dddddd   BBBB          B   B            rrr  GGG   k        o o         BB    RR RR      d    dBBBBd   Y yyyyRyyyyy Y  kwwbbwwkkkkwwk  B bbbbbbbbbb B ",
    "                       rr        BB  BB         B                  k   GGG   k       o o         BB    RR   RR     BBBBB          YyyyyRyyyyyY   kkwwwwwk  kwkk   BbbbbwwbbbbB  ",
    "                       rr        BB                                k   GGG         Yo o                         BBB               YYyyyyyyyyYY    kkwwwwkkkkkk    BBbbbbbbbbBB  ",
    "                                                                   k    k          oYo                                             YYyyyyyyYY      kkkwwwwkkk      BBbbbbbbBB   ",
    "                                dddddddddddddddddddddddddddddddd        k         k o                                               YYYYYYYY         kkkkkk         BBBBBBBB    ",
    "                                                                                                                                        Y                               B       ",
};

// Command ids from left to right. A separator takes no image: the 11 non-zero ids match a strip 11
// x 16 = 176 characters wide. To find a button's image, count only the non-zero ids before it.
// 35339 is at index 11 with three separators before it, so it uses image 8, columns 128 to 143.
// Inserting, removing or moving an id therefore means doing the same to its 16 columns in every
// one of the 15 rows, or all later buttons show a neighbour's picture. The string table holds
// prompt and tip under the same ids.
const UINT kMainToolBarButtons[] = {32771, 32772, 0, 32977, 32978, 32989, 0, 33201, 33185, 32997, 0, 35339, 0, 33129, 35409};

// One string is one pixel row across all images, so a single picture is edited as a 16-character
// slice at the same columns of all 15 strings. Image n begins at column 16 x n: the rectangle tool
// is image 4, and its box lies within columns 64 to 79. All strings must keep the same length,
// because a character added or lost in one of them shifts the rest of that row sideways through
// every later image. Blanks at the ends of the strings count as pixels and must not be trimmed.
const char* const kDrawToolBarStrip[] = {
    "                                                                                                                                                                                                                                                                                       B                                                                                                        ",
    "                                               B                                          B                            B   B   B               B        BB                           BBBBBB      r   B  B B   r  B   B   B   B   BBB B  B    B                                         B               r              GGG                                                              dd       ",
    "   k                        rr                B                B                         B       rrrrrrrrrrrrrr        B  B   B               B       BB      B      BBBBBB        BBB    BBB    r   B  B B   r  B   B   B   B   BBB B  B    B            r                            B              rrr             GGG              BB         rr        rr                     dddddddddd   ",
    "   ww                       rr              BB                B   BBBBBBBBBBBB          B                             B  B   B               B      BB      BB     BBB    BBB     BB  rrrr  BB   r   B  B B   r  B   B   B   B   BBB B  B    B            BB                           B             rrrrr            GGG             BBBB         rr      rr                      dddssssddd   ",
    "   kwk                      B              B                BB    B          B         B                              B  B BB              BB     BB      BB      BB        BB    B  rr  rr  B   r   B  B B   r  B   B   B   B   BBB B  B    B           B B                           B            rrrrrrr           GGG            BB  BB         rr    rr       kkkkkkkkkk      ddssssssdd   ",
    "   kwwk                   BB              B                B      B          B        B       B  BBBBBBBBBBBBBB      B  B B    B          B      B      BB       BB          BB  BB rr BB rr BB  r   B  B B   r  B   B   B   B   BBB B  B    B      r    B  B                          B           rrrrrrrrr          GGG            BB  BB          rr  rr       kkwwBBBBwwkk     dssddddssd   ",
    "   kwwwk                 B               B                B       B          B       B       B                       B B B   BB          B    BB      BB      r  B            B  B  r B  B r  B  r   B  B B   r  B   B   B   B   BBB B  B    B      BB  B    B         rr              B              rrr             GGG           BB    BB          rrrr       kkwwBBBBBBwwkk    dssdwwdssddd ",
    "   kwwwwk               B              BB               BB        B          B      B       B                       B B B  BB           B   BB      BB      rr   B            B  B  r B  B rr B  r   B  B B   r  B   B   B   B   BBB B  B    B     B  B B    B  BBBBBBBrrBBBBBBB      rr              rrr             GGG           BBBBBBBB           rr        kwwwBBBBBBwwwk  dddssdwwddsddd ",
    "   kwwwwwk             B              B                B          B          B     B       B     BBBBBBBBBBBBBB     BB B BB            B  BB      BB      rr     B            B  B  r B  B r  B  r   B  B B   r  B   B   B   B   BBB B  B    B     B  BB      r                       rr              rrr             GGG           BB    BB          rrrr       kkwwBBBBBBwwkk  dddssdwwdssd   ",
    "   kwwwwwwk           B              B                B           B          B    B       B                        BB B B     BB      B BB       B      rr   BB  BB          BB  BB rr BB rr BB  r   B  B B   r  B   B   B   B   BBB B  B    B    B    r                               B              rrr          GGGGGGGGG       BB      BB        rr  rr       kkwwBBBBwwkk     dssddddssd   ",
    "   k  kk            BB              B               BB            B          B   B       B       BBBBBBBBBBBBBB    BBBBB  BBBB      BBBB     BBB      rr   BB     BB        BB    B  rr  rr  B   r   B  B B   r  B   B   B   B   BBB B  B    B    B                                    B              rrr           GGGGGGG        BB      BB       rr    rr       kkkkkkkkkk      ddssssssdd   ",
    "   k   kk        rrB              BB             rrB              BBBBBBBBBBBB          B                         BBBB BBB         BBB  BBBBB       rr   BB        BBB    BBB     BB  rrrr  BB   r   B  B B   r  B   B   B   B   BBB B  B    B   B                                     B              rrr            GGGGG         BB      BB      rr      rr                      dddssssddd   ",
    "   k    kk       rr              B               rr                                    B                          BBBBB           BBBBBB          rr   BB            BBBBBB        BBB    BBB    r   B  B B   r  B   B   B   B   BBB B  B    B   r                                     B              rrr             GGG                         rr        rr                     dddddddddd   ",
    "        k k                     B                                                     B          rrrrrrrrrrrrrr  BB              BBB             r   BB                              BBBBBB      r   B  B B   r  B   B   B   B   BBB B  B    B                                         B              rrr              G         dddddddddddddd                                        dd       ",
    "         k                                                                           B                                                                                                                                                                                                 B                                                                                                        ",
};

// Without the two separators the ids run from 32920 to 32943 with no gap, so here the image number
// is simply the id less 32920. That makes 24 images, or 24 x 16 = 384 columns. 32941 stands at
// index 23 behind two separators and uses image 21, columns 336 to 351. The order must stay that
// of the strip: swapping two ids alone would swap their pictures while each button kept its
// command. In the string table these ids have an empty prompt before the line break, so they carry
// only a tip.
const UINT kDrawToolBarButtons[] = {32920, 0, 32921, 32922, 32923, 32924, 32925, 32926, 32927, 32928, 32929, 32930,
                                    32931, 32932, 32933, 32934, 32935, 32936, 32937, 32938, 32939, 32940, 0,
                                    32941, 32942, 32943};

// Each entry gives the bar's id, image width and height, the ids with their count, and the strip;
// the last two members stay empty for both bars. The id count includes the separators: 15 entries
// for 195 and 26 for 285, against 11 and 24 images. The strip goes in as a bare pointer without a
// std::size, so the height 15 has to equal its number of strings; a larger height would reach past
// the array. A change of the image size means redrawing the strips as well, since their columns
// are laid out in steps of 16.
const ToolBarResource kToolBars[] = {
    {195, 16, 15, kMainToolBarButtons, std::size(kMainToolBarButtons), kMainToolBarStrip, nullptr, 0},
    {285, 16, 15, kDrawToolBarButtons, std::size(kDrawToolBarButtons), kDrawToolBarStrip, nullptr, 0},
};

}  // namespace

// Hands over both bars in one call. The entries point to the id arrays and strips instead of
// containing them, and all of these are static, so the pointers hold until the program ends. A
// further bar needs its own id array and strip plus an entry in kToolBars; the count passed here
// then adjusts itself. The bars are looked up by id, so each entry needs a different one.
void RegisterToolBarResources() { platform::RegisterToolBarTable(kToolBars, std::size(kToolBars)); }
