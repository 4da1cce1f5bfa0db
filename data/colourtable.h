// Colour tables of the sections: 16 contour-class colours and 17 fixed
// colours, each a 0x00BBGGRR value, and the number of classes of a mode.
#pragma once

#include <cstdint>

constexpr int kColourTableSize = 33;

// Fills entries 0..32 of tab (33 entries) for colour display.
void setcoltab(uint32_t* tab);
// Fills entries 0..31 of tab for grey-scale display (16 greys from 250 down,
// then the fixed colours); entry 32 keeps its value.
void setgreytab(uint32_t* tab);
// Number of contour classes of a colour mode: 10 black and white (2),
// 11 halftone (3), 16 for every other mode.
int nclasses(int colourmode);
