// The trailing sections of a survey data file: smallest location and spacing, topography (or the electrode elevations of a general array), fixed regions, water layer and sharp boundaries; and thinprofile.
//
// Sections: 1 thinprofile, 2 slope and order messages, 3 electrode
// topography, 4 topography section, 5 fixed regions, 6 water layer,
// 7 sharp boundaries, 8 the stage.
#include <algorithm>
#include <cmath>
#include <limits>

#include "data/fieldlimits.h"
#include "data/ipconvert.h"
#include "data/readstate.h"
#include "platform/dialogs.h"

// ---- 1. thinprofile --------------------------------------------------------------------
int thinprofile(float* x, float* z, int n, float tol, int& ref) {
  if (n < 3) return n;
  plat::WorkBuffer<float> kx(static_cast<size_t>(n)), kz(static_cast<size_t>(n));
  if (!kx.ok() || !kz.ok()) return n;
  int m = 0;
  int newref = ref;
  auto keep = [&](int j) {
    if (j + 1 == ref) newref = m + 1;
    kx[static_cast<size_t>(m)] = x[j];
    kz[static_cast<size_t>(m)] = z[j];
    ++m;
  };
  keep(0);
  int i = 2;
  while (i <= n - 1) {
    const int mid = i - 1;
    const double x0 = x[i - 2], z0 = z[i - 2];
    const double zl = z0 + (double{z[i]} - z0) * (double{x[mid]} - x0) / (double{x[i]} - x0);
    if (mid + 1 != ref && std::fabs(z[mid] - zl) <= std::fabs((double{x[mid]} - x0) * tol)) {
      keep(i);
      i += 2;
    } else {
      keep(mid);
      i += 1;
    }
  }
  if (kx[static_cast<size_t>(m) - 1] < x[n - 1]) keep(n - 1);
  if (m < n) {
    for (int j = 0; j < m; ++j) {
      x[j] = kx[static_cast<size_t>(j)];
      z[j] = kz[static_cast<size_t>(j)];
    }
    ref = newref;
  }
  return m;
}

namespace {

// ---- 2. slope and order messages -------------------------------------------------------
// rise = |dz| / |dx| of two neighbouring points (infinite for a vertical step).
float riseof(float x0, float z0, float x1, float z1) {
  const float dx = std::fabs(x1 - x0), dz = std::fabs(z1 - z0);
  if (dx == 0) return dz == 0 ? 0.0f : std::numeric_limits<float>::infinity();
  return dz / dx;
}

void locationlines(ReadState& r, int k, float x0, float z0, float x1, float z1) {
  drawline(r, strf("Topography data point %d has location of %.2f,%2.f.", k - 1, x0, z0));
  drawline(r, strf("Topography data point %d has location of %.2f,%.2f.", k, x1, z1));
}

// Point k (1-based) rises as steep as its surface distance from point k - 1.
void slopeerror(ReadState& r, int k, float x0, float z0, float x1, float z1) {
  if (r.batch) {
    setcolour(r, kReaderRed);
    drawline(r, strf("There is an error in topography data point %d.", k));
    locationlines(r, k, x0, z0, x1, z1);
    drawline(r, "The slope is too large.");
    setcolour(r, 0);
    r.ui.pause(5000);
  } else {
    readerbox(r, strf("There is an error in topography data point %d.\nThe vertical distance is greater than the "
                      "surface\ndistance from the previous topographical data point.\nThe x and z locations of the "
                      "two points are\n%.2f,%.2f  and  %.2f,%.2f.",
                      k, x0, z0, x1, z1),
              "Data Error", plat::kMbOk | plat::kMbIconWarning);
  }
}

void slopewarning(ReadState& r, int k, float x0, float z0, float x1, float z1) {
  if (r.batch) {
    setcolour(r, kReaderRed);
    drawline(r, strf("There might be an error in topography data point %d.", k));
    locationlines(r, k, x0, z0, x1, z1);
    drawline(r, "The slope of the ground is more than 60 degrees.");
    setcolour(r, 0);
    r.ui.pause(5000);
  } else {
    readerbox(r, strf("There might be an error in topography data point %d.\nThe slope of the ground is greater than "
                      "60 degrees!\nThe x and z locations of the two points are\n%.2f,%.2f  and  %.2f,%.2f.\n\nPlease "
                      "check the topography by using the\n'Display topography' option.",
                      k, x0, z0, x1, z1),
              "Data Error?", plat::kMbOk | plat::kMbIconWarning);
  }
}

// The slope test of neighbouring points: 2 an error, 1 a warning, 0 none.
int slopefinding(int type, float rise) {
  if (type == 2 && rise >= 1.0f) return 2;
  if ((type == 2 && rise > 0.867f) || (type == 1 && rise > 1.74f)) return 1;
  return 0;
}

}  // namespace

// ---- 3. electrode topography -------------------------------------------------------------
void electrodetopography(ReadState& r) {
  SurveyData& s = r.s;
  r.ui.status(" ");
  int type = r.topotype;
  if (type > 0) {
    drawline(r, strf("Topography present type %d", type));
    for (int i = 0; i + 1 < s.iss; ++i) {
      const float x0 = s.xtopo[static_cast<size_t>(i)], z0 = s.ztopo[static_cast<size_t>(i)];
      const float x1 = s.xtopo[static_cast<size_t>(i) + 1], z1 = s.ztopo[static_cast<size_t>(i) + 1];
      const int finding = slopefinding(type, riseof(x0, z0, x1, z1));
      if (finding == 2) {
        slopeerror(r, i + 2, x0, z0, x1, z1);
        for (int j = 0; j < s.iss; ++j) s.ztopo[static_cast<size_t>(j)] = 0;
        for (std::vector<float>* v : {&s.zc1, &s.zc2, &s.zp1, &s.zp2})
          std::fill(v->begin(), v->begin() + s.mdata, 0.0f);
        type = 0;
        break;
      }
      if (finding == 1) {
        slopewarning(r, i + 2, x0, z0, x1, z1);
        break;
      }
    }
  }
  r.topotype = type;
  s.tflag = type;
}

namespace {

// ---- 4. topography section -------------------------------------------------------------
// The error of a topography point that cannot be read; the colour goes back
// to black after it (the topography is dropped and the read goes on).
void unreadabletopo(ReadState& r, int k) {
  const std::string msg = strf("There is a problem in reading topography datum point %d!", k);
  if (r.batch) {
    setcolour(r, kReaderRed);
    drawline(r, msg);
    setcolour(r, 0);
    r.ui.pause(5000);
  } else {
    readerbox(r, msg, "Data Error", plat::kMbOk | plat::kMbIconWarning);
  }
}

// Returns false when the rest of the trailing sections must be skipped.
bool readtopography(ReadState& r) {
  SurveyData& s = r.s;
  const float us = s.unitspac;
  drawline(r, "Topographic data present.");
  // A count that is not whole reads beyond the limits by its sign.
  const WholeField count = nextwhole(r);
  const int n = count.value;
  const std::string shown = count.shown();
  drawline(r, strf("The number of topographical datum points is %s.", shown.c_str()));
  tracelogf(traceflag, "The number of topographical datum points is %s.\n", shown.c_str());
  peekline(r, false);
  tracelogf(traceflag, "%s\n", r.line);
  if (r.line[0] == 'G' || r.line[0] == 'g') {
    nextline(r);
    s.gcoord = 1;
    drawline(r, "Global coordinates data present.");
  } else {
    s.gcoord = 0;
  }
  if (!topocountok(n, s.cap.maxtopo)) {
    r.ui.beep();
    if (r.batch) {
      setcolour(r, kReaderRed);
      drawline(r, n > s.cap.maxtopo
                      ? strf("Number of topographical data points must be less than %d!", s.cap.maxtopo)
                      : std::string("You cannot have less than 2 topography datum points!"));
      setcolour(r, 0);
    } else {
      readerbox(r, topocounttext(count, s.cap.maxtopo), "Topo Error", plat::kMbOk | plat::kMbIconWarning);
    }
    s.tflag = s.ntopo = 0;
    return false;
  }
  s.ntopo = n;
  bool xerror = false, slopeerr = false, slopedone = false;
  float maxstep = 0;
  for (int k = 0; k < n; ++k) {
    const size_t p = static_cast<size_t>(k);
    const int mark = r.badnumbers;
    s.xtopo[p] = nextfloat(r);
    s.ztopo[p] = nextfloat(r);
    if (s.gcoord) {
      s.xglobal[p] = nextfloat(r);
      s.yglobal[p] = nextfloat(r);
    }
    // A point that cannot be read drops the topography like the end of the file.
    if (r.badnumbers != mark) {
      unreadabletopo(r, k + 1);
      s.tflag = s.ntopo = 0;
      return false;
    }
    tracelogf(traceflag, "%3d  %8.2f  %8.2f\n", k + 1, s.xtopo[p], s.ztopo[p]);
    const float x = s.xtopo[p], z = s.ztopo[p];
    const float px = k > 0 ? s.xtopo[p - 1] : x, pz = k > 0 ? s.ztopo[p - 1] : z;
    if (k > 0 && !slopedone && !xerror) {
      const int finding = slopefinding(s.tflag, riseof(px, pz, x, z));
      if (finding == 2) {
        slopeerror(r, k + 1, px, pz, x, z);
        slopeerr = slopedone = true;
      } else if (finding == 1) {
        slopewarning(r, k + 1, px, pz, x, z);
        slopedone = true;
      }
    }
    if (!beforeend(r)) {
      unreadabletopo(r, k + 1);
      s.tflag = s.ntopo = 0;
      return false;
    }
    if (k > 0 && !xerror && !slopeerr && !(x > px)) {
      xerror = true;
      if (r.batch) {
        setcolour(r, kReaderRed);
        drawline(r, "Error in topography data section!");
        drawline(r, strf("Topography datum point %d has x-location of %.2f.", k, px));
        drawline(r, strf("Topography datum point %d has x-location of %.2f.", k + 1, x));
        drawline(r, "The topography data must be arranged with increasing x-locations.");
        setcolour(r, 0);
        r.ui.pause(5000);
      } else {
        readerbox(r,
                  strf("Error in topography data section!\nTopography datum point %d has x-location of %.2f.\n", k,
                       px) +
                      strf("Topography datum point %d has x-location of %.2f.\n", k + 1, x) +
                      "The topography data must be arranged with increasing\nx-locations.\nPlease correct the "
                      "topography data section in your file.",
                  "Data Error", plat::kMbOk | plat::kMbIconWarning);
      }
    }
    if (k > 0) maxstep = std::max(maxstep, (x - px) / us);
  }
  r.maxtopostep = maxstep;
  // The reference point follows the points in every file; it is read also
  // when the points were refused, so that the sections after it stay in step.
  // One that is no whole number is passed over whole and drops the
  // topography; the sections after it are read.
  const WholeField ref = nextwhole(r);
  if (!ref.whole) {
    invalidnumber(r, "topography reference point", ref.written);
    setcolour(r, 0);  // the read goes on: its later lines are black again
  }
  if (xerror || slopeerr || !ref.whole) {
    s.tflag = s.ntopo = 0;
    return true;
  }
  s.xtelec1 = std::clamp(ref.value, 1, s.ntopo);
  bool reduce = false;
  if (!r.batch && r.set.topreduce == 0 && s.ntopo >= 201 && maxstep <= 5.0f && !s.gcoord) {
    reduce = readerbox(r,
                       strf("The number of topographical datum points\nis %d. If there are a large number of\n"
                            "electrodes or topographical datum points,\nyou can reduce the time taken to\ncalculate "
                            "topographic correction factors\nby reducing the number of datum points used.\nDo you "
                            "want to reduce the number of topographical datum points?",
                            s.ntopo),
                       "Reduce Topo Points", plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes;
  } else {
    // Global coordinates are resampled at the electrodes when the read ends;
    // thinning x and z alone would part them from their points.
    reduce = r.set.topreduce != 0 && s.ntopo >= 33 && maxstep <= 5.0f && !s.gcoord;
  }
  if (reduce) {
    int xt = s.xtelec1;
    s.ntopo = thinprofile(s.xtopo.data(), s.ztopo.data(), s.ntopo, 0.01f, xt);
    s.xtelec1 = xt;
    drawline(r, strf("The reduced number of topographical datum points is %d.", s.ntopo));
  }
  return true;
}

}  // namespace

// ---- 5. fixed regions -------------------------------------------------------------------
void readfixedregions(ReadState& r, bool silentbad) {
  SurveyData& s = r.s;
  // A count that is not whole reads beyond the limits by its sign.
  const WholeField count = nextwhole(r);
  const int n = count.value;
  s.nregions = 0;
  if (n > 0) drawline(r, strf("Number of fixed regions is %s.", count.shown().c_str()));
  if (n > s.cap.maxregions || n < 0) {
    r.ui.beep();
    if (r.batch) {
      setcolour(r, kReaderRed);
      drawline(r, "Maximum number of fixed regions is 10!");
      drawline(r, "Please check your input data.");
      setcolour(r, 0);
    } else {
      readerbox(r, strf("Maximum number of fixed regions is %d!\nPlease check your input data.", s.cap.maxregions),
                "Topo Error", plat::kMbOk | plat::kMbIconWarning);
    }
    return;
  }
  for (int k = 0; k < n; ++k) {
    nextline(r);
    const bool rect = linehas(r, 0, 2, "Rr");
    const bool tri = !rect && linehas(r, 0, 2, "Tt");
    if (!rect && !tri) {
      if (!silentbad)
        readerbox(r, std::string(r.line) + strf("\nError in fixed regions data format\nin region number %d.", k + 1),
                  "Fixed regions error Error", plat::kMbOk | plat::kMbIconWarning);
      s.nregions = silentbad ? k : 0;
      return;
    }
    float* x = s.regx.data() + 4 * static_cast<size_t>(k);
    float* z = s.regz.data() + 4 * static_cast<size_t>(k);
    const int mark = r.badnumbers;
    s.regnvert[static_cast<size_t>(k)] = readcorners(r, x, z, rect);
    s.regres[static_cast<size_t>(k)] = std::clamp(nextfloat(r), 0.01f, 100000.0f);
    s.regweight[static_cast<size_t>(k)] = std::clamp(nextfloat(r), 1.0f, 100000.0f);
    // A region with a number that cannot be used ends the list as a bad line does.
    if (silentbad ? r.badnumbers != mark : unreadable(r, mark, "the fixed regions")) {
      setcolour(r, 0);  // the read goes on: its later lines are black again
      s.nregions = silentbad ? k : 0;
      return;
    }
    s.nregions = k + 1;
  }
}

namespace {

// ---- 6. water layer ------------------------------------------------------------------------
// What a read of the water section leaves: the sections after it to read,
// to skip (the layer was dropped), or a set refused.
enum class WaterRead { read, skiprest, refused };

// A water value the modelling cannot use refuses the set, with its message.
void watererror(ReadState& r, const std::string& boxtext, const std::string& batchline) {
  readererror(r, boxtext, "Data Error", {batchline});
}

// The lowest ground under the water layer, file units: the lowest
// topography point (the general array: the lowest electrode), 0 on a flat
// line without topography. flat tells which.
float lowestground(const ReadState& r, bool& flat) {
  const SurveyData& s = r.s;
  const bool general = s.earray == kGeneralArray;
  const int npts = general ? s.iss : s.ntopo;
  flat = general ? r.topotype == 0 : (s.tflag <= 0 || s.ntopo < 2);
  if (npts < 1 || (flat && !general)) return 0.0f;
  return *std::min_element(s.ztopo.begin(), s.ztopo.begin() + npts);
}

// A water layer (type 1 or 2) that the modelling can use: water of a
// resistivity above 0, a chargeability strictly between -1 and 1 (as every
// datum's), and a depth. The water rows are as deep as the surface lies
// above the ground: on a flat line they take the distance between the two
// whatever its sign, so only a surface at the ground's elevation leaves
// none; over topography the surface must lie above the lowest ground. How
// thin a water column the modelling takes is judged once the electrodes
// are counted (waterdepths).
bool waterlayerok(ReadState& r, float surface, float ipvalue) {
  SurveyData& s = r.s;
  if (!(s.rwater > 0)) {
    watererror(r, strf("The water layer has a resistivity of %.2f!\nThe resistivity of the water must be above 0.",
                       s.rwater),
               strf("The water layer has a resistivity of %.2f! It must be above 0.", s.rwater));
    return false;
  }
  if (r.ipflag == 1 && !(s.ipwater > -1.0f && s.ipwater < 1.0f)) {
    watererror(r,
               strf("There appears to be an error in the\nIP value of the water layer!\nThe entered IP value is "
                    "%.2f while\nthe equivalent chargeability is %.4f.",
                    ipvalue, s.ipwater),
               "There appears to be an error in the IP value of the water layer!");
    return false;
  }
  bool flat = true;
  const float ground = lowestground(r, flat);
  if (flat ? surface == ground : !(surface > ground)) {
    watererror(r,
               strf("The water layer has no depth!\nThe water surface at elevation %.2f is not above\nthe lowest "
                    "ground at elevation %.2f.",
                    surface, ground),
               strf("The water layer has no depth! The water surface at elevation %.2f is not above the lowest "
                    "ground at elevation %.2f.",
                    surface, ground));
    return false;
  }
  return true;
}

// Floating electrodes: water of a resistivity above 0 at every water-depth
// point. Where the water bottom lies is judged under the electrodes, once
// they are counted (waterdepths): a point at or above the surface is a
// shore, a beach or a sand bar.
bool floatingok(ReadState& r, int n) {
  const SurveyData& s = r.s;
  for (int k = 0; k < n; ++k) {
    const size_t p = static_cast<size_t>(k);
    if (!(s.wdres[p] > 0)) {
      const std::string line = strf("Water depth point %d has a water resistivity of %.2f!", k + 1, s.wdres[p]);
      watererror(r, line + "\nThe resistivity of the water must be above 0.", line);
      return false;
    }
  }
  return true;
}

WaterRead readwater(ReadState& r) {
  SurveyData& s = r.s;
  const float us = s.unitspac;
  const bool general = s.earray == kGeneralArray;
  const WholeField typefield = nextwhole(r);
  const int type = typefield.value;
  const int mark = r.badnumbers;
  auto nowater = [&]() {
    s.wkflag = 0;
    s.welev = 0;
    s.rwater = 0;
  };
  // A type or flag that is not whole drops the water layer with the sections
  // after it, as a number that cannot be used does.
  // The read goes on after either refusal: its later lines are black again.
  auto notwhole = [&](const char* field, const WholeField& f) {
    if (f.whole) return false;
    invalidnumber(r, field, f.written);
    setcolour(r, 0);
    nowater();
    return true;
  };
  if (notwhole("water layer type", typefield)) return WaterRead::skiprest;
  // A water layer with a number that cannot be used is dropped with the
  // sections after it, like a bad count of water depth points.
  auto unusable = [&]() {
    if (!unreadable(r, mark, "the water layer")) return false;
    setcolour(r, 0);
    nowater();
    return true;
  };
  if (type == 1 || type == 2) {
    s.rwater = nextfloat(r);
    countresistivity(r, s.rwater);
    float ipvalue = 0;
    if (r.ipflag == 1) {
      ipvalue = nextfloat(r);
      s.ipwater = iptochg(ipvalue, s.rwater, s.iptype, s.ipparam1, s.ipparam2, s.ipscale);
    }
    s.wposa = nextfloat(r) / us;
    s.wposb = nextfloat(r) / us;
    const float elevation = nextfloat(r);
    s.welev = elevation / us;
    // A length that no float holds in unit spacings cannot be used either.
    if (!std::isfinite(s.wposa) || !std::isfinite(s.wposb) || !std::isfinite(s.welev)) ++r.badnumbers;
    // Numbers that can be read but not modelled refuse the set in every IP form.
    if (r.badnumbers == mark && !waterlayerok(r, elevation, ipvalue)) return WaterRead::refused;
    // The trailer writes the water's IP value again: one it cannot write
    // drops the layer.
    if (r.ipflag == 1 && !ipwritable(r, s.ipwater, s.rwater)) ++r.badnumbers;
    if (unusable()) return WaterRead::skiprest;
    const WholeField flag = nextwhole(r);
    if (notwhole("geometric factor flag of the water layer", flag)) return WaterRead::skiprest;
    const int surface = flag.value;
    s.wkflag = surface != 0 ? 1 : 2;
    drawline(r, strf(surface != 0 ? "Water layer at elevation %.1f present. Surface geometric factor used."
                                  : "Water layer at elevation %.1f present. Exact geometric factor used.",
                     s.welev * us));
    const int npts = general ? s.iss : s.ntopo;
    for (int k = 0; k < npts; ++k)
      if (s.ztopo[static_cast<size_t>(k)] > s.welev * us) s.wabove = 1;
    if (general)
      for (int i = 0; i < s.mdata; ++i)
        for (std::vector<float>* v : {&s.zc1, &s.zc2, &s.zp1, &s.zp2}) (*v)[static_cast<size_t>(i)] -= s.welev;
    return WaterRead::read;
  }
  if (type == 3) {
    tracelogf(traceflag, "floating electrodes\n");
    drawline(r, "Water survey with floating electrodes.");
    const WholeField count = nextwhole(r);
    const int n = count.value;
    // The points become the topography: a count the topography table cannot
    // hold (or one that is not whole) drops the section like a bad topography count.
    if (!topocountok(n, s.cap.maxtopo)) {
      r.ui.beep();
      const std::string shown = count.shown();
      const std::string text =
          strf("Number of water depth points is %s.\nIt must be from 2 to %d.", shown.c_str(), s.cap.maxtopo);
      if (r.batch) {
        setcolour(r, kReaderRed);
        drawline(r, strf("Number of water depth points is %s. It must be from 2 to %d.", shown.c_str(), s.cap.maxtopo));
        setcolour(r, 0);
      } else {
        readerbox(r, text, "Topo Error", plat::kMbOk | plat::kMbIconWarning);
      }
      nowater();
      return WaterRead::skiprest;
    }
    double sum = 0;
    for (int k = 0; k < n; ++k) {
      const size_t p = static_cast<size_t>(k);
      s.xtopo[p] = nextfloat(r);
      s.ztopo[p] = nextfloat(r);
      s.wdres[p] = nextfloat(r);
      sum += s.wdres[p];
    }
    if (unusable()) return WaterRead::skiprest;
    if (!floatingok(r, n)) return WaterRead::refused;
    s.rwater = static_cast<float>(sum / n);
    tracelogf(traceflag, "rwater %.4f\n", s.rwater);
    const WholeField ref = nextwhole(r);
    if (notwhole("water depth reference point", ref)) return WaterRead::skiprest;
    s.ntopo = n;
    s.xtelec1 = std::clamp(ref.value, 1, n);
    tracelogf(traceflag, "xtelec1 %d\n", s.xtelec1);
    s.tflag = 1;
    s.wkflag = 3;
    return WaterRead::read;
  }
  nowater();
  return WaterRead::read;
}

// ---- 7. sharp boundaries --------------------------------------------------------------------
void readboundaries(ReadState& r) {
  SurveyData& s = r.s;
  const float us = s.unitspac;
  peekline(r, true);
  if (!(r.line[0] == 'S' || r.line[0] == 's')) return;
  nextline(r);
  nextline(r);
  const WholeField field = nextwhole(r);
  const int count = field.value;
  if (count < 1 && field.whole) {
    s.nbounds = 1;
    return;
  }
  drawline(r, strf("Number of sharp boundaries is %s.", field.shown().c_str()));
  auto refuse = [&](const std::string& text, bool beep) {
    if (beep) r.ui.beep();
    setcolour(r, kReaderRed);
    drawline(r, text);
    setcolour(r, 0);
    s.nbounds = 1;
  };
  // The boundary tables hold maxregions boundaries and maxregions points.
  // A count that is not whole is refused as one beyond the table, whatever its sign.
  if (count > s.cap.maxregions || !field.whole) {
    refuse(strf("Too many sharp boundaries! The maximum number is %d.", s.cap.maxregions), true);
    return;
  }
  s.nbounds = count + 1;
  size_t at = 0;
  for (int b = 0; b < count; ++b) {
    const int mark = r.badnumbers;
    nextline(r);
    nextline(r);
    nextline(r);
    drawline(r, strf("Boundary %d type is %s.", b + 1, r.line));
    s.bndtype[static_cast<size_t>(b)] = 0;
    nextline(r);
    const float w = std::clamp(nextfloat(r), 0.2f, 20.0f);
    drawline(r, strf("Boundary weight is %.4f.", w));
    s.bndweight[static_cast<size_t>(b)] = w;
    nextline(r);
    // A count that is not whole reads beyond the limits by its sign.
    const WholeField points = nextwhole(r);
    const int npts = points.value;
    drawline(r, strf("Number of points on boundary %d is %s.", b + 1, points.shown().c_str()));
    if (npts < 2) {
      refuse("The boundary must have at least 2 points.", true);
      return;
    }
    if (npts > 1000) {
      refuse("The boundary cannot have more than 1000 points.", false);
      return;
    }
    if (at + static_cast<size_t>(npts) > static_cast<size_t>(s.cap.maxregions)) {
      refuse(strf("Too many boundary points! The maximum number is %d.", s.cap.maxregions), true);
      return;
    }
    s.bndnpts[static_cast<size_t>(b)] = npts;
    nextline(r);
    for (int k = 0; k < npts; ++k, ++at) {
      const float x = nextfloat(r), z = nextfloat(r);
      if (npts < 6) drawline(r, strf("Boundary coords %.4f  %.4f", x, z));
      s.bndx[at] = (x - r.minloc) / us;
      s.bndz[at] = z / us;
    }
    if (r.badnumbers != mark) {
      refuse(strf("There is a problem in reading sharp boundary %d!", b + 1), true);
      return;
    }
  }
}

}  // namespace

// ---- 8. the stage -------------------------------------------------------------------------------
bool readsections(ReadState& r) {
  SurveyData& s = r.s;
  const bool general = s.earray == kGeneralArray;
  float xmin, amin;
  if (general) {
    xmin = s.xfirst;
    amin = s.unitspac;
  } else {
    xmin = r.x[0];
    amin = r.a[0];
    for (int i = 1; i < s.mdata; ++i) {
      xmin = std::min(xmin, r.x[static_cast<size_t>(i)]);
      amin = std::min(amin, r.a[static_cast<size_t>(i)]);
    }
    s.xfirst = xmin;
  }
  r.minloc = xmin;
  drawline(r, strf("Minimum electrode location is %.1f.", xmin));
  drawline(r, strf("Minimum electrode spacing is %.1f.", amin));
  s.unitspac = workingunitspacing(s.unitspac, amin);

  bool marker = false;
  for (int k = 0; k < 5 && r.cur + k < r.end; ++k)
    if (r.buf[r.cur + k] == 'I') marker = true;
  if (marker) {
    if (!general) s.ntopo = 0;
    s.nregions = 0;
  } else {
    const WholeField field = nextwhole(r);
    const int flag = field.value;
    tracelogf(traceflag, "Topography flag %s\n", field.shown().c_str());
    // A topography type that is not whole leaves nothing after it to be
    // read in step: the topography and the later sections are dropped.
    if (!field.whole) {
      invalidnumber(r, "topography type", field.written);
      setcolour(r, 0);  // the read goes on: its later lines are black again
      if (!general) s.tflag = s.ntopo = 0;
      return true;
    }
    if (s.cylflag) return true;
    if (!general) {
      s.tflag = flag;
      if (flag <= 0) {
        s.tflag = 0;
        s.ntopo = 0;
      } else if (!readtopography(r)) {
        return true;
      }
    }
    readfixedregions(r, false);
  }
  const WaterRead water = readwater(r);
  if (water == WaterRead::refused) return false;
  if (water == WaterRead::read) readboundaries(r);
  return true;
}
