// The section drawers of the display windows, reached through one
// record so that tests can put recorders in their place.
#pragma once

#include "draw/draw.h"

struct SectionDrawers {
  int (*plotsections)(const SectionSet& s) = &::plotsections;
  int (*plotst)(TopoModel& m) = &::plotst;
  int (*plotmodsec)(const ContourBoreholeSection& s) = &::plotmodsec;
  int (*plotsectionsbor4)(const BoreholeSection& s, int* nexty) = &::plotsectionsbor4;
  int (*contourxyz)(const ContourSection& s, int* nexty) = &::contourxyz;
  int (*plotlegend)(const BlockSection& s, int* nexty) = &::plotlegend;
  int (*plotmodsec2)(const ContourBoreholeSection& s) = &::plotmodsec2;
  int (*plotbhsec)(const QuadSection& s, int* nexty) = &::plotbhsec;
};

// The drawers every display of the window calls.
extern SectionDrawers displaydrawers;
