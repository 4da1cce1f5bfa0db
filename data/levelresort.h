// Sorting a standard-array data set into data levels again after its datum points were changed, as a read sorts them.
#pragma once

#include "data/reader.h"

// Sorts the datum points of a standard-array set into data levels again as
// a read does: by spacing for the arrays without an n factor, else by
// pseudodepth (reverse pole-dipole levels last) with sortlevels (sortlevels2
// for spectral IP) followed by splitlevels; every per-datum array moves with
// its datum and the level fields of s are set anew. Result: the number of
// levels; 0 when the levels reached the limit (s.nlevels 0, after the
// report), -1 when scratch memory cannot be had (s unchanged).
int resortlevels(SurveyData& s, const LevelReport& rep);
