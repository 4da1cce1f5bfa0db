// The limits on a data set's fields shared by the survey data file reader and the results-file readers.
#include "data/fieldlimits.h"

#include <cmath>

#include "data/survey.h"
#include "data/textscan.h"

// A NaN fails the comparison with 0, so isfinite is left to catch infinity.
bool unitspacingok(float unitspac) { return unitspac > 0 && std::isfinite(unitspac); }

float workingunitspacing(float unitspac, float smallestspacing) {
  return unitspac > smallestspacing ? smallestspacing : unitspac;
}

bool spacingok(float a) { return a > 0 && std::isfinite(a); }

bool nfactorok(float n, int earray) {
  // Finiteness is tested first because a NaN would pass n != 0 and infinity would pass n > 0.
  return std::isfinite(n) && n != 0 && (n > 0 || arrayallowsreverse(earray) != 0);
}

bool electrodegapok(double distance, float unitspac) {
  // Both ends are accepted: a unit spacing of 2 allows gaps from 0.002 to 2000.
  return distance >= 0.001 * unitspac && distance <= 1000.0 * unitspac;
}

// Zero needs its own test because it lies below the low end of kDirectReadings and
// kBoreholeReadings. A NaN fails every comparison and is refused.
bool ReadingRange::holds(float v) const { return v == 0.0f || (std::fabs(v) >= low && std::fabs(v) <= high); }

bool fittedreadingok(float v) { return v >= kSmallestFitted && v <= kLargestFitted; }

bool topocountok(int count, int maxtopo) { return count >= 2 && count <= maxtopo; }

// Wraps the count in a WholeField so that both overloads share one wording.
std::string topocounttext(int count, int maxtopo) {
  WholeField f;
  f.value = count;
  return topocounttext(f, maxtopo);
}

std::string topocounttext(const WholeField& count, int maxtopo) {
  const std::string shown = count.shown();
  // Any count not above maxtopo gets the "less than 2" text below, so call this only for a count
  // topocountok has refused.
  if (count.value > maxtopo)
    return strf("Number of topographical data points is %s.\nThe maximum number allowed is %d which\nis the same as "
                "the maximum number of\nelectrodes for a data set.\nTo increase the maximum number of electrodes\n"
                "allowed, run the Vorandel program again. Within this\nprogram, select a larger number of electrodes.",
                shown.c_str(), maxtopo);
  return strf("Number of topographical data points is %s.\nYou cannot have less than 2 topography datum points!",
              shown.c_str());
}

std::string invalidnumbertext(const char* field, const std::string& written) {
  return strf("The %s %s is not a valid number.", field, written.c_str());
}
