// The negative apparent resistivity listing.
#include "borehole/printnegres.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/platform.h"

// Lists every datum with the ratio of its observed to its calculated value, marks the implausible
// ones, and then tells the user in a warning box where the listing is. The file is closed before
// the box opens, so it can be read while the box is still up.
int printnegres(const char* path, int mdata, const float* observed, const float* calculated,
                const float* geofac, plat::Window owner) {
  if (std::FILE* f = std::fopen(path, "w")) {
    std::fputs("Possible troublesome data points are marked with ****\n", f);
    std::fputs("No. Obs. App. Resis.  Cal. App. Resis.   Ratio  Geometric Factor\n", f);
    for (int i = 0; i < mdata; ++i) {
      const float ratio = calculated[i] == 0.0f ? -9999.0f : observed[i] / calculated[i];
      // A ratio that is not a number fails both range tests: it is marked too.
      const bool plausible = ratio >= 0.1f && ratio <= 10.0f;
      // The last argument carries the line end, with or without the mark.
      std::fprintf(f, "%4d     %10.4f     %10.4f     %10.4f      %12.4f%s", i + 1, static_cast<double>(observed[i]),
                   static_cast<double>(calculated[i]), static_cast<double>(ratio), static_cast<double>(geofac[i]),
                   plausible ? "\n" : "****\n");
    }
    std::fclose(f);
  }
  const std::string text = std::string("Negative apparent resistivity values\nencountered! You need to increase\n"
                                       "the cutoff value to filter out the\nmarginal resistivity measurements.\n\n"
                                       "A listing of the measured and\ncalculated apparent resistivity\n"
                                       "values and possible troublesome\ndata points have been saved in\nthe file ") +
                           path + ".\nYou can pick out these data\npoints by examining this file.";
  return plat::messagebox(owner, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
}
