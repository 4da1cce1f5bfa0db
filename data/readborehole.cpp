// The cross-borehole layout of a survey data file: surface and borehole electrodes, datum lines, removal of suspicious data, scaling and boreholes on surface electrodes.
//
// Sections: 1 boxes, 2 surface electrodes, 3 borehole layouts, 4 datum
// lines, 5 removal and scaling, 6 boreholes on surface electrodes, 7 the stage.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "data/fieldlimits.h"
#include "data/ipconvert.h"
#include "data/readstate.h"
#include "data/tracelog.h"
#include "platform/dialogs.h"

namespace {

// ---- 1. boxes ----------------------------------------------------------------------
// Every check of the layout ends the read with a box, in batch mode too.
bool layoutbox(ReadState& r, const std::string& text, const char* caption = "Data Error") {
  readerbox(r, text, caption, plat::kMbOk | plat::kMbIconWarning);
  return false;
}

// An electrode farther from 0 than kFarthestPlace unit spacings: the mesh
// of the layout then holds cells whose couplings the modelling cannot
// factorise (in single precision a surface electrode at 10^20 unit spacings
// failed, one at 10^18 did not; in double one 9.9e14 past its neighbour
// models).
constexpr float kFarthestPlace = 1e15f;

bool toofar(ReadState& r, const std::string& what, float x, float z) {
  const float far = kFarthestPlace * r.s.unitspac;
  if (std::fabs(x) <= far && std::fabs(z) <= far) return false;
  layoutbox(r, strf("%s lies at (%g, %g),\nfarther from 0 than the modelling can take:\nevery electrode must lie "
                    "within %g\n(%g unit spacings).",
                    what.c_str(), static_cast<double>(x), static_cast<double>(z), static_cast<double>(far),
                    static_cast<double>(kFarthestPlace)));
  return true;
}

// Neighbouring electrodes farther apart than kWidestSurfaceGap (along the
// surface) or kWidestBoreholeGap (down a borehole) unit spacings: the mesh
// gives every interval between neighbours the same number of columns or
// rows, so a wide interval puts cells far larger than those between the
// boreholes beside them. Measured through the whole inversion (an electrode
// that no datum names, a uniform ground and one the inversion builds
// contrasts in): a surface electrode up to 9.9e14 unit spacings past its
// neighbour models (kFarthestPlace bounds it); a borehole electrode 3e6
// below its neighbour models and one 5e6 below fails ("Error in calculating
// potential values!"). The limits keep a factor of about 1000 and 30 from
// the largest gaps that modelled.
constexpr float kWidestSurfaceGap = 1e12f;
constexpr float kWidestBoreholeGap = 1e5f;

bool toowide(ReadState& r, const std::string& what, float x, float z, const std::string& neighbour, float nx, float nz,
             const char* kind, float widest) {
  const float gap = widest * r.s.unitspac;
  if (std::hypot(double{x} - nx, double{z} - nz) <= gap) return false;
  layoutbox(r, strf("%s lies at (%g, %g),\nfarther from %s than the modelling can take:\nneighbouring %s electrodes "
                    "must lie within %g\n(%g unit spacings) of each other.",
                    what.c_str(), static_cast<double>(x), static_cast<double>(z), neighbour.c_str(), kind,
                    static_cast<double>(gap), static_cast<double>(widest)));
  return true;
}

// ---- 2. surface electrodes ------------------------------------------------------------
bool readsurface(ReadState& r) {
  SurveyData& s = r.s;
  nextline(r);  // "Surface Electrodes"
  // A count that is not whole reads beyond the limits by its sign.
  const WholeField count = nextwhole(r);
  s.nsurfelec = count.value;
  const std::string shown = count.shown();
  drawline(r, strf("Number of surface electrodes is %s.", shown.c_str()));
  if (s.nsurfelec > s.cap.maxbelec)
    return layoutbox(r, strf("Your data set has %s surface electrodes.\nThe maximum number of surface\nelectrodes for "
                             "borehole measurements\nis %d.",
                             shown.c_str(), s.cap.maxbelec));
  if (s.nsurfelec <= 6)
    return layoutbox(r, strf("Your data set has %s surface electrodes.\nThe minimum number of surface\nelectrodes for "
                             "borehole measurements 7.\nIf your data does not have any real surface\nelectrodes, just "
                             "enter the coordinates for dummy electrodes.",
                             shown.c_str()));
  const int mark = r.badnumbers;
  for (int j = 0; j < s.nsurfelec; ++j) {
    s.xsurf[static_cast<size_t>(j)] = nextfloat(r);
    s.zsurf[static_cast<size_t>(j)] = nextfloat(r);
    if (unreadable(r, mark, strf("surface electrode %d", j + 1))) return false;
    if (toofar(r, strf("Surface electrode %d", j + 1), s.xsurf[static_cast<size_t>(j)], s.zsurf[static_cast<size_t>(j)]))
      return false;
    if (j == 0) continue;
    const float x = s.xsurf[static_cast<size_t>(j)], prev = s.xsurf[static_cast<size_t>(j) - 1];
    if (x < prev)
      return layoutbox(r, strf("The x-location of surface electrode\nnumber %d is less than that of the\nprevious "
                               "electrode. The surface electrodes\nin the data file must be arranged\nin ascending "
                               "order for the x-locations.",
                               j));
    if (x == prev)
      return layoutbox(r, strf("The x-location of surface electrode\nnumber %d is the same as that of the\nprevious "
                               "electrode! The surface electrodes\ncannot have the same x-locations.",
                               j));
    if (toowide(r, strf("Surface electrode %d", j + 1), x, s.zsurf[static_cast<size_t>(j)],
                strf("surface electrode %d", j), prev, s.zsurf[static_cast<size_t>(j) - 1], "surface", kWidestSurfaceGap))
      return false;
  }
  if (s.xdisttype != 0) s.ntopo = s.nsurfelec;
  s.nbelectot = 0;
  return true;
}

// ---- 3. borehole layouts ----------------------------------------------------------------
// A count of electrodes that cannot be stored or has nothing to store.
// A count that is not whole reads beyond the limits by its sign.
bool badcount(ReadState& r, const WholeField& count, int borehole, const char* caption) {
  const std::string shown = count.shown();
  if (count.value > r.s.cap.maxbelec)
    return !layoutbox(r, strf("Number of electrodes in first borehole is %s.\nMaxmum number of boreholes electrodes is %d.",
                              shown.c_str(), r.s.cap.maxbelec),
                      caption);
  if (count.value < 1)
    return !layoutbox(r, strf("Number of electrodes in borehole %d is %s.\nThere must be at least one electrode in "
                              "each borehole.",
                              borehole, shown.c_str()),
                      caption);
  return false;
}

// The general layout: nbore boreholes, each with the same number of electrodes.
bool readmanyboreholes(ReadState& r) {
  SurveyData& s = r.s;
  size_t at = 0;
  for (int b = 1; b <= s.nbore; ++b) {
    nextline(r);  // "Borehole %d electrodes"
    const WholeField field = nextwhole(r);
    const int count = field.value;
    drawline(r, strf("Number of electrodes in borehole %d is %s.", b, field.shown().c_str()));
    if (badcount(r, field, b, "Data Error")) return false;
    if (b > 1 && count != s.nbelec[0])
      return layoutbox(r, strf("The number of electrodes in\nall boreholes must be the same!\nPlease adjust the number "
                               "of electrodes in\nborehole %d so that it\nis the same as the first borehole.",
                               b));
    s.nbelec[static_cast<size_t>(b) - 1] = count;
    s.nbelectot += count;
    const size_t first = at;
    const int mark = r.badnumbers;
    for (int e = 0; e < count; ++e, ++at) {
      s.xbore[at] = nextfloat(r);
      s.zbore[at] = nextfloat(r);
      if (unreadable(r, mark, strf("borehole %d electrode %d", b, e + 1))) return false;
      if (toofar(r, strf("Borehole %d electrode %d", b, e + 1), s.xbore[at], s.zbore[at])) return false;
      if (e == 0) continue;
      const float x = s.xbore[at], z = s.zbore[at], px = s.xbore[at - 1], pz = s.zbore[at - 1];
      if (x != px)
        return layoutbox(r, strf("The x-locations of electrodes %d and\n%d in borehole %d are not the same!\nSorry, "
                                 "this program presently only\nsupports vertical boreholes.",
                                 e, e + 1, b));
      if (z < pz)
        return layoutbox(r, strf("The z-location of borehole %d electrode\nnumber %d is less than that of the\n"
                                 "previous electrode. The borehole electrodes\nin the data file must be arranged\nin "
                                 "ascending order for the z-locations.",
                                 b, e + 1));
      if (z == pz)
        return layoutbox(r, strf("The z-location of borehole %d electrode\nnumber %d is the same as that of the\n"
                                 "previous electrode! The borehole electrodes\ncannot have the same z-locations.",
                                 b, e + 1));
      if (z < 0)
        return layoutbox(r, strf("Depth of borehole %d electrode %d is %.2f.\nThe depth to a borehole electrode "
                                 "cannot\nbe zero or negative!",
                                 b, e + 1, z));
      if (toowide(r, strf("Borehole %d electrode %d", b, e + 1), x, z, strf("electrode %d", e), px, pz, "borehole",
                  kWidestBoreholeGap))
        return false;
    }
    if (b > 1 && !(s.xbore[first] > s.xbore[first - static_cast<size_t>(count)]))
      return layoutbox(r, strf("The x-locations of borehole %d must be greater\nthan the x-location for borehole %d.",
                               b, b - 1));
  }
  return true;
}

// The electrodes of borehole 1 or 2 of the two-borehole layout.
bool readoneborehole(ReadState& r, int which, float* x, float* z, int count) {
  const char* ordinal = which == 1 ? "first" : "second";
  const char* cap[5] = {"Data Error 1", "Data Error 2", "Data Error 3", "Data Error 4", "Data Error 5"};
  if (which == 2) {
    cap[0] = "Data Error 6";
    cap[1] = "Data Error 7";
    cap[2] = "Data Error 8";
    cap[3] = "Data Error 8";
    cap[4] = "Data Error 6";
  }
  const int mark = r.badnumbers;
  for (int e = 0; e < count; ++e) {
    x[e] = nextfloat(r);
    z[e] = nextfloat(r);
    if (unreadable(r, mark, strf("borehole %d electrode %d", which, e + 1))) return false;
    if (toofar(r, strf("Borehole %d electrode %d", which, e + 1), x[e], z[e])) return false;
    if (e == 0) {
      if (!(z[0] > 0))
        return layoutbox(r, "The depth to the first borehole electrode\ncannot be zero or negative!", cap[4]);
      continue;
    }
    if (x[e] != x[e - 1])
      return layoutbox(r, strf("The x-locations of electrodes %d and\n%d in borehole %d are not the same!\nSorry, this "
                               "program presently only\nsupports vertical boreholes.",
                               e, e + 1, which),
                       cap[0]);
    if (z[e] < z[e - 1])
      return layoutbox(r, strf("The z-location of borehole %d electrode\nnumber %d is less than that of the\nprevious "
                               "electrode. The borehole electrodes\nin the data file must be arranged\nin ascending "
                               "order for the z-locations.",
                               which, e),
                       cap[1]);
    if (z[e] == z[e - 1])
      return layoutbox(r, strf("The z-location of borehole %d electrode\nnumber %d is the same as that of the\nprevious "
                               "electrode! The borehole electrodes\ncannot have the same z-locations.",
                               which, e),
                       cap[2]);
    if (z[e] < 0)
      return layoutbox(r, strf("Depth of %s borehole electrode %d is %.2f.\nThe depth to a borehole electrode "
                               "cannot\nbe zero or negative!",
                               ordinal, e + 1, z[e]),
                       cap[3]);
    if (toowide(r, strf("Borehole %d electrode %d", which, e + 1), x[e], z[e], strf("electrode %d", e), x[e - 1],
                z[e - 1], "borehole", kWidestBoreholeGap))
      return false;
  }
  return true;
}

bool readtwoboreholes(ReadState& r) {
  SurveyData& s = r.s;
  if (s.cap.maxbore < 2)
    return layoutbox(r, strf("Number of boreholes is %d.Maximum number of boreholes is %d.", 2, s.cap.maxbore));
  s.nbore = 2;
  const WholeField first = nextwhole(r);
  s.nbelec1 = first.value;
  drawline(r, strf("Number of electrodes in first borehole is %s.", first.shown().c_str()));
  if (badcount(r, first, 1, "Borehole 1 Data Error")) return false;
  if (!readoneborehole(r, 1, s.xbore.data(), s.zbore.data(), s.nbelec1)) return false;
  nextline(r);  // "Borehole 2 electrodes"
  const WholeField second = nextwhole(r);
  s.nbelec2 = second.value;
  drawline(r, strf("Number of electrodes in second borehole is %s.", second.shown().c_str()));
  if (badcount(r, second, 2, "Data Error")) return false;
  if (s.nbelec2 > s.nbelec1)
    return layoutbox(r, strf("The number of electrodes in\nboth boreholes must be the same!\nPlease add %d dummy "
                             "electrodes\ninto borehole 1.",
                             s.nbelec2 - s.nbelec1));
  if (s.nbelec1 > s.nbelec2)
    return layoutbox(r, strf("The number of electrodes in\nboth boreholes must be the same!\nPlease add %d dummy "
                             "electrodes\ninto borehole 2.",
                             s.nbelec1 - s.nbelec2));
  if (!readoneborehole(r, 2, s.xbore2.data(), s.zbore2.data(), s.nbelec2)) return false;
  if (s.xbore[0] == s.xbore2[0]) return layoutbox(r, "The x-locations of both boreholes cannot be the same!", "Data Error 9");
  const int n = s.nbelec1;
  if (s.xbore[0] > s.xbore2[0])
    for (int e = 0; e < n; ++e) {
      std::swap(s.xbore[static_cast<size_t>(e)], s.xbore2[static_cast<size_t>(e)]);
      std::swap(s.zbore[static_cast<size_t>(e)], s.zbore2[static_cast<size_t>(e)]);
    }
  s.nbelec[0] = s.nbelec1;
  s.nbelec[1] = s.nbelec2;
  for (int e = 0; e < n; ++e) {
    s.xbore[static_cast<size_t>(n + e)] = s.xbore2[static_cast<size_t>(e)];
    s.zbore[static_cast<size_t>(n + e)] = s.zbore2[static_cast<size_t>(e)];
  }
  s.nbelectot = s.nbelec1 + s.nbelec2;
  return true;
}

// ---- 4. datum lines -----------------------------------------------------------------------
// The term 1/r + 1/r' of a current and a potential electrode, r' the
// distance to the potential electrode's image in the surface.
double imageterm(float xc, float zc, float xp, float zp, double& rdirect) {
  const double dx = double{xc} - xp;
  rdirect = std::sqrt(dx * dx + (double{zc} - zp) * (double{zc} - zp));
  const double rimage = std::sqrt(dx * dx + (double{zc} + zp) * (double{zc} + zp));
  return 1.0 / rdirect + 1.0 / rimage;
}

bool readboredatum(ReadState& r, int i, float& xmin, float& gmax) {
  SurveyData& s = r.s;
  const size_t d = static_cast<size_t>(i);
  const float us = s.unitspac;
  const WholeField count = nextwhole(r);
  const int ne = count.value;
  if (ne < 2 || ne > 4) {
    const std::string shown = count.shown();
    readererror(r, strf("Error in data point %d!\nNumber of electrodes is %s.\nThere can only be 2 to 4 electrodes.",
                        i + 1, shown.c_str()),
                "Data Error 10", {strf("Error in data point %d! Number of electrodes is %s.", i + 1, shown.c_str())},
                false);
    return false;
  }
  s.nelec[d] = ne;
  const int mark = r.badnumbers;
  readelectrodes(r, d, ne);
  float value = nextfloat(r);
  countresistivity(r, value);
  float ipv = r.ipflag == 1 ? nextfloat(r) : 0.0f;
  if (unreadable(r, mark, strf("datum point %d", i + 1))) return false;
  xmin = std::min({xmin, s.xc1[d], s.xp1[d]});
  if (ne >= 3) xmin = std::min(xmin, s.xp2[d]);
  if (ne == 4) xmin = std::min(xmin, s.xc2[d]);

  // Geometric-factor term with the images of the potential electrodes.
  struct Pair {
    float xc, zc, xp, zp;
    const char* text;
    const char* caption;
  };
  const std::string first =
      strf("Error in data point %d!\nCheck the location of the\nC1 and P1 electrodes.\nC1 is located at %.2f,%.2f.\nP1 "
           "is located at %.2f,%.2f.",
           i + 1, s.xc1[d], s.zc1[d], s.xp1[d], s.zp1[d]);
  const Pair pairs[4] = {{s.xc1[d], s.zc1[d], s.xp1[d], s.zp1[d], "C1 and P1", "Data Error 11"},
                         {s.xc1[d], s.zc1[d], s.xp2[d], s.zp2[d], "C1 and P2", "Data Error 12"},
                         {s.xc2[d], s.zc2[d], s.xp1[d], s.zp1[d], "C2 and P1", "Data Error 13"},
                         {s.xc2[d], s.zc2[d], s.xp2[d], s.zp2[d], "C2 and P2", "Data Error 14"}};
  const int npairs = ne == 2 ? 1 : (ne == 3 ? 2 : 4);
  double t[4] = {0, 0, 0, 0};
  for (int p = 0; p < npairs; ++p) {
    double rd = 0;
    t[p] = imageterm(pairs[p].xc, pairs[p].zc, pairs[p].xp, pairs[p].zp, rd);
    if (!electrodegapok(rd, us))
      return layoutbox(r, p == 0 ? first
                                 : strf("Error in data point %d!\nCheck the location of the\n%s electrodes.", i + 1,
                                        pairs[p].text),
                       pairs[p].caption);
  }
  double gt = t[0];
  if (ne >= 3) gt -= t[1];
  if (ne == 4) gt += -t[2] + t[3];
  float G = static_cast<float>(gt);
  if (G < 0) {
    std::swap(s.xp1[d], s.xp2[d]);
    std::swap(s.zp1[d], s.zp2[d]);
    value = -value;
    G = -G;
  }
  // A resistance that is kept becomes the apparent resistivity value x 4 pi
  // / G when the read ends (removesuspicious); one the float cannot carry
  // there is refused now, as a number that cannot be read, and so is one
  // beyond what the modelling can take.
  if (r.meastype == 1 && G > 0 && value > 0) {
    const float modelled = tofloat(double{value} * 4.0 * 3.14159 / G);
    countresistivity(r, modelled);
    if (unreadable(r, mark, strf("datum point %d", i + 1))) return false;
    if (readingoutside(r, strf("Datum point %d", i + 1), modelled, kBoreholeReadings)) return false;
  } else if (r.meastype != 1 && readingoutside(r, strf("Datum point %d", i + 1), value, kBoreholeReadings)) {
    return false;
  }
  gmax = std::max(gmax, G);
  r.g[d] = G;
  s.ares[d] = value;
  s.valflag[d] = value != 0.0f ? 1 : 0;
  if (traceflag == 1) {
    // The trace shows the datum as it was read; it never changes it.
    const std::string line = strf("%4d 4 %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %10.5f", i + 1, s.xc1[d],
                                  s.zc1[d], s.xc2[d], s.zc2[d], s.xp1[d], s.zp1[d], s.xp2[d], s.zp2[d], value);
    if (r.meastype == 1)
      tracelogf(traceflag, "%s  %11.6f  %11.6f  %11.8f\n", line.c_str(), G, 12.56636 / G, 12.56636 / G * value);
    else
      tracelogf(traceflag, "%s\n", line.c_str());
  }
  if (r.ipflag == 1) {
    drawhere(r, strf("%d   %.3f", i + 1, ipv));
    const float m = iptochg(ipv, value, s.iptype, s.ipparam1, s.ipparam2, s.ipscale);
    if (!(m > -1.0f && m < 1.0f)) {
      const std::string msg = strf("There appears to be an error in the IP value for datum point %d!", i + 1);
      readererror(r, msg + "\n", "Data Error 15", {msg}, false);
      return false;
    }
    s.ipdata[d] = m;
  }
  return true;
}

// ---- 5. removal and scaling -------------------------------------------------------------------
// Keeps the datum points with a usable geometric factor and value; returns
// the geometric mean of the kept apparent resistivities.
void removesuspicious(ReadState& r, float gmax) {
  SurveyData& s = r.s;
  const bool resistances = r.meastype == 1;
  const float threshold = r.set.borecutoff * gmax;
  int kept = 0;
  double sumlog = 0;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const float G = r.g[d], v = s.ares[d];
    const bool ok = G > 0 && v > 0 && (resistances || G > threshold);
    r.keep[d] = ok ? 1 : 0;
    if (!ok) continue;
    ++kept;
    const float rho = resistances ? static_cast<float>(double{v} * 4.0 * 3.14159 / G) : v;
    r.ftmp[d] = rho;
    sumlog += std::log(double{rho});
  }
  r.gmean = kept > 0 ? static_cast<float>(std::exp(sumlog / kept)) : 1.0f;
  const int before = s.mdata;
  if (r.set.invvariable == 0 || kept < before) {
    for (int i = 0; i < before; ++i)
      if (r.keep[static_cast<size_t>(i)]) s.ares[static_cast<size_t>(i)] = r.ftmp[static_cast<size_t>(i)];
    compactdata(r);
    if (s.mdata < before)
      readerbox(r, strf("The original cross-borehole data set had\n%d datum points. The reduced data set\nafter "
                        "removing suspicious measurements\nhas %d datum points.",
                        before, s.mdata),
                "Data Change", plat::kMbOk | plat::kMbIconWarning);
  }
}

// Every coordinate of the layout and the data to (x - xmin) / unitspac and
// z / unitspac (forward), or back (inverse).
void scalelayout(ReadState& r, float xmin, bool inverse) {
  SurveyData& s = r.s;
  const float us = s.unitspac;
  auto sx = [&](float& x) { x = inverse ? xmin + us * x : (x - xmin) / us; };
  auto sz = [&](float& z) { z = inverse ? us * z : z / us; };
  for (int j = 0; j < s.nsurfelec; ++j) {
    sx(s.xsurf[static_cast<size_t>(j)]);
    sz(s.zsurf[static_cast<size_t>(j)]);
  }
  for (int e = 0; e < s.nbelectot; ++e) {
    sx(s.xbore[static_cast<size_t>(e)]);
    sz(s.zbore[static_cast<size_t>(e)]);
  }
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int ne = s.nelec[d];
    sx(s.xc1[d]), sz(s.zc1[d]), sx(s.xp1[d]), sz(s.zp1[d]);
    if (ne >= 3) sx(s.xp2[d]), sz(s.zp2[d]);
    if (ne == 4) sx(s.xc2[d]), sz(s.zc2[d]);
  }
}

// ---- 6. boreholes on surface electrodes ------------------------------------------------------
// The data electrodes at the surface that name a surface electrode the
// layout moved onto a borehole, at its place as the file writes it, move
// with it. An electrode is named where the cross-borehole inversion's
// look-up finds it: the last surface electrode within 0.01 unit spacings in
// x, at a depth within 0.01 of 0. moves holds (written x, new x) in the
// order the layout made them.
void followmoves(SurveyData& s, const std::vector<float>& written, const std::vector<std::pair<float, float>>& moves) {
  auto follow = [&](float& x, float z) {
    if (!(std::fabs(z) < 0.01f)) return;
    int k = -1;
    for (size_t j = 0; j < written.size(); ++j)
      if (std::fabs(x - written[j]) < 0.01f) k = static_cast<int>(j);
    if (k < 0) return;
    float to = written[static_cast<size_t>(k)];
    bool moved = false;
    for (const auto& [from, dest] : moves)
      if (to == from) to = dest, moved = true;
    if (moved) x = to;
  };
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int ne = s.nelec[d];
    follow(s.xc1[d], s.zc1[d]);
    follow(s.xp1[d], s.zp1[d]);
    if (ne >= 3) follow(s.xp2[d], s.zp2[d]);
    if (ne == 4) follow(s.xc2[d], s.zc2[d]);
  }
}

// Moves a surface electrode onto the top of each borehole, or inserts a
// dummy one there; false when the dummy does not fit.
bool boreholetops(ReadState& r, bool& inserted) {
  SurveyData& s = r.s;
  const std::vector<float> written(s.xsurf.begin(), s.xsurf.begin() + s.nsurfelec);
  std::vector<std::pair<float, float>> moves;
  int start = 0;
  for (int b = 0; b < s.nbore; ++b) {
    const float xb = s.xbore[static_cast<size_t>(start)];
    start += s.nbelec[static_cast<size_t>(b)];
    int j = 0;
    float best = std::fabs(s.xsurf[0] - xb);
    for (int k = 1; k < s.nsurfelec; ++k) {
      const float dd = std::fabs(s.xsurf[static_cast<size_t>(k)] - xb);
      if (dd < best) {
        best = dd;
        j = k;
      }
    }
    if (best > 0 && best < 0.05f) {
      moves.emplace_back(s.xsurf[static_cast<size_t>(j)], xb);
      s.xsurf[static_cast<size_t>(j)] = xb;
    } else if (best > 0) {
      const std::string text =
          s.nbore == 2 && s.nbelec1 > 0
              ? strf("The location of borehole %d must\ncoincide with one of the surface\nelectrodes. The program will "
                     "insert a\ndummy surface electrode at the\nx-location of borehole %d.",
                     b + 1, b + 1)
              : strf("The location of borehole %d must\ncoincide with one of the surface\nelectrodes. The program will "
                     "insert a\ndummy surface electrode at the\nx-location of this borehole.",
                     b + 1);
      readerbox(r, text, "Message", plat::kMbOk | plat::kMbIconWarning);
      // The surface table holds maxbelec electrodes: a dummy beyond that is refused.
      if (s.nsurfelec + 1 > s.cap.maxbelec)
        return layoutbox(r, strf("Your data set has %d surface electrodes.\nThe maximum number of surface\nelectrodes "
                                 "for borehole measurements\nis %d.",
                                 s.nsurfelec + 1, s.cap.maxbelec));
      int p = 0;
      while (p < s.nsurfelec && s.xsurf[static_cast<size_t>(p)] < xb) ++p;
      float z;
      if (p == 0) z = s.zsurf[0];
      else if (p == s.nsurfelec) z = s.zsurf[static_cast<size_t>(p) - 1];
      else z = 0.5f * (s.zsurf[static_cast<size_t>(p) - 1] + s.zsurf[static_cast<size_t>(p)]);
      for (int k = s.nsurfelec; k > p; --k) {
        s.xsurf[static_cast<size_t>(k)] = s.xsurf[static_cast<size_t>(k) - 1];
        s.zsurf[static_cast<size_t>(k)] = s.zsurf[static_cast<size_t>(k) - 1];
      }
      s.xsurf[static_cast<size_t>(p)] = xb;
      s.zsurf[static_cast<size_t>(p)] = z;
      ++s.nsurfelec;
      j = p;
      inserted = true;
    }
    s.borepos[static_cast<size_t>(b)] = j + 1;
  }
  followmoves(s, written, moves);
  return true;
}

}  // namespace

// ---- 7. the stage ------------------------------------------------------------------------------
bool readboreholes(ReadState& r) {
  SurveyData& s = r.s;
  s.earray2 = 0;
  s.nbelec1 = s.nbelec2 = 0;
  peekline(r, false);
  if (r.line[0] == 'T' || r.line[0] == 't') {
    nextline(r);  // "Topography Present"
    nextline(r);
    if (!wholefield(r, "topography mode", s.topomode)) return false;
    nextline(r);
    if (!wholefield(r, "type of x-distances", s.xdisttype)) return false;
  }
  s.tflag = s.xdisttype;
  if (!readsurface(r)) return false;

  nextline(r);
  if (r.line[0] == 'N' || r.line[0] == 'n') {
    const WholeField nbore = nextwhole(r);
    s.nbore = nbore.value;
    if (s.nbore < 2)
      return layoutbox(r, strf("Number of boreholes is %s.There must be at least 2 boreholes.", nbore.shown().c_str()));
    if (s.nbore > s.cap.maxbore)
      return layoutbox(r, strf("Number of boreholes is %s.Maximum number of boreholes is %d.", nbore.shown().c_str(),
                               s.cap.maxbore));
    drawline(r, strf("Number of boreholes is %d.", s.nbore));
    if (s.nbore == 2) {
      nextline(r);  // "Borehole 1 electrodes"
      if (!readtwoboreholes(r)) return false;
    } else if (!readmanyboreholes(r)) {
      return false;
    }
  } else if (!readtwoboreholes(r)) {
    return false;
  }

  nextline(r);  // "Measured Data"
  float xmin = 10000000.0f, gmax = 0;
  for (int j = 0; j < s.nsurfelec; ++j) xmin = std::min(xmin, s.xsurf[static_cast<size_t>(j)]);
  for (int e = 0; e < s.nbelectot; ++e) xmin = std::min(xmin, s.xbore[static_cast<size_t>(e)]);
  for (int i = 0; i < s.mdata; ++i)
    if (!readboredatum(r, i, xmin, gmax)) return false;

  // The trailer: the topography type, which is not used (the layout gave
  // the topography), and the fixed regions. A type that is no whole number
  // is refused and passed over whole, so the regions after it are read.
  const WholeField type = nextwhole(r);
  if (!type.whole) {
    invalidnumber(r, "topography type", type.written);
    setcolour(r, 0);  // the read goes on: its later lines are black again
  }
  readfixedregions(r, true);

  removesuspicious(r, gmax);
  if (!enoughdata(r)) return false;
  s.iss = s.nsurfelec + s.nbelectot;
  s.wkflag = 0;
  scalelayout(r, xmin, false);
  bool inserted = false;
  if (!boreholetops(r, inserted)) return false;
  if (inserted) {
    scalelayout(r, xmin, true);
    xmin = s.xsurf[0];
    scalelayout(r, xmin, false);
  }
  s.xfirst = xmin;
  if (!boreholeplaces(r)) return false;
  r.result = 1;
  drawline(r, strf("Average apparent resistivity value is %.2f.", r.gmean));
  drawline(r, strf("Total number of electrodes is %d.", s.iss));
  setcolour(r, kReaderGreen);
  drawline(r, "Reading of borehole data file completed.");
  setcolour(r, 0);
  r.ui.focusowner();
  if (r.batch)
    r.ui.pause(4000);
  else
    readerbox(r, "Reading of borehole data file completed.", "Message", plat::kMbOk | plat::kMbIconInformation);
  // The geometric mean is kept after the last datum.
  s.ares[static_cast<size_t>(s.mdata)] = r.gmean;
  return true;
}
