// Checks the two results-file readers share.
#include "display/readerchecks.h"

#include <cmath>

#include "data/fieldlimits.h"
#include "data/textscan.h"

const char* badelectrodepair(const ElectrodeColumns& e, size_t d, int ne, float unitspac) {
  struct Pair {
    bool present;
    const std::vector<float>&ax, &az, &bx, &bz;
    const char* names;
  };
  // Two electrodes give only C1-P1, three add C1-P2, and four use the whole table. Distances
  // between C1 and C2 or between P1 and P2 are not tested.
  const Pair pairs[] = {
      {true, e.c1x, e.c1z, e.p1x, e.p1z, "C1 and P1"},
      {ne >= 3, e.c1x, e.c1z, e.p2x, e.p2z, "C1 and P2"},
      {ne == 4, e.c2x, e.c2z, e.p1x, e.p1z, "C2 and P1"},
      {ne == 4, e.c2x, e.c2z, e.p2x, e.p2z, "C2 and P2"},
  };
  for (const Pair& p : pairs) {
    // The columns of an absent electrode were not filled for this datum, so they must not be
    // measured.
    if (!p.present) continue;
    // Double precision keeps the squares of large float coordinates from overflowing.
    const double dx = double{p.ax[d]} - p.bx[d], dz = double{p.az[d]} - p.bz[d];
    const double dist = std::sqrt(dx * dx + dz * dz);
    if (!electrodegapok(dist, unitspac)) return p.names;
  }
  return nullptr;
}

// NaN fails the first comparison and infinity the second test.
bool modelvalueok(float v) { return v > 0 && std::isfinite(v); }

std::string badmodeltext(int layer, float v) {
  return strf("A model block in layer %d has resistivity value of %.2f.\n", layer, v) +
         "You cannot have zero or negative resistivity value.\n" +
         "The inversion output file might have been accidently altered.\n";
}

std::string problemtext(const std::string& what) {
  return "Problem in reading " + what + ".\nThis file could have been accidentally altered!\n";
}

std::string badelectrodetext(int i, const char* names) {
  return strf("Error in data point %d!\nCheck the location of the\n%s electrodes.", i + 1, names);
}

int samelocationdatum(const std::vector<int>& firstelec, const std::vector<int>& perlevel, int nlevels) {
  int first = 0;
  for (int l = 0; l < nlevels; ++l) {
    const int count = perlevel[static_cast<size_t>(l)];
    // Only neighbours within a level are compared, so equal positions must already lie side by
    // side. With counts 3 and 2 the pairs are 0-1, 1-2 and 3-4; data 2 and 3 belong to different
    // levels and may share an electrode. The later index of the pair is returned.
    for (int j = first + 1; j < first + count; ++j) {
      const size_t d = static_cast<size_t>(j);
      if (firstelec[d] == firstelec[d - 1]) return j;
    }
    first += count;
  }
  return -1;
}

std::string samelocationtext(const char* noun, bool withnfac, float metres, float nfactor) {
  const std::string what =
      withnfac ? strf("of %.2f and a dipole 'n' factor of %.4f that have\nthe same horizontal location!\n", metres,
                      nfactor)
               : strf("of %.1f that have the same horizontal location!\n", metres);
  return std::string("There are two ") + noun + " points with an electrode spacing\n" + what +
         "Please check this data set with a text editor!\n";
}
