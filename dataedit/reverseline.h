// Turning a survey line end for end: the datum points of a standard array level by level, the electrodes of a general array, the remote electrodes and the topography.
//
// The last electrode becomes the first: electrode k of a line of E
// positions becomes E + 1 - k, and a position x (unit spacings from the
// first electrode) of a general array becomes P - x, P the largest one.
#pragma once

#include <cstdint>
#include <vector>

#include "data/survey.h"

// The per-datum columns of a standard-array line held level by level:
// n datum points in nlevels levels of levcount points each.
struct LevelColumns {
  int n = 0;
  int nlevels = 0;
  const int* levcount = nullptr;
  int* firstelec = nullptr;     // 1-based first electrode of each datum
  int* spacunits = nullptr;
  float* nfac = nullptr;
  std::vector<float*> values;   // further columns of n entries that move with their datum
  std::vector<uint8_t*> flags;  // the same for byte columns
};

// Mirrors every datum of a line of nelec electrode positions (internal
// array code earray): its first electrode becomes nelec + 1 - w, w the last
// electrode it uses (first electrode + span); a pole-dipole datum changes
// the sign of its n factor, as the mirror image of a forward datum is a
// reverse one. Then the datum points of every level run in reverse order,
// each column moving with its datum; the levels keep their order.
void reverselevels(int earray, int nelec, LevelColumns& c);

// reverselevels on the standard-array data set s in memory (s.iss
// positions), carrying every value of a datum: apparent resistivities, IP
// values and their flags of every series, spectral components, the
// geometric-factor ratio and the pseudodepth.
void reversestandard(SurveyData& s);

// The remote electrodes of s (when it has them) mirrored about the middle
// of a line spanning span unit spacings: the x kept relative to the first
// electrode becomes span - x, and the x the file gave follows, with the line's
// first electrode now at s.xfirst where it was at xfirstold.
void mirrorremote(SurveyData& s, float span, float xfirstold);

// General array: every electrode x (and the mean x of each datum) becomes
// P - x, P the largest x of the electrodes the datum points have; the remote
// electrodes are mirrored likewise. Returns P.
float mirrorgeneral(SurveyData& s);

// The topography of a standard-array line of nline electrode positions
// (nline the whole line's when the data set is part of a longer one),
// turned end for end: the old last electrode gets a point of its own (the
// end point of the segment it lies in is moved onto it; beyond the last
// point one is added, or the last point moved when the list is full), it
// becomes the point of the first electrode (xtelec1), every x becomes
// (x of the first electrode's point + x of the last one's) - x, so the
// first electrode keeps its x, and the points run in reverse order, with their
// water resistivities and global coordinates. Positions along the line are
// measured as the topography set-up places the electrodes: along the
// polyline for floating electrodes on horizontal x, else along x; in the
// first case, with the first electrode on the first point, the last x is
// raised by 0.01. Nothing happens without at least 2 points.
void mirrortopography(SurveyData& s, int nline);
