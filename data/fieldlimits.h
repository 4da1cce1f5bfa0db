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
// The largest magnitude of a reading (an apparent resistivity, or a
// resistance that is modelled as it stands) that the inversion can model.
// The modelling keeps the conductivity 1/rho of every cell in float, and its
// matrices the products of it with the mesh's lengths and with the squares
// of the smallest wavenumbers (a few times 1e-8 of it); float's normal
// numbers end at 1.2e-38. Above about 1e30 ohm.m those products lose their
// digits, and a model above about 1.1e38 ohm.m is not modelled at all (its
// potentials overflow). A reading is fitted by models near its value, which
// one iteration may change by a factor of up to 75 (the largest change of a
// block) and the IP effect by 10 more (a chargeability of 0.9): readings up
// to 1e30 keep every such model where the modelling keeps its precision.
constexpr float kLargestReading = 1e30f;
// A reading within kLargestReading (0 and readings of either sign included).
bool readingok(float v);
// The range of the readings of a surface set fitted as logarithms of
// apparent resistivity (every reading above 0). The inversion checks every
// calculated value of such a set against 1e-6 and 1e8 and ends the run
// beyond them; a model near the readings gives calculated values within a
// few percent of them (sets whose readings are all alike invert at 9.8e7
// and 1.02e-6 and end at 1e8 and 1e-6, in iteration 1 or 2, with either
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
