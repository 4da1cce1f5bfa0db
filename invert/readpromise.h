// What a read of a survey data file and the model layout promise an
// inversion driver, and the check of it at a driver's entry and after the
// first forward modelling.
#pragma once

#include <string>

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

// What the drivers rely on in a data set that a read accepted and a layout
// laid out: at least kMinDatumPoints datum points; every stored value a
// finite number (the apparent resistivities and IP values of every series,
// the spectral-IP components, the geometric factors, the electrode
// positions with the remote electrodes and the boreholes' ones, the
// topography and the water layer's values); every electrode a datum uses
// within 1 .. iss and the last of them electrode iss (round a cylinder,
// whose electrode numbers wrap at the ring's count, none before the first);
// a surface model of at least kMinModelLayers layers whose blocks add up to
// nblocks. Borehole sets, laid out by their own layout, are checked for
// their count and values alone. The description of the first promise
// broken, with the values that break it; empty when every one is kept.
std::string brokenreadpromise(const SurveyData& s, const ModelGeometry& g);

// What the first forward modelling of such a set promises: a result of 0
// (result is the modelling's own) and mdata apparent resistivities (appres)
// that are finite numbers. The description of the broken promise, empty
// when it is kept.
std::string brokenmodelpromise(const float* appres, int mdata, int result);

// A broken promise is a programmer error: these write its description to
// stderr and stop the program. (The editing windows may hand a driver fewer
// data or a longer line than a read does, so the drivers themselves do not
// call them; the read-roads fuzz target does.)
void checkreadpromise(const SurveyData& s, const ModelGeometry& g);
void checkmodelpromise(const float* appres, int mdata, int result);
