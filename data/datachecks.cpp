// Checks across the datum points of a read: spacing and position on the electrode grid, remote electrodes (chkfarelec), repeated datum points and the first electrode against the topography.
#include <algorithm>
#include <cmath>

#include "data/numeric.h"
#include "data/readstate.h"
#include "data/tracelog.h"
#include "platform/dialogs.h"

// Stores in ratio, for each datum, the ideal geometric factor divided by the one with the remote
// electrodes included, and returns how many data have a remote electrode too close. The x values
// must already be relative to xfirst, while the remote positions come in file coordinates and are
// shifted here. For arrays other than pole-pole and pole-dipole it returns 0 and leaves ratio
// untouched.
int chkfarelec(int n, float xfirst, float unitspac, float xc2, float yc2, float xp2, float yp2, const float* a,
               const float* nf, const float* x, float* ratio, int arraycode) {
  tracelogf(traceflag, "xfc2all %.2f xfp2all %.2f   yfc2all %.2f yfp2all %.2f  emin %.2f sp %.2f\n", xc2, xp2, yc2, yp2,
            xfirst, unitspac);
  if (arraycode != kPolePole && arraycode != kPoleDipole) return 0;
  const double cx = double{xc2} - xfirst, cy = yc2;
  const double px = double{xp2} - xfirst, py = yp2;
  auto dist = [](double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); };
  int close = 0;
  for (int i = 0; i < n; ++i) {
    const double ai = a[i], xi = x[i], ni = nf[i];
    double K, S;
    bool isclose = false;
    if (arraycode == kPolePole) {
      // C1 stands at xi and P1 at xi + ai. r2 is C1 to the remote P2, r3 is P1 to the remote C2,
      // and r4 is the distance between the two remote electrodes.
      const double r2 = dist(xi, 0, px, py), r3 = dist(xi + ai, 0, cx, cy), r4 = dist(cx, cy, px, py);
      const double limit = 2.4 * ai;
      if (r2 < limit)
        tracelogf(traceflag, "%d xfp2 %.2f elec %.2f spac %.2f r1 %.2f r2 %.2f\n", i + 1, px, xi, ai, ai, r2);
      if (r3 < limit) tracelogf(traceflag, "%d r1 %.2f r3 %.2f\n", i + 1, ai, r3);
      if (r4 < limit) tracelogf(traceflag, "%d r1 %.2f r4 %.2f\n", i + 1, ai, r4);
      isclose = r2 < limit || r3 < limit || r4 < limit;
      K = 6.28318 * ai;
      S = 1.0 / ai - 1.0 / r2 - 1.0 / r3 + 1.0 / r4;
    } else if (ni > 0) {
      // With a positive n factor C1 stands at xi and the potential pair lies to its right. For a =
      // 1 and n = 2, P1 is at 2 and P2 at 3 from C1.
      const double rp1 = dist(xi + ni * ai, 0, cx, cy), rp2 = dist(xi + (ni + 1) * ai, 0, cx, cy);
      isclose = rp2 < 2.4 * ni * ai || rp1 < 2.4 * ni * ai;
      K = 6.28318 * ni * (ni + 1) * ai;
      S = 1.0 / (ni * ai) - 1.0 / ((ni + 1) * ai) - 1.0 / rp1 + 1.0 / rp2;
    } else {
      // Here the datum is mirrored: P2 stands at xi, P1 at xi + ai and C1 to their right. Only the
      // size of n enters the factor. For a = 1 and n = -2, C1 is at 3, P1 at 1 and P2 at 0.
      const double m = std::fabs(ni);
      const double ra = dist(xi + ai, 0, cx, cy), rx = dist(xi, 0, cx, cy);
      isclose = rx < 2.4 * m * ai || ra < 2.4 * m * ai;
      K = 6.28318 * m * (m + 1) * ai;
      S = 1.0 / (m * ai) - 1.0 / ((m + 1) * ai) - 1.0 / ra + 1.0 / rx;
    }
    // Without the remote terms this is 1: for pole-dipole with a = 1 and n = 2, K is 6.28318 x 6
    // and S is 1/2 - 1/3 = 1/6. A negative S gives a negative ratio, which remotefactors refuses.
    ratio[i] = static_cast<float>(K / (6.28318 / S));
    if (isclose) ++close;
  }
  return close;
}

// Turns spacings and positions into whole grid numbers, spacunits and the 1-based firstelec. It
// shifts r.x in place, so a second run on the same data would subtract xfirst twice. A bad spacing
// ends the read with false, whereas a position off the grid only warns and is rounded.
bool spacingchecks(ReadState& r) {
  SurveyData& s = r.s;
  const float us = s.unitspac;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const float a = r.a[d];
    const int k = iround(a / us);
    // The tolerance is 1 % of the unit spacing. With a unit of 5, a spacing of 10.04 passes as 2
    // units, while 12 also rounds to 2 but is refused for being 2 away from 10.
    if (std::fabs(static_cast<float>(k) * us - a) > 0.01f * us) {
      r.ui.beep();
      if (!r.batch) {
        r.ui.beep();
        readerbox(r,
                  strf("The unit electrode spacing is %.2f.\nHowever the electrode spacing for data point\n%d with "
                       "apparent resistivity of %.3f is %.2f.\nThe electrode spacing must be an integer\nmultiple of "
                       "the unit electrode spacing!.\n",
                       us, i + 1, s.ares[d], a),
                  "Electrode spacing error", plat::kMbOk | plat::kMbIconWarning);
      }
      return false;
    }
    if (k > s.cap.maxlev) {
      r.ui.beep();
      if (!r.batch) {
        setcolour(r, kReaderRed);
        drawline(r, strf("The unit electrode spacing is %.2f.", us));
        drawline(r, strf("However the electrode spacing for datum point %d", i + 1));
        drawline(r, strf("is %5.1f. The maximum electrode spacing cannot", a));
        drawline(r, strf("be greater than %d times the unit electrode.", s.cap.maxlev));
        drawline(r, "spacing. Please check your input data file.");
      }
      return false;
    }
    s.spacunits[d] = k;
    // From here on r.x is measured from the first electrode, the form chkfarelec and remoteplaces
    // expect.
    r.x[d] -= s.xfirst;
    const float x = r.x[d];
    // Positions beyond any electrode capacity are held at a bound that the
    // trimming removes, so that the grid number cannot overflow.
    const int j = std::min(iround(x / us), 1 << 30);
    // This tolerance is an absolute 0.02, not a fraction of the unit spacing. The locmessage flag
    // limits the warning to the first such datum; later ones are rounded silently. With a unit of
    // 5, x = 7.6 rounds to grid step 2 and becomes electrode 3.
    if (std::fabs(static_cast<float>(j) * us - x) > 0.02f && !r.locmessage) {
      r.locmessage = 1;
      r.ui.beep();
      if (!r.batch)
        readerbox(r,
                  strf("The unit electrode spacing is %.2f.\nThe distance of the first electrode for data point\n%d "
                       "with apparent resistivity of %.3f\nfrom the first electrode is %.1f.\nThis distance must be an "
                       "integer multiple\nof the unit electrode spacing!\nPlease check your input data file.\nThe "
                       "program will now round up the electrode\ndistances without checking for consistency\nin the "
                       "values.",
                       us, i + 1, s.ares[d], x),
                  "Electrode location error", plat::kMbOk | plat::kMbIconWarning);
    }
    s.firstelec[d] = j + 1;
  }
  return true;
}

// Scales the remote positions to unit spacings, then checks and applies their effect on the data.
// For standard arrays the order matters: remoteplaces refuses coinciding electrodes before
// chkfarelec divides by their distances, and remotefactors vets the ratios before they multiply
// any reading.
bool remotecheck(ReadState& r) {
  SurveyData& s = r.s;
  if (!(s.farflag > 0 && (s.earray2 == kPolePole || s.earray2 == kPoleDipole))) return true;
  const float us = s.unitspac, xf = s.xfirst;
  // y is a distance off the line: it is scaled but not shifted.
  s.xfarc2 = (s.xfarc2 - xf) / us;
  s.yfarc2 = s.yfarc2 / us;
  s.xfarp2 = (s.xfarp2 - xf) / us;
  s.yfarp2 = s.yfarp2 / us;
  // A remote electrode farther off in unit spacings than a float holds has no place in the modelling.
  for (const float v : {s.xfarc2, s.yfarc2, s.xfarp2, s.yfarp2})
    if (!std::isfinite(v)) {
      const std::string text = "There is a problem in reading the remote electrode locations!";
      readererror(r, text, "Data Error", {text}, false);
      return false;
    }
  const bool general = s.earray == kGeneralArray;
  const int n = s.mdata;
  int close = 0;
  if (!general) {
    if (!remoteplaces(r)) return false;
    // gfactor serves as the store for the ratios. The unscaled farcopy positions are passed
    // because r.a and r.x are still in file units.
    close = chkfarelec(n, xf, us, s.farcopy[0], s.farcopy[1], s.farcopy[2], s.farcopy[3], r.a.data(), s.nfac.data(),
                       r.x.data(), s.gfactor.data(), s.earray);
    if (!remotefactors(r)) return false;
  }
  if (s.farexact == 1)
    for (int i = 0; i < n; ++i) {
      const size_t d = static_cast<size_t>(i);
      // For the general array gfactor holds two blocks of n: the plain factors, then those with
      // the remote electrodes. For the other arrays it already holds the ratio.
      const float ratio = general ? s.gfactor[d] / s.gfactor[static_cast<size_t>(n) + d] : s.gfactor[d];
      // Readings are stored one time series after another, so with n = 100, datum 5 of series 2 is
      // at index 205. The same ratio applies to every series.
      for (int k = 0; k < s.ntime; ++k) s.ares[static_cast<size_t>(k) * n + d] *= ratio;
    }
  if (close > 0) {
    if (r.batch) {
      setcolour(r, kReaderRed);
      drawline(r, strf("There are %d data points where at least one", close));
      drawline(r, "far electrode is too close to the survey line.");
      drawline(r, "This could cause prblems in the inversion!");
      setcolour(r, 0);  // the read goes on: its later lines are black again
      r.ui.pause(3000);
    } else {
      readerbox(r, strf("There are %d data points where at least\none of the far electrodes is less than 2.5 "
                        "times\nthe spacing between the C1 and P1 electrodes.\nThis could cause problems in the "
                        "inversion!",
                        close),
                "Far electrode location warning.", plat::kMbOk | plat::kMbIconWarning);
    }
  }
  return true;
}

namespace {

// Two datum points are one measurement when their whole geometry is equal:
// first electrode, spacing and, for the arrays that have one, n factor.
// Sharing a level is not enough, as different geometries can share a
// pseudodepth.
bool samegeometry(const SurveyData& s, size_t i, size_t j, bool withn) {
  return s.firstelec[i] == s.firstelec[j] && s.spacunits[i] == s.spacunits[j] && (!withn || s.nfac[i] == s.nfac[j]);
}

}  // namespace

// Flags each datum that repeats the one just before it in its level, then merges the repeats if
// repstate is -1. Only neighbours are compared, so equal data separated by another datum are not
// found.
void repeatedpoints(ReadState& r) {
  SurveyData& s = r.s;
  const int n = s.mdata;
  const bool withoutn = !arrayhasnfac(s.earray);
  for (int i = 0; i < n; ++i) r.keep[static_cast<size_t>(i)] = 1;
  bool any = false;
  // The start offset must grow before l advances, as it needs the count of the level just
  // finished. Levels of 4 and 3 data start at 0 and 4.
  for (int l = 0, start = 0; l < s.nlevels; start += s.levcount[static_cast<size_t>(l)], ++l) {
    const int t = s.levcount[static_cast<size_t>(l)];
    for (int q = 1; q < t; ++q) {
      const size_t i = static_cast<size_t>(start + q);
      if (!samegeometry(s, i, i - 1, !withoutn)) continue;
      any = true;
      r.ui.beep();
      if (!r.batch) {
        setcolour(r, kReaderRed);
        if (s.repstate == 0) {
          RepeatDialogState st;
          st.repchoice = &s.repchoice;
          const float spacing = static_cast<float>(s.spacunits[i]) * s.unitspac;
          // The index i counts from 0, so i and i + 1 are the 1-based numbers of the pair: for i =
          // 7 the text names points 7 and 8.
          std::snprintf(st.lines[0], sizeof st.lines[0], "Datum points %d and %d with an electrode",
                        static_cast<int>(i), static_cast<int>(i) + 1);
          if (withoutn) {
            std::snprintf(st.lines[1], sizeof st.lines[1], "spacing of %.2f have the same horizontal", spacing);
            std::snprintf(st.lines[2], sizeof st.lines[2], "location!");
          } else {
            std::snprintf(st.lines[1], sizeof st.lines[1], "spacing of %.2f and 'n' factor of %.4f", spacing,
                          s.nfac[i]);
            std::snprintf(st.lines[2], sizeof st.lines[2], "have the same horizontal location!");
          }
          r.ui.dialog(kRepeatDataDiaBox, &RepeatDataDiaProc, reinterpret_cast<plat::LParam>(&st));
          takerepeatchoice(r);
        }
      } else {
        // A batch run has nobody to ask, so repeats are merged.
        s.repstate = -1;
      }
      r.keep[i] = 0;
    }
  }
  // The red of the repeats goes no further than their dialog: the lines
  // the read draws after it are black.
  if (any) setcolour(r, 0);
  if (!any || s.repstate != -1) return;

  // Merge every removed datum into the last kept one before it.
  const size_t m = static_cast<size_t>(n);
  // Starting at 0 is valid because the first datum of a level is never flagged. In a run of three
  // equal data at 4, 5 and 6, both 5 and 6 merge into 4.
  size_t last = 0;
  for (size_t i = 0; i < m; ++i) {
    if (r.keep[i]) {
      last = i;
      continue;
    }
    mergerepeat(s, last, i, false);
  }
  recountlevels(r);
  compactdata(r);
  // Left at -1, a later call would merge without showing the dialog.
  s.repstate = 0;
}

void firstelectrode(ReadState& r) {
  SurveyData& s = r.s;
  drawline(r, strf("First electrode is located at %7.1f.", s.xfirst));
  // The iss electrodes span iss - 1 spacings: 25 electrodes at 5 from 0 end at 120.
  drawline(r, strf("Last electrode is located at %7.1f.", s.xfirst + static_cast<float>(s.iss - 1) * s.unitspac));
  if (s.tflag <= 0 || s.ntopo < 1) return;
  // xtelec1 is a 1-based topography point, held within 1..ntopo; the return above ensures that
  // range is not empty.
  const float xt = s.xtopo[static_cast<size_t>(std::clamp(s.xtelec1, 1, s.ntopo)) - 1];
  if (xt == s.xfirst) return;
  const int answer =
      readerbox(r,
                strf("There first electrode in your apparent\nresistivity data set is %.2f while in the\ntopography "
                     "data set it is given as %.2f.\nDo you want to adjust the x-locations of the\nelectrodes so that "
                     "they are consistent with\nthe x-locations of the topography data?\n\nClick YES to adjust the "
                     "x-locations, otherwise\nclick NO to leave the data set as it is.\n",
                     s.xfirst, xt),
                "Shift x-locations?", plat::kMbYesNo | plat::kMbIconQuestion);
  // Only the origin changes. Positions kept relative to it move along with it, so the spacings
  // stay as they are.
  if (answer == plat::kIdYes) s.xfirst = xt;
}
