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
