// The starting model of a run: the largest electrode separation, the
// homogeneous starting resistivity with its misfit (a time-lapse run's
// missing readings left out of both), the fixed regions and the time-lapse
// constraint weights of the regions.
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/pseudodepth.h"
#include "data/tracelog.h"
#include "forward/calgeofac.h"
#include "forward/clippoly.h"
#include "invert/iterstep.h"
#include "invert/startmodel.h"
#include "lsq/misfit.h"

// ---- the largest separation -----------------------------------------------------------------
int computesepmax(const SurveyData& s) {
  if (s.mdata <= 0) return 0;
  const size_t last = static_cast<size_t>(s.mdata - 1);
  const float alast = static_cast<float>(s.spacunits[last]);
  int sep = 0;
  switch (s.earray) {
    case kWenner: sep = iround(2.0f * alast); break;
    case kWennerBeta:
    case kWennerGamma: sep = iround(3.0f * alast); break;
    default: sep = iround(alast); break;
  }
  if (s.earray == kDipoleDipole || s.earray == kPoleDipole || s.earray == kWennerSchlumberger) {
    for (size_t i = 0; i < static_cast<size_t>(s.mdata); ++i) {
      const float a = static_cast<float>(s.spacunits[i]);
      const float n = s.nfac[i];
      float span = (n + 1.0f) * a;                          // Wenner-Schlumberger
      if (s.earray == kDipoleDipole) span = (n + 2.0f) * a;  // both dipoles and their gap
      if (s.earray == kPoleDipole) span = (std::fabs(n) + 1.0f) * a;
      if (iround(span) > sep) sep = iround(span);
    }
  }
  return sep < s.iss - 1 ? sep : s.iss - 1;
}

void findsepmax(DriverRun& run) {
  if (run.call.data->earray != kGeneralArray) run.sepmax = computesepmax(*run.call.data);
}

// ---- the homogeneous start -------------------------------------------------------------------
namespace {

// The value of datum i as the data file gave it (exact remote factors undone).
float filevalue(const SurveyData& s, int i) { return s.ares[static_cast<size_t>(i)] / fileratio(s, i); }

// Geometric mean of |file value| over the data; nonzero: only the data that are not 0.
float geometricmean(const SurveyData& s, bool nonzero) {
  double sum = 0;
  int count = 0;
  for (int i = 0; i < s.mdata; ++i) {
    const float v = std::fabs(filevalue(s, i));
    if (v == 0.0f && nonzero) continue;
    sum += std::log(static_cast<double>(v));
    ++count;
  }
  return count > 0 ? static_cast<float>(std::exp(sum / count)) : 1.0f;
}

}  // namespace

float geometricmean(const float* v, int count) {
  double sum = 0;
  for (int i = 0; i < count; ++i) sum += std::log(std::fabs(static_cast<double>(v[i])));
  return count > 0 ? static_cast<float>(std::exp(sum / count)) : 1.0f;
}

namespace {

// calgeofac over the run's data in the given mode: sfac receives the factors
// of the resistance mode, second the per-datum results.
float geofactors(DriverRun& run, int mode, int wkflag, float* sfac, float* second) {
  SurveyData& s = *run.call.data;
  return calgeofac(mode, sfac, s.nelec.data(), s.xc1.data(), s.zc1.data(), s.xc2.data(), s.zc2.data(), s.xp1.data(),
                   s.zp1.data(), s.xp2.data(), s.zp2.data(), wkflag, second, run.a.waterdepth.data(), s.ares.data(),
                   run.mdata, s.firstelec.data(), s.spacunits.data(), s.nfac.data(), s.earray,
                   s.dipolelen / s.unitspac);
}

// Geometric mean of |v| (mdata values) over the readings of the first data
// set that are present: a time-lapse run's missing readings take no part.
float presentmean(const DriverRun& run, const float* v) {
  std::vector<float> present;
  for (int i = 0; i < run.mdata; ++i)
    if (readingpresent(run, 0, i)) present.push_back(v[i]);
  return ::geometricmean(present.data(), static_cast<int>(present.size()));
}

}  // namespace

float waterstart(DriverRun& run) {
  const SurveyData& s = *run.call.data;
  const int m = run.mdata;
  std::vector<float> sfac(static_cast<size_t>(m)), second(static_cast<size_t>(m));
  if (run.kind != DriverKind::ip && run.set.invvariable == 1) {
    // Resistances: the factors turn the homogeneous value into resistances;
    // without water the electrodes sit just below the surface.
    if (run.wkflag == 0)
      for (int i = 0; i < run.iss; ++i) run.a.waterdepth[static_cast<size_t>(i)] = 0.00001f;
    float* factors = run.a.resfactor.size() > 0 ? run.a.resfactor.data() : sfac.data();
    const float mean = geofactors(run, 1, run.wkflag, factors, second.data());
    const float* d = s.ares.data();
    if (std::find(d, d + m, 0.0f) == d + m) return mean;
    // A reading of 0 (a time-lapse set's missing reading, or a value of a
    // single data set that the inversion fits) has no apparent resistivity
    // to average: its 0 would make the mean, and the start with it, 0, which
    // no modelling takes. The mean is of the other readings that calgeofac
    // takes (second stays 0 at a general-array datum it passes over for
    // want of a signal), as the mean of apparent resistivities leaves out
    // their zeros.
    float logsum = 0.0f;
    int taken = 0;
    for (int i = 0; i < m; ++i) {
      const float v = second[static_cast<size_t>(i)];
      if (d[i] == 0.0f || v == 0.0f) continue;
      logsum += std::log(v);
      ++taken;
    }
    return taken > 0 ? std::exp(logsum / static_cast<float>(taken)) : 1.0f;
  }
  if (run.wkflag == 0) return 0.0f;
  // With the water bottom given per electrode the data start the model as
  // they are (kalvrn7 only).
  if (run.kind == DriverKind::resistivity && s.waterbottom == 1) return presentmean(run, s.ares.data());
  const bool converted = run.wkflag == 1 || (run.wkflag == 3 && run.kind == DriverKind::resistivity);
  if (converted) {
    geofactors(run, 0, run.wkflag, sfac.data(), second.data());
    return presentmean(run, second.data());
  }
  // The data are divided by the factor of the water layer here and count as
  // surface data from now on.
  const float value = presentmean(run, s.ares.data());
  geofactors(run, 0, run.wkflag, sfac.data(), second.data());
  run.wkflag = 1;
  return value;
}

void homogeneousstart(DriverRun& run, float water) {
  const SurveyData& s = *run.call.data;
  const int m = run.mdata;
  const int inv = run.set.invvariable;
  const bool ip = run.kind == DriverKind::ip;
  const bool resistance = !ip && inv == 1;
  // The mean leaves out the zeros of apparent resistivities, and in a
  // time-lapse run, where a 0 is a missing reading, those of every form.
  run.sumrt = geometricmean(s, !ip && (inv == 2 || run.ntimes > 1));
  if (resistance || (water > 0 && (ip || inv == 0))) run.sumrt = water;
  float* calc = run.a.calc.data();
  const float* d = s.ares.data();
  double sum = 0;
  int present = 0;  // the readings the misfit is over
  for (int i = 0; i < m; ++i) {
    double term;
    if (resistance) {
      const size_t at = static_cast<size_t>(i);
      const float factor = run.a.resfactor.size() > at ? run.a.resfactor[at] : 0.0f;
      calc[i] = run.sumrt * factor / s.unitspac;
      term = std::fabs(2.0 * (d[i] - calc[i]) / (static_cast<double>(d[i]) + calc[i]));
    } else if (inv == 2 && run.kind == DriverKind::sip) {
      calc[i] = run.sumrt;
      term = std::fabs(2.0 * (d[i] - calc[i]) / (static_cast<double>(d[i]) + calc[i]));
    } else if (inv == 2) {
      calc[i] = run.sumrt;
      const float w = run.a.dataweight.size() > 0 ? run.a.dataweight[static_cast<size_t>(i)] : 1.0f;
      term = std::fabs((d[i] - run.sumrt) * w);
    } else {
      calc[i] = run.sumrt * fileratio(s, i);
      const double r = std::log(static_cast<double>(d[i]) / calc[i]);
      term = run.meanabs ? std::fabs(r) : r * r;
    }
    // A missing reading keeps its calculated value but has no misfit.
    if (!readingpresent(run, 0, i)) continue;
    sum += term;
    ++present;
  }
  if (ip) {
    std::vector<float> resid(static_cast<size_t>(m)), percent(static_cast<size_t>(m));
    run.rmslog = calrms(run.a.dataweight.size() > 0 ? run.a.dataweight.data() : nullptr, inv, run.meanabs, m,
                        resid.data(), d, calc, percent.data());
  } else if (present > 0) {
    run.rmslog = static_cast<float>(run.meanabs ? sum / present : std::sqrt(sum / present));
  }
  setuptrace(run, "%s\nsumrt %.3f rmslog %.5f\nrm[0] %9.5f", s.title, run.sumrt, run.rmslog,
             m > 0 ? calc[0] : 0.0f);
  if (water > 0 && !resistance) run.sumrt = water;
  for (int b = 0; b < run.nblocks; ++b) run.a.model[static_cast<size_t>(b)] = run.sumrt;
}

// ---- the regions ------------------------------------------------------------------------------
namespace {

// The four corners of block k (1-based) of layer i (1-based), unit spacings,
// in positive order.
struct Quad {
  float x[4], z[4];
};
Quad blockquad(const DriverRun& run, int k, int i) {
  const SurveyData& s = *run.call.data;
  const ModelGeometry& g = *run.call.model;
  float left, right;
  if (s.earray == kGeneralArray) {
    left = xelecpos(g.xblockf.data(), k, i, g.stride, run.call.elecx, s.iss);
    right = xelecpos(g.xblockf.data(), k + 1, i, g.stride, run.call.elecx, s.iss);
  } else {
    left = static_cast<float>(g.xblock[static_cast<size_t>(cmidx(k, i, g.stride))] - 1);
    right = static_cast<float>(g.xblock[static_cast<size_t>(cmidx(k + 1, i, g.stride))] - 1);
  }
  const float top = g.zd[static_cast<size_t>(i - 1)], bottom = g.zd[static_cast<size_t>(i)];
  Quad q{{left, right, right, left}, {top, top, bottom, bottom}};
  polyorient(4, q.x, q.z);
  return q;
}

// A region polygon in unit spacings, in positive order.
struct Region {
  std::vector<float> x, z;
};
Region makeregion(const float* fx, const float* fz, int nv, float xfirst, float unitspac) {
  Region r;
  for (int v = 0; v < nv; ++v) {
    r.x.push_back((fx[v] - xfirst) / unitspac);
    r.z.push_back(fz[v] / unitspac);
  }
  if (nv >= 3 && nv <= 8) polyorient(nv, r.x.data(), r.z.data());
  return r;
}

// Share of the block's area inside the region (0 when nothing of area remains).
float sharein(const Quad& q, const Region& r) {
  const int nv = static_cast<int>(r.x.size());
  float ox[16], oz[16];
  const int nc = clippoly(1, nv, r.x.data(), r.z.data(), 4, q.x, q.z, ox, oz);
  if (nc <= 2) return 0.0f;
  const float area = polyarea(4, q.x, q.z);
  return area > 0 ? polyarea(nc, ox, oz) / area : 0.0f;
}

// Calls visit(block index, quad) for every block in model order.
template <class Visit>
void eachblock(const DriverRun& run, Visit visit) {
  const ModelGeometry& g = *run.call.model;
  int b = 0;
  for (int i = 1; i <= g.nlayers; ++i)
    for (int k = 1; k <= g.nblay[static_cast<size_t>(i - 1)]; ++k, ++b) visit(b, blockquad(run, k, i));
}

}  // namespace

void mixfixedregions(const SurveyData& s, int nblocks, const float* cornerx, const float* cornerz, float* model,
                     float* blockweight, bool oneafteranother) {
  if (s.nregions <= 0) return;
  std::vector<Region> regions;
  int first = 0;
  for (int r = 0; r < s.nregions; ++r) {
    const int nv = s.regnvert[static_cast<size_t>(r)];
    regions.push_back(makeregion(&s.regx[static_cast<size_t>(first)], &s.regz[static_cast<size_t>(first)], nv,
                                 s.xfirst, s.unitspac));
    first += nv;
  }
  auto quadof = [&](size_t at) {
    Quad q;
    for (int j = 0; j < 4; ++j) q.x[j] = cornerx[4 * at + j], q.z[j] = cornerz[4 * at + j];
    polyorient(4, q.x, q.z);
    return q;
  };
  if (oneafteranother) {
    // Each region on the values the one before left.
    for (size_t r = 0; r < regions.size(); ++r)
      for (int b = 0; b < nblocks; ++b) {
        const size_t at = static_cast<size_t>(b);
        const float f = sharein(quadof(at), regions[r]);
        if (f <= 0) continue;
        model[at] = static_cast<float>(std::exp((1 - f) * std::log(static_cast<double>(model[at])) +
                                                f * std::log(static_cast<double>(s.regres[r]))));
        if (blockweight) blockweight[at] = (1 - f) * blockweight[at] + f * s.regweight[r];
      }
    return;
  }
  for (int b = 0; b < nblocks; ++b) {
    const size_t at = static_cast<size_t>(b);
    const Quad q = quadof(at);
    double lnsum = 0, weight = 0, inside = 0;
    for (int r = 0; r < s.nregions; ++r) {
      const float f = sharein(q, regions[static_cast<size_t>(r)]);
      if (f <= 0) continue;
      lnsum += f * std::log(static_cast<double>(s.regres[static_cast<size_t>(r)]));
      weight += f * s.regweight[static_cast<size_t>(r)];
      inside += f;
    }
    if (inside <= 0) continue;
    const double rest = inside < 1 ? 1 - inside : 0;
    lnsum += rest * std::log(static_cast<double>(model[at]));
    weight += rest;
    model[at] = static_cast<float>(std::exp(lnsum));
    if (blockweight) blockweight[at] = static_cast<float>(weight);
  }
}

void applyfixedregions(DriverRun& run) {
  const SurveyData& s = *run.call.data;
  if (s.nregions <= 0) return;
  msgbeep();
  const size_t n = static_cast<size_t>(run.nblocks);
  std::vector<float> cx(4 * n), cz(4 * n);
  eachblock(run, [&](int b, const Quad& q) {
    for (int j = 0; j < 4; ++j) cx[4 * static_cast<size_t>(b) + j] = q.x[j], cz[4 * static_cast<size_t>(b) + j] = q.z[j];
  });
  // deconsip takes the regions one after another; the surface drivers at once.
  mixfixedregions(s, run.nblocks, cx.data(), cz.data(), run.a.model.data(), run.a.blockweight.data(),
                  run.kind == DriverKind::sip);
}

void applytimeweights(DriverRun& run) {
  const InversionRun& c = run.call;
  if (run.ntimes <= 1 || c.nregions <= 0) return;
  msgbeep();
  const SurveyData& s = *c.data;
  std::vector<Region> regions;
  int first = 0;
  for (int r = 0; r < c.nregions; ++r) {
    regions.push_back(makeregion(c.tlregx + first, c.tlregz + first, c.tlregnv[r], s.xfirst, s.unitspac));
    first += c.tlregnv[r];
  }
  eachblock(run, [&](int b, const Quad& q) {
    float w = c.tlweight;
    for (int r = 0; r < c.nregions; ++r) {
      const float f = sharein(q, regions[static_cast<size_t>(r)]);
      if (f <= 0) continue;
      w = f > 0.8f ? c.tlregweight[r] : w * (1 - f) + f * c.tlregweight[r];
    }
    run.a.tlblockweight[static_cast<size_t>(b)] = w;
  });
}
