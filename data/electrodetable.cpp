// The electrode table of a data set: the grid positions of standard-array data, and for the general array the rounding, repeats, small signals, model spacing, normalisation, geometric factors, pseudodepths and the table itself.
//
// Sections: 1 look-ups and gaps, 2 standard arrays, 3 general array: repeats
// and small signals, 4 general array: spacing, normalisation and factors,
// 5 general array: the table, 6 general array: indices after the level sort.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "data/ipconvert.h"
#include "data/numeric.h"
#include "data/pseudodepth.h"
#include "data/readstate.h"
#include "data/tracelog.h"
#include "platform/dialogs.h"

// ---- 1. look-ups and gaps -------------------------------------------------------------
int nearestidx(float x, const float* table, int n) {
  int best = 1;
  float bestd = std::fabs(x - table[0]);
  for (int k = 1; k < n; ++k) {
    const float d = std::fabs(x - table[k]);
    if (d < bestd) {
      bestd = d;
      best = k + 1;
    }
  }
  return best;
}

int nearestidxsorted(float x, const float* table, int n) {
  // The distance falls towards the insertion point from both sides, so the
  // nearest entry is one of its two neighbours; equal distances further left
  // sit next to it and the first of them wins, as in the linear search.
  const int p = static_cast<int>(std::lower_bound(table, table + n, x) - table);
  auto dist = [&](int k) { return std::fabs(x - table[k]); };
  if (p == 0) return 1;
  int k = p - 1;
  if (p < n && dist(p) < dist(k)) return p + 1;
  const float d = dist(k);
  while (k > 0 && dist(k - 1) == d) --k;
  return k + 1;
}

float smallestgap(const float* x, int n) {
  if (n < 2) return 0;
  std::vector<float> v(x, x + n);
  std::sort(v.begin(), v.end());
  float best = 0;
  for (int i = 1; i < n; ++i) {
    const float d = std::fabs(v[static_cast<size_t>(i)] - v[static_cast<size_t>(i) - 1]);
    if (d > 0 && (best == 0 || d < best)) best = d;
  }
  return best;
}

// ---- 2. standard arrays ----------------------------------------------------------------
void standardelectrodes(int earray, int f, int k, float n, int pos[4], int64_t& last) {
  const int64_t F = f, K = k;
  auto r = [](double v) { return int64_t{iround(static_cast<float>(v))}; };
  int64_t c1 = 0, c2 = 0, p1 = 0, p2 = 0;
  switch (earray) {
    case kWenner: c1 = F, c2 = F + 3 * K, p1 = F + K, p2 = F + 2 * K, last = F + 3 * K; break;
    case kWennerBeta: c1 = F + K, c2 = F, p1 = F + 2 * K, p2 = F + 3 * K, last = F + 3 * K; break;
    case kWennerGamma: c1 = F, c2 = F + 2 * K, p1 = F + K, p2 = F + 3 * K, last = F + 3 * K; break;
    case kPolePole:
    case kEquatorialDipole: c1 = F, p1 = F + K, last = F + K; break;
    case kPoleDipole:
      if (n > 0) {
        c1 = F, p1 = F + r(double{n} * K), p2 = F + r((double{n} + 1) * K), last = p2;
      } else {
        c1 = F + r((std::fabs(double{n}) + 1) * K), p1 = F + K, p2 = F, last = c1;
      }
      break;
    case kWennerSchlumberger:
      c1 = F, c2 = F + r((2.0 * n + 1) * K), p1 = F + r(double{n} * K), p2 = F + r((double{n} + 1) * K), last = c2;
      break;
    default:  // dipole-dipole
      c1 = F + K, c2 = F, p1 = F + r((double{n} + 1) * K), p2 = F + r((double{n} + 2) * K), last = p2;
      break;
  }
  // Positions far beyond any capacity are held at a bound that every
  // capacity check refuses, so that no sum can overflow.
  constexpr int64_t kBound = int64_t{1} << 30;
  auto clampi = [&](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kBound, kBound)); };
  pos[0] = clampi(c1), pos[1] = clampi(c2), pos[2] = clampi(p1), pos[3] = clampi(p2);
  last = std::clamp<int64_t>(last, -kBound, kBound);
}

namespace {

// ---- 3. general array: repeats and small signals -----------------------------------------------

// Number of the electrodes C1, C2, P1, P2 a datum has, by its nelec: which
// of the four are present.
bool present(int ne, int e) { return e == 0 || e == 2 || (e == 3 && ne >= 3) || (e == 1 && ne == 4); }

float coord(const SurveyData& s, size_t i, int e) {
  switch (e) {
    case 0: return s.xc1[i];
    case 1: return s.xc2[i];
    case 2: return s.xp1[i];
    default: return s.xp2[i];
  }
}

void tracepositions(const SurveyData& s, const char* head) {
  tracelogf(traceflag, "%s", head);
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    tracelogf(traceflag, "%4d %8.2f %8.2f %8.2f %8.2f\n", i, s.xc1[d], s.xc2[d], s.xp1[d], s.xp2[d]);
  }
}

// Two electrodes of data point number that the rounding put at one place x,
// written at xe and xf: the message says how to keep the written positions.
void roundedtogether(ReadState& r, int number, int e, int f, float xe, float xf, float x) {
  static const char* const names[4] = {"C1", "C2", "P1", "P2"};
  // As many decimals as show the two written positions apart.
  int places = 2;
  while (places < 6 && strf("%.*f", places, xe) == strf("%.*f", places, xf)) ++places;
  const std::string we = strf("%.*f", places, xe), wf = strf("%.*f", places, xf);
  readererror(r,
              strf("Error in data point %d!\nThe %s and %s electrodes, written at x = %s\nand x = %s, are both "
                   "located at x = %.2f\nonce the positions are rounded. Choose\n\"Do not shift electrodes\" under "
                   "File, \"Round up\nposition of electrodes\" to keep the positions\nas the file writes them.",
                   number, names[e], names[f], we.c_str(), wf.c_str(), x),
              "Data Error",
              {strf("Error in data point %d! The %s and %s electrodes, written at x = %s and x = %s, are both located "
                    "at x = %.2f once the positions are rounded.",
                    number, names[e], names[f], we.c_str(), wf.c_str(), x),
               "Choose \"Do not shift electrodes\" under File, \"Round up position of electrodes\" to keep the "
               "positions as the file writes them."});
}

// Moves every datum so that its C1 lies on the grid of the unit spacing;
// false when that puts two electrodes of a datum at one place.
bool roundpositions(ReadState& r) {
  SurveyData& s = r.s;
  float xmin = s.xc1[0];
  float dmin = 0;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int ne = s.nelec[d];
    for (int e = 0; e < 4; ++e) {
      if (!present(ne, e)) continue;
      xmin = std::min(xmin, coord(s, d, e));
      for (int f = e + 1; f < 4; ++f) {
        if (!present(ne, f)) continue;
        // Two electrodes of a datum at one x (different depths) give no spacing.
        const float dd = std::fabs(coord(s, d, e) - coord(s, d, f));
        if (dd > 0 && (dmin == 0 || dd < dmin)) dmin = dd;
      }
    }
  }
  if (dmin > 0 && s.unitspac > 1.001f * dmin) s.unitspac = dmin;
  const float us = s.unitspac;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const float u = (s.xc1[d] - xmin) / us;
    const float shift = (u - static_cast<float>(iround(u))) * us;
    const float written[4] = {s.xc1[d], s.xc2[d], s.xp1[d], s.xp2[d]};
    for (std::vector<float>* v : {&s.xc1, &s.xc2, &s.xp1, &s.xp2}) (*v)[d] = round1((*v)[d] - shift);
    // The rounding to one decimal may put two electrodes of the datum at
    // one place, which no modelling can take; the file's own positions are
    // apart (the data lines refuse them otherwise).
    const int ne = s.nelec[d];
    for (int e = 0; e < 4; ++e)
      for (int f = e + 1; f < 4; ++f)
        if (present(ne, e) && present(ne, f) && std::fabs(coord(s, d, e) - coord(s, d, f)) < 0.001f * us) {
          roundedtogether(r, r.datumno[d], e, f, written[e], written[f], coord(s, d, e));
          return false;
        }
  }
  return true;
}

// The user's decision about repeats, asked the first time in a read.
void askrepeats(ReadState& r, int kept, size_t i, size_t j) {
  SurveyData& s = r.s;
  RepeatDialogState st;
  st.repchoice = &s.repchoice;
  std::snprintf(st.lines[0], sizeof st.lines[0], "Data points %d and %d with C1 and", kept, static_cast<int>(j) + 1);
  std::snprintf(st.lines[1], sizeof st.lines[1], "P1 x-location of %.2f and %.2f", s.xc1[i], s.xp1[i]);
  std::snprintf(st.lines[2], sizeof st.lines[2], "have the same horizontal location!");
  r.ui.dialog(kRepeatDataDiaBox, &RepeatDataDiaProc, reinterpret_cast<plat::LParam>(&st));
  takerepeatchoice(r);
}

// Datum points with the same number of electrodes at exactly the same x are
// repeats of the first of them. Found by sorting the datum points on their
// positions, which groups the repeats of each datum in index order.
void removerepeats(ReadState& r) {
  SurveyData& s = r.s;
  const int n = s.mdata;
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  auto key = [&](int i, int e) { return present(s.nelec[static_cast<size_t>(i)], e) ? coord(s, static_cast<size_t>(i), e) : 0.0f; };
  auto less = [&](int i, int j) {
    if (s.nelec[static_cast<size_t>(i)] != s.nelec[static_cast<size_t>(j)])
      return s.nelec[static_cast<size_t>(i)] < s.nelec[static_cast<size_t>(j)];
    for (int e : {0, 2, 3, 1}) {
      const float a = key(i, e), b = key(j, e);
      if (a < b) return true;
      if (b < a) return false;
    }
    return i < j;
  };
  std::sort(order.begin(), order.end(), less);
  // first[i]: the first datum of i's group of repeats.
  std::vector<int> first(static_cast<size_t>(n));
  for (int p = 0; p < n; ++p) {
    const int i = order[static_cast<size_t>(p)];
    if (p == 0) {
      first[static_cast<size_t>(i)] = i;
      continue;
    }
    const int prev = order[static_cast<size_t>(p) - 1];
    bool same = s.nelec[static_cast<size_t>(prev)] == s.nelec[static_cast<size_t>(i)];
    for (int e : {0, 2, 3, 1}) same = same && key(prev, e) == key(i, e);
    first[static_cast<size_t>(i)] = same ? first[static_cast<size_t>(prev)] : i;
  }
  for (int i = 0; i < n; ++i) r.keep[static_cast<size_t>(i)] = 1;
  bool removed = false;
  for (int j = 0; j < n; ++j) {
    const int i = first[static_cast<size_t>(j)];
    if (i == j) continue;
    if (!r.batch && s.repstate == 0) askrepeats(r, i + 1, static_cast<size_t>(i), static_cast<size_t>(j));
    if (r.batch) s.repstate = -1;
    if (s.repstate != -1) continue;
    mergerepeat(s, static_cast<size_t>(i), static_cast<size_t>(j), true);
    r.keep[static_cast<size_t>(j)] = 0;
    removed = true;
  }
  if (removed) compactdata(r);
}

// Drops readings whose geometric-factor term is too small against the largest.
bool removesmallsignals(ReadState& r) {
  SurveyData& s = r.s;
  const int n = s.mdata;
  if (s.cylflag)
    for (int i = 0; i < n; ++i) r.g[static_cast<size_t>(i)] = 1.0f;
  float gmax = 0;
  for (int i = 0; i < n; ++i) gmax = std::max(gmax, std::fabs(r.g[static_cast<size_t>(i)]));
  const float threshold = r.set.borecutoff * gmax;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const size_t d = static_cast<size_t>(i);
    const float G = std::fabs(r.g[d]);
    r.keep[d] = (G > 0 && s.ares[d] > 0 && G > threshold) ? 1 : 0;
    kept += r.keep[d];
  }
  if (kept == n) return true;
  const std::string text = strf("The original mixed array data set had\n%d datum points. The reduced data set\nafter "
                                "removing suspicious measurements\nhas %d datum points.",
                                n, kept);
  if (kept == 0) {
    r.ui.beep();
    readerbox(r, text + "\n\nAll the data points have been eliminated!", "Data Error", plat::kMbOk | plat::kMbIconWarning);
    return false;
  }
  readerbox(r, text, "Data Change", plat::kMbOk | plat::kMbIconWarning);
  compactdata(r);
  return true;
}

// ---- 4. general array: spacing, normalisation and factors --------------------------------------

// Smallest positive distance between two electrodes of the set, starting
// from the first datum's C1-P1 (P1-P2 with 3 or 4 electrodes) distance.
float electrodespacing(ReadState& r) {
  SurveyData& s = r.s;
  const float start = s.nelec[0] >= 3 ? std::fabs(s.xp1[0] - s.xp2[0]) : std::fabs(s.xc1[0] - s.xp1[0]);
  // Zero distances are passed over, so a start of 0 is never replaced; every
  // other pair of electrodes is compared, which the smallest gap between
  // the sorted positions gives at once.
  if (start == 0) return 0;
  float* xs = r.ftmp.data();
  int count = 0;
  for (int i = 0; i < s.mdata; ++i)
    for (int e = 0; e < 4; ++e)
      if (present(s.nelec[static_cast<size_t>(i)], e)) xs[count++] = coord(s, static_cast<size_t>(i), e);
  const float gap = smallestgap(xs, count);
  return gap > 0 && gap < start ? gap : start;
}

double dist3(double x1, double y1, double z1, double x2, double y2, double z2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2) + (z1 - z2) * (z1 - z2));
}

void normaliseandfactors(ReadState& r) {
  SurveyData& s = r.s;
  const int n = s.mdata;
  const float us = s.unitspac, xf = s.xfirst;
  for (int i = 0; i < n; ++i) {
    const size_t d = static_cast<size_t>(i);
    for (std::vector<float>* v : {&s.xc1, &s.xc2, &s.xp1, &s.xp2}) (*v)[d] = ((*v)[d] - xf) / us;
    for (std::vector<float>* v : {&s.zc1, &s.zc2, &s.zp1, &s.zp2}) (*v)[d] = (*v)[d] / us;
  }
  // Remote electrodes in the same units, for the factors below only; y is a
  // distance off the line and is only scaled.
  const double c2x = (double{s.farcopy[0]} - xf) / us, c2y = double{s.farcopy[1]} / us, c2z = double{s.zfarc2} / us;
  const double p2x = (double{s.farcopy[2]} - xf) / us, p2y = double{s.farcopy[3]} / us, p2z = double{s.zfarp2} / us;
  const bool surfacedist = s.xloctype == 2;
  auto rxz = [&](float x1, float z1, float x2, float z2) {
    const double dx = double{x1} - x2, dz = surfacedist ? 0.0 : double{z1} - z2;
    return std::sqrt(dx * dx + dz * dz);
  };
  for (int i = 0; i < n; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int ne = s.nelec[d];
    const double r1 = rxz(s.xc1[d], s.zc1[d], s.xp1[d], s.zp1[d]);
    double r2 = ne >= 3 ? rxz(s.xc1[d], s.zc1[d], s.xp2[d], s.zp2[d]) : 100000.0;
    double r3 = ne == 4 ? rxz(s.xc2[d], s.zc2[d], s.xp1[d], s.zp1[d]) : 200000.0;
    double r4 = ne == 4 ? rxz(s.xc2[d], s.zc2[d], s.xp2[d], s.zp2[d]) : 300000.0;
    if (ne == 2) s.xmid[d] = (s.xc1[d] + s.xp1[d]) * 0.5f;
    else if (ne == 3) s.xmid[d] = (s.xc1[d] + s.xp2[d]) * 0.5f;
    else s.xmid[d] = (s.xc1[d] + s.xp1[d] + s.xc2[d] + s.xp2[d]) * 0.25f;
    float psd = round3(gendepth(static_cast<float>(r1), static_cast<float>(r2), static_cast<float>(r3),
                                static_cast<float>(r4), ne));
    if (i >= 2 && std::fabs(psd - s.psdepth[d - 1]) <= 0.0021f) psd = s.psdepth[d - 1];
    s.psdepth[d] = psd;
    double S = 1.0 / r1;
    if (ne >= 3) S -= 1.0 / r2;
    if (ne == 4) S += -1.0 / r3 + 1.0 / r4;
    s.gfactor[d] = static_cast<float>(6.28318 / S);
    s.gfactor[static_cast<size_t>(n) + d] = s.gfactor[d];
    if (s.farflag == 1 && ne < 4) {
      r3 = dist3(s.xp1[d], 0, s.zp1[d], c2x, c2y, c2z);
      if (ne == 3) {
        r4 = dist3(s.xp2[d], 0, s.zp2[d], c2x, c2y, c2z);
      } else {
        r4 = dist3(p2x, p2y, p2z, c2x, c2y, c2z);
        r2 = dist3(s.xc1[d], 0, s.zc1[d], p2x, p2y, p2z);
      }
      s.gfactor[static_cast<size_t>(n) + d] = static_cast<float>(6.28318 / (1.0 / r1 - 1.0 / r2 - 1.0 / r3 + 1.0 / r4));
    }
    if (r.meastype == 1)
      for (int k = 0; k < s.ntime; ++k) s.ares[static_cast<size_t>(k) * n + d] *= s.gfactor[d];
  }
  if (traceflag == 1) {
    tracelogf(traceflag, "kalv5w after normalisation electrodes x  psdepth\n");
    for (int i = 0; i < n; ++i) {
      const size_t d = static_cast<size_t>(i);
      tracelogf(traceflag, "%4d %8.2f %8.2f %8.2f %8.2f  %10.5f\n", i, s.xc1[d], s.xc2[d], s.xp1[d], s.xp2[d],
                s.psdepth[d]);
    }
  }
}

// ---- 5. general array: the table -------------------------------------------------------------------
bool buildtable(ReadState& r) {
  SurveyData& s = r.s;
  const int n = s.mdata;
  float* tx = r.tabx.data();
  float* tz = r.tabz.data();
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int ne = s.nelec[d];
    tx[count] = s.xc1[d], tz[count++] = s.zc1[d];
    tx[count] = s.xp1[d], tz[count++] = s.zp1[d];
    if (ne >= 3) tx[count] = s.xp2[d], tz[count++] = s.zp2[d];
    if (ne == 4) tx[count] = s.xc2[d], tz[count++] = s.zc2[d];
  }
  plat::WorkBuffer<int> perm(static_cast<size_t>(count));
  if (!perm.ok()) return false;
  sortfidx(1, tx, perm.data(), count);
  permfloat(tz, r.ftmp.data(), perm.data(), count);
  int m = 0;
  for (int k = 0; k < count; ++k)
    if (m == 0 || tx[k] > tx[m - 1]) {
      tx[m] = tx[k];
      tz[m] = tz[k];
      ++m;
    }
  tracelogf(traceflag, "Number of electrodes found %d\n", m);
  if (s.halfspac == 1 && m > 1) {
    tracelogf(traceflag, "Original number of electrodes %d\n", m);
    for (int k = m - 1; k >= 0; --k) {
      tx[2 * k] = tx[k];
      tz[2 * k] = tz[k];
    }
    for (int k = 0; k + 1 < m; ++k) {
      tx[2 * k + 1] = 0.5f * (tx[2 * k] + tx[2 * k + 2]);
      tz[2 * k + 1] = 0.5f * (tz[2 * k] + tz[2 * k + 2]);
    }
    m = 2 * m - 1;
    tracelogf(traceflag, "New number of electrodes %d\n", m);
  }
  if (s.ncylelec > 0 && s.ncylelec < m) m = s.ncylelec;
  s.iss = m;
  if (s.iss > s.cap.maxelec) {
    readerbox(r, strf("Number of electrodes found is %d.\nMaximum number of electrodes allowed is %d.", s.iss,
                      s.cap.maxelec),
              "Data Warning", plat::kMbOk | plat::kMbIconWarning);
    if (s.iss > s.cap.maxdata) {
      readerbox(r,
                "You need to trim your data manually\nbefore this program can process it.\nIf this data set is from a "
                "mobile surveying\nsystem, you might like to use the option\nto round up the position of the "
                "electrodes\nto reduce the number of different\nelectrode positions.",
                "Data Error", plat::kMbOk | plat::kMbIconWarning);
      return false;
    }
  }
  tracelogf(traceflag, "kalv5w halfspac %d iss %d\n", s.halfspac, s.iss);
  for (int k = 0; k < s.iss; ++k) {
    s.xelec[static_cast<size_t>(k)] = tx[k];
    tracelogf(traceflag, "%4d %8.2f\n", k, tx[k]);
    s.xtopo[static_cast<size_t>(k)] = s.xfirst + s.unitspac * tx[k];
    s.ztopo[static_cast<size_t>(k)] = s.unitspac * tz[k];
  }
  return true;
}

}  // namespace

bool electrodetable(ReadState& r) {
  SurveyData& s = r.s;
  tracepositions(s, "kalv5w original electrodes x\n");
  if (r.set.roundpos == 1 && !roundpositions(r)) return false;
  tracepositions(s, "kalv5w after rounding electrodes x\n");
  tracelogf(traceflag, "checking for different number of electrode j %d\n", s.nelec[0]);
  r.mixed = false;
  for (int i = 1; i < s.mdata; ++i)
    if (s.nelec[static_cast<size_t>(i)] != s.nelec[0]) r.mixed = true;
  removerepeats(r);
  if (!removesmallsignals(r)) return false;

  float xmin = s.xc1[0];
  for (int i = 0; i < s.mdata; ++i)
    for (int e = 0; e < 4; ++e)
      if (present(s.nelec[static_cast<size_t>(i)], e)) xmin = std::min(xmin, coord(s, static_cast<size_t>(i), e));
  s.xfirst = xmin;

  const float dsep = electrodespacing(r);
  s.halfspac = 0;
  if (dsep / 1.9f >= s.unitspac) {
    s.halfspac = 1;
    drawline(r, "Model with half the unit electrode spacing is used");
  } else if (1.001f * dsep < s.unitspac) {
    readerbox(r, strf("The minimum spacing between two electrodes\ngiven in your data file is %.2f. However,\nthis is "
                      "greater than the actual minimum\nspacing in your data set which is %.1f.\nPlease correct this "
                      "value if you have problems\nin processing this data set.",
                      s.unitspac, dsep),
              "Electrode spacing warning", plat::kMbOk | plat::kMbIconWarning);
  }
  tracepositions(s, "kalv5w before normalisation electrodes x\n");
  normaliseandfactors(r);
  return buildtable(r);
}

// ---- 6. general array: indices after the level sort ---------------------------------------------------
void electrodeindices(ReadState& r) {
  SurveyData& s = r.s;
  r.ui.status("Checking electrodes positions");
  const float* table = s.xelec.data();
  int spread = 1;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int ne = s.nelec[d];
    int* idx = s.elecidx.data() + 4 * d;
    idx[0] = nearestidxsorted(s.xc1[d], table, s.iss);
    idx[1] = ne == 4 ? nearestidxsorted(s.xc2[d], table, s.iss) : 0;
    idx[2] = nearestidxsorted(s.xp1[d], table, s.iss);
    idx[3] = ne >= 3 ? nearestidxsorted(s.xp2[d], table, s.iss) : 0;
    spread = std::max(spread, std::abs(idx[0] - idx[2]));
    if (ne >= 3) spread = std::max(spread, std::abs(idx[0] - idx[3]));
    if (ne == 4) spread = std::max({spread, std::abs(idx[1] - idx[2]), std::abs(idx[1] - idx[3])});
  }
  s.maxspread = spread;
  reversef(s.iss, s.xelec.data());
  r.topotype = 0;
  s.xtelec1 = 1;
  for (int k = 1; k < s.iss; ++k)
    if (s.ztopo[static_cast<size_t>(k)] != s.ztopo[0]) r.topotype = s.xloctype == 2 ? 2 : 1;
}
