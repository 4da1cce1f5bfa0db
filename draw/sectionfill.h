// What the contoured section drawers share in their fill: the cell fills before the fallbacks, and the levels that replace overflowing ones.
#pragma once

#include "draw/draw.h"

namespace sectionfill {

// Fills every recorded cell of the lists (0-based classes) from an inner
// point, after putting its corners in order. A cell that got no fill, or
// whose thickness is positive and at most retrythick pixels, goes on the
// retry list (lists.retry, up to lists.retrycap). Returns the cells put on it.
int cellfills(ContourLists& lists, float retrythick, plat::Dc hdc, const plat::Brush* brushes, const FillFrame& f);

// Draws every segment of the lists over in the class just below its level
// (seglevel less levelshift, counted from 0): with the pen of the class in
// colour and grey modes (colour set), else dashed in the pattern of the class.
void segmentsinclass(const ContourLists& lists, int levelshift, bool colour, plat::Dc hdc, const plat::Pen* pens);

// Levels that follow the values (n of them, 0-based) when the chosen ones cut
// a section into more pieces than its lists hold: ratios of sqrt 2 (sqrt 3
// when sqrt3 is set) from a round value below the smallest value, or nlevels
// linear levels from half the smallest to twice the largest value when the
// smallest is 0 or below and leaves no ratio.
void overflowlevels(int n, const float* values, int nlevels, float* levels, bool sqrt3, plat::Window owner);

}  // namespace sectionfill
