// Font heights the windows that draw sections share.
#pragma once

// The height of the Symbol font that goes with the system fixed font of
// text height t: 16 up to 16, 18 at 17, 20 at 18 and 19, 22 from 20.
int systemsymbolheight(int t);
