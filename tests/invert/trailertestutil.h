// Helpers of the trailer tests: a run at its end (data set, layout, settings
// and the driver's state) with the arrays its TrailerCall points into, the
// three-point topography of the modelling cases, and CR LF line ends for
// expected texts written with "\n".
#pragma once

#include <string>
#include <vector>

#include "invert/resultstestutil.h"
#include "invert/resultstrailer.h"
#include "state/inversionsettings.h"

namespace trailertest {

inline constexpr const char* kTitle = "KALVORIN ver. 1.0 for Linux";
inline constexpr const char* kVersion = "Linux Version 6.1";

// The text with every "\n" stored as CR LF, the line end of the results file.
inline std::string crlf(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// The tables of a run at its end that every driver's trailer reads: the
// time and misfit of each iteration, the residuals, calculated values and
// block sensitivities. pointtables() sets a call's pointers into them and
// its iteration count, so a test fills the vectors first.
struct TrailerTables : resultstest::SmallRun {
  InversionSettings set;
  std::vector<double> times{0.0};  // 1-based
  std::vector<float> rms{0.0f};    // 1-based
  std::vector<float> rmsip{0.0f};  // 1-based
  std::vector<float> residual, calc, calcip, sens;

  TrailerTables() { setinvdefaults(set); }

  // An iteration of the run: its seconds, misfit and IP misfit.
  void iteration(double seconds, float misfit, float ipmisfit = 0.0f) {
    times.push_back(seconds);
    rms.push_back(misfit);
    rmsip.push_back(ipmisfit);
  }

  template <class Call>
  void pointtables(Call& call, const std::string& path) {
    call.path = path.c_str();
    call.s = &s;
    call.set = &set;
    call.iter = static_cast<int>(times.size()) - 1;
    call.itertime = times.data();
    call.iterrms = rms.data();
    call.iterrmsip = rmsip.data();
    call.residual = residual.data();
    call.calc = calc.data();
    call.calcip = calcip.empty() ? nullptr : calcip.data();
    call.blocksens = sens.empty() ? nullptr : sens.data();
  }
};

// A run at its end with the modelling tables of the surface trailer.
struct TrailerRun : TrailerTables {
  TrailerCall call;
  std::vector<float> elecx, elecz, xtopow, ztopow, sctable1, sctable2, scelec, shift, waterelec;

  explicit TrailerRun(TrailerVariant v = TrailerVariant::kalvrn7) {
    call.variant = v;
    call.dampfloor = set.dampmin;
    call.convlimit = set.convlimit;
    call.programtitle = kTitle;
    call.winversion = kVersion;
  }

  const TrailerCall& point(const std::string& path) {
    pointtables(call, path);
    call.g = &g;
    TrailerModelling& m = call.topo;
    auto at = [](std::vector<float>& v) { return v.empty() ? nullptr : v.data(); };
    m.elecx = at(elecx);
    m.elecz = at(elecz);
    m.xtopow = at(xtopow);
    m.ztopow = at(ztopow);
    m.sctable1 = at(sctable1);
    m.sctable2 = at(sctable2);
    m.scelec = at(scelec);
    m.shift = at(shift);
    m.waterelec = at(waterelec);
    return call;
  }

  // The trailer alone, appended to an empty file.
  std::string trailer() {
    resultstest::EmptyFile f;
    EXPECT_EQ(printtrailer(point(f.path)), 0);
    return resultstest::filetext(f.path);
  }

  // Two fixed regions (a rectangle (2, 0.5)-(6, 1.75) of 150 ohm.m, weight
  // 10, then a triangle (1, 0), (3, 1), (5, 0.25) of 20.5 ohm.m, weight 2),
  // the values of a water layer (25.5 ohm.m; 1.5, 20 and 0.75 unit spacings;
  // its type left to the caller) and the computed sensitivities and
  // uncertainties of three blocks.
  void regionswatersens() {
    s.nregions = 2;
    s.regnvert[0] = 4;
    const float rx[] = {2, 6, 6, 2, 1, 3, 5}, rz[] = {0.5f, 0.5f, 1.75f, 1.75f, 0, 1, 0.25f};
    for (size_t k = 0; k < 7; ++k) {
      s.regx[k] = rx[k];
      s.regz[k] = rz[k];
    }
    s.regres[0] = 150;
    s.regweight[0] = 10;
    s.regnvert[1] = 3;
    s.regres[1] = 20.5f;
    s.regweight[1] = 2;
    s.rwater = 25.5f;
    s.wposa = 1.5f;
    s.wposb = 20;
    s.welev = 0.75f;
    call.senscomputed = 1;
    sens = {1.5f, 0.25f, 0.0625f, 12.5f, 40.5f, 100};
    call.avgsens = 0.6042f;
  }

  // Three topography points at x with elevations z, with the global
  // columns x 1000.25, 1002.75, 1005.5 and y 2000.5, 2001, 2001.5.
  void points(const std::vector<float>& x, const std::vector<float>& z) {
    const float gx[] = {1000.25f, 1002.75f, 1005.5f}, gy[] = {2000.5f, 2001, 2001.5f};
    for (size_t k = 0; k < 3; ++k) {
      s.xtopo[k] = x[k];
      s.ztopo[k] = z[k];
      s.xglobal[k] = gx[k];
      s.yglobal[k] = gy[k];
    }
  }

  // Three topography points under three electrodes, unit spacing 2, two
  // layers (bottoms 0.5 and 1.25 unit spacings, three blocks), and every
  // table of the topographic modelling. The electrode tables are held last
  // electrode first (first electrode first: x 0.25, 2.25, 4.25 and
  // elevation 9.75, 10.25, 11).
  void topography(bool global) {
    head("Topography", kWenner, 2.0f, 0.0f);
    s.iss = 3;
    s.ntopo = 3;
    s.tflag = 2;
    s.xtelec1 = 1;
    s.gcoord = global ? 1 : 0;
    points({0, 2, 4}, {10, 10.5f, 11.25f});
    layers({0.5f, 1.25f}, {{2}, {}});
    elecx = {4.25f, 2.25f, 0.25f};
    elecz = {11, 10.25f, 9.75f};
    call.topo.trendx0 = 1.5f;
    call.topo.trendz0 = 10.25f;
    call.topo.trendangle = 0.0625f;
    xtopow = {-0.5f, 1.5f, 3.5f};
    ztopow = {0, 0.25f, -0.25f};
    sctable2 = {0.125f, -0.25f, 0};
    sctable1 = {0, 1, 2.5f};
    call.topo.scparam1 = 2.5f;
    call.topo.scparam2 = -0.75f;
    call.topo.scscale = 1.25f;
    scelec = {1, 0.5f, 0};
    shift = {0.5f, 0.25f, 0.125f, 0.25f, 0.125f, 0.0625f, 0, 0, 0};
    call.topo.meshdamp = 0.375f;
    set.topodamp = 2.5f;
  }
};

// The text from the start of the settings summary on.
inline std::string fromsummary(const std::string& text) {
  const size_t at = text.find("INITIAL DAMPING FACTOR");
  return at == std::string::npos ? std::string() : text.substr(at);
}
// The text before the settings summary.
inline std::string beforesummary(const std::string& text) { return text.substr(0, text.find("INITIAL DAMPING FACTOR")); }

}  // namespace trailertest
