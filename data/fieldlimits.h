// The limits on the fields of a data set's lines that every reader of them
// applies alike: the survey data file reader and the results-file readers
// of the display windows, which read the same data part.
#pragma once

#include <string>

#include "data/textscan.h"

// A unit electrode spacing that can be used: positive and finite.
bool unitspacingok(float unitspac);
// The unit spacing a data set is worked with: the one given, or the
// smallest electrode spacing of its data when that is smaller.
float workingunitspacing(float unitspac, float smallestspacing);
// The electrode spacing a of a standard-array datum: positive and finite.
bool spacingok(float a);
// The n factor of a standard-array datum of array earray (internal code):
// finite and not 0, negative only for pole-dipole.
bool nfactorok(float n, int earray);
// The distance between a current and a potential electrode of a
// general-array datum lies within 0.001 to 1000 unit spacings.
bool electrodegapok(double distance, float unitspac);
// The ranges of the magnitude of a reading (an apparent resistivity, or a
// resistance judged as the apparent resistivity it becomes) that the
// inversion models; 0 is a reading too (fitted directly, or missing). A
// reading range holds readings of either sign within low .. high, and 0.
struct ReadingRange {
  float low, high;
  bool holds(float v) const;
};
// A surface set fitted directly (a reading of 0 or below among them): with
// every reading alike the least-squares solution fails from 2.5e19 on (1e19
// inverts), and below 1e-34 the misfit of a smooth set grows as the
// modelling loses the digits of the conductivities, 1/v (5.9 % at 1e-25 and
// 1e-30, 11.6 % at 1e-34, 44.5 % at 1e-36). The limits keep a factor of 10
// and 10^4 from those edges. The range is applied to every reading as it is
// read, before the set's fitting is known.
constexpr ReadingRange kDirectReadings{1e-30f, 1e18f};
// A cross-borehole set: the modelling's test of runaway potentials (above
// 1e11 at any node for a unit source) ends the run from readings of 5e10 on
// (3e10 inverts), and with readings of 1e-23 and below the least-squares
// solution fails; a factor of 30 below the first edge leaves room for the
// models the inversion passes through, and 1e-20 keeps a factor of 1000
// above the other.
constexpr ReadingRange kBoreholeReadings{1e-20f, 1e9f};
// Data measured around a cylinder, fitted by their own driver: the
// magnitudes that keep the conductivities 1/v within float's normal numbers.
constexpr ReadingRange kCylinderReadings{0.0f, 1e30f};
// The range of the readings of a surface set fitted as logarithms of apparent
// resistivity (every reading above 0), within kDirectReadings. The inversion
// checks every calculated value of such a set against 1e-6 and 1e8 and ends
// the run beyond them; a model near the readings gives calculated values
// within a few percent of them (sets whose readings are all alike invert at
// 9.8e7 and 1.02e-6 and end at 1e8 and 1e-6, in iteration 1 or 2, with either
// modelling), so a factor of 2 inside the check leaves room for the
// modelling's error and for the models an inversion passes through.
constexpr float kSmallestFitted = 2e-6f;
constexpr float kLargestFitted = 5e7f;
// A reading above 0 within kSmallestFitted .. kLargestFitted.
bool fittedreadingok(float v);
// The count of points of a topography section: 2 to maxtopo.
bool topocountok(int count, int maxtopo);
// The message of a count topocountok refuses (caption "Topo Error"); a
// count that is not whole is quoted as written.
std::string topocounttext(int count, int maxtopo);
std::string topocounttext(const WholeField& count, int maxtopo);
// The refusal of a field whose number cannot be used, quoted as written: a
// whole-number field that is not whole (readwhole), or a real field that no
// float holds.
std::string invalidnumbertext(const char* field, const std::string& written);
