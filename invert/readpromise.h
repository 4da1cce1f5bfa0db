// What a read of a survey data file and the model layout promise an
// inversion driver of surface data, and the check of it at a driver's entry.
#pragma once

#include "data/survey.h"
#include "forward/modelgeometry.h"

// The smallest and the largest electrode number (1-based) that the datum
// points of s use: standard arrays from each datum's first electrode,
// spacing and n factor (standardelectrodes), the general array from its
// electrode indices. {0, 0} without datum points.
struct ElectrodeSpan {
  int first = 0;
  int last = 0;
};
ElectrodeSpan electrodespan(const SurveyData& s);

// Checks, for a data set that a read accepted and a layout laid out, what
// the drivers rely on: at least kMinDatumPoints datum points; every
// electrode a datum uses within 1 .. iss and the last of them electrode iss
// (round a cylinder, whose electrode numbers wrap at the ring's count, none
// before the first); a surface model of at least kMinModelLayers layers
// whose blocks add up to nblocks. Borehole sets, laid out by their own
// layout, are checked for their count alone. A
// broken promise is a programmer error: the values go to stderr and the
// program stops. (The editing windows may hand a driver fewer data or a
// longer line than a read does, so the drivers themselves do not call it.)
void checkreadpromise(const SurveyData& s, const ModelGeometry& g);
