// The half-space Jacobian from a support file (gradhalf) with its file access
// (readpdw), pair index (pdpotidx) and the composition of a layer's rows.
//
// Sections: 1 messages, 2 file access, 3 the datum electrodes and pairs,
// 4 the block sums of a layer, 5 the composition of a layer, 6 gradhalf.
#include "forward/gradhalf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/chunkio.h"
#include "data/numeric.h"
#include "data/progress.h"
#include "forward/layerdepths.h"
#include "lsq/engineservices.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/workers.h"
#include "state/inversionsettings.h"

namespace {

// ---- 1. messages ----------------------------------------------------------------------------
constexpr const char* kFallback =
    "The program will now use the\nfinite-difference or finite-element\nmethod to calculate the Jacobian matrix.";

void box(plat::Window owner, const std::string& text, const char* caption = "Error Message") {
  plat::messagebox(owner, text.c_str(), caption, plat::kMbOk | plat::kMbIconWarning);
}

std::string format(const char* f, long x, long y = 0) {
  char t[256];
  std::snprintf(t, sizeof t, f, x, y);
  return t;
}

std::string withtext(const char* f, const char* s) {
  char t[1024];
  std::snprintf(t, sizeof t, f, s ? s : "");
  return t;
}

// Support-file header values the reader cannot use are an unreadable header.
constexpr int kHeaderError = 1;
constexpr int kRecordRead = 20, kSkipBefore = 21, kSkipAfter = 22;

}  // namespace

// ---- 2. file access ---------------------------------------------------------------------------

int readpdw(int& nrec, long skip, std::FILE* f, int mode, float* depth, int capacity, int& maxelec, int& nl,
            int& reclen, float* record) {
  // The process priority is gradhalf's, for the whole call.
  if (mode == 0) {
    int len = 0;
    const int rc = readpd(f, nl, maxelec, len, nrec, depth, capacity);
    reclen = len;
    // Depths beyond the buffer would leave the file short of its records.
    return rc != 0 || nl + 1 > capacity ? 1 : 0;
  }
  if (mode == 1) return freadfloats(f, record, reclen) == reclen ? 0 : 2;
  return std::fseek(f, skip, SEEK_CUR) == 0 ? 0 : 3;
}

int pdpotidx(int i, int j, int t, const int* offsets, const int* seplist, plat::Window owner) {
  if (i == j) {
    plat::messagebeep(0);
    box(owner, "Current & potential electrodes are at the same place!");
    return 1;
  }
  const int lo = std::min(i, j), hi = std::max(i, j);
  for (int q = 0; q < t; ++q)
    if (seplist[q] == hi - lo) return lo + offsets[q];
  return 0;
}

namespace {

// ---- 3. the datum electrodes and pairs -----------------------------------------------------------
struct HalfElec {
  int c1 = 0, c2 = 0, p1 = 0, p2 = 0;
  int pairs = 4;  // 1: (C1, P1); 2: (C1, P1), (C1, P2); 4: all four
};

// The array types the half-space Jacobian knows; any other code is taken as dipole-dipole.
int family(int earray) {
  switch (earray) {
    case 1: case 3: case 4: case 5: case 6: case 7: case 8: return earray;
    default: return 5;
  }
}

HalfElec halfelec(int earray, int e, int a, float n) {
  const float fa = static_cast<float>(a), an = std::fabs(n);
  HalfElec h;
  switch (family(earray)) {
    case 1: h = {e, e + 3 * a, e + a, e + 2 * a, 4}; break;
    case 3: h = {e, e + 2 * a, e + a, e + 3 * a, 4}; break;
    case 4: case 8: h = {e, 0, e + a, 0, 1}; break;
    case 6:
      if (n >= 0.0f) h = {e, 0, e + iround(an * fa), e + iround((an + 1.0f) * fa), 2};
      else h = {e + a + iround(an * fa), 0, e + a, e, 2};
      break;
    case 7: {
      const int p1 = e + iround(n * fa), p2 = p1 + a;
      h = {e, p2 + iround(n * fa), p1, p2, 4};
      break;
    }
    default: h = {e + a, e, e + iround((n + 1.0f) * fa), e + iround((n + 2.0f) * fa), 4}; break;
  }
  return h;
}

// Sets the flags of the separations the first datum of a level uses.
void flagseparations(int earray, int a, float n, int* flags, int maxsep) {
  const float fa = static_cast<float>(a), an = std::fabs(n);
  auto flag = [&](int s) {
    if (s >= 1 && s <= maxsep) flags[s - 1] = 1;
  };
  switch (family(earray)) {
    case 1: flag(a); flag(2 * a); break;
    case 3: flag(a); flag(3 * a); break;
    case 4: case 8: flag(a); break;
    case 6: case 7: flag(iround(an * fa)); flag(iround((an + 1.0f) * fa)); break;
    default: flag(iround(an * fa)); flag(iround((an + 1.0f) * fa)); flag(iround((an + 2.0f) * fa)); break;
  }
}

// ---- 4. the block sums of a layer ------------------------------------------------------------------
// Sum of the record over the cells from electrode position m to b of the
// pair whose left electrode is e and separation s: cells right of e are
// R[x - e], cells left of it R[s + e - x - 1]. Values beyond the record are 0.
float cellsum(const float* rec, int reclen, int s, int e, int m, int b) {
  auto run = [&](int from, int to) {
    long double sum = 0.0L;
    for (int k = std::max(from, 0); k <= std::min(to, reclen - 1); ++k) sum += rec[k];
    return sum;
  };
  long double v;
  if (m >= e) v = run(m - e, b - e - 1);
  else if (b < e) v = run(s + e - b, s + e - m - 1);
  else v = run(0, b - e - 1) + run(s, s + e - m - 1);
  return static_cast<float>(v);
}

// ---- 5. the composition of a layer ------------------------------------------------------------------
// Geometric factor of a datum with the single-precision constants of the half-space Jacobian.
float halffactor(int earray, int a, float n, float dipolelen) {
  constexpr float kPi = 3.1415925f, k2Pi = 6.2831850f, k3Pi = 9.4247770f;
  const float fa = static_cast<float>(a), an = std::fabs(n);
  switch (family(earray)) {
    case 1: case 4: return k2Pi * fa;
    case 3: return k3Pi * fa;
    case 6: return k2Pi * an * (an + 1.0f) * fa;
    case 7: return kPi * n * (n + 1.0f) * fa;
    case 8: {
      const float h = std::sqrt(fa * fa + dipolelen * dipolelen);
      return k2Pi * fa * h / (h - fa);
    }
    default: return kPi * n * (n + 1.0f) * (n + 2.0f) * fa;
  }
}

// The Jacobian values of the data first .. last for the blocks of one layer.
//   F       pair-block matrix, element (used pair r, block l), 1-based, at (r - 1) + ldf (l - 1)
//   pairs   size 4 mdata: used-pair numbers (C1P1, C2P1, C1P2, C2P2) of datum i at 4(i - 1)..
//   value(i, l, v) receives each value (datum and block 1-based)
template <class Sink>
void composelayer(const HalfSpaceCall& c, const float* F, int ldf, int count, const int* pairs, int first, int last,
                  Sink value) {
  const int fam = family(c.earray);
  for (int i = first; i <= last; ++i) {
    const int a = c.spacing[i - 1];
    const float n = c.nfac[i - 1];
    float k = halffactor(c.earray, a, n, c.dipolelen);
    float factor;
    if (c.mode == 1) factor = c.rho * c.weight[i - 1];
    else if (c.mode == 2) factor = k * c.rho * c.weight[i - 1];
    else factor = k;
    const int* pr = pairs + 4 * (i - 1);
    for (int l = 1; l <= count; ++l) {
      const float* col = F + static_cast<size_t>(ldf) * (l - 1) - 1;
      const float f11 = col[pr[0]], f21 = col[pr[1]], f12 = col[pr[2]], f22 = col[pr[3]];
      long double d;
      switch (fam) {
        case 4: case 8: d = f11; break;
        case 6: d = static_cast<long double>(f11) - f12; break;
        case 5: case 7: {
          const float t1 = f11 - f21;
          const float t2 = t1 - f12;
          d = static_cast<long double>(t2) + f22;
          break;
        }
        default: d = static_cast<long double>(f11) - f21 - f12 + f22; break;
      }
      value(i, l, static_cast<float>(factor * d));
    }
  }
}

// ---- 6. gradhalf ----------------------------------------------------------------------------------------
class HalfSpace {
 public:
  explicit HalfSpace(const HalfSpaceCall& c) : c_(c) {}
  ~HalfSpace() {
    if (pd_) std::fclose(pd_);
    if (jf_) std::fclose(jf_);
  }
  int run();

 private:
  int header();
  int pairs();
  int layer(int j, int firstblock, float f);
  void blocksums(int j, int q, int e0, int count, float f);

  const HalfSpaceCall& c_;
  std::FILE* pd_ = nullptr;
  std::FILE* jf_ = nullptr;
  int nl_ = 0, maxelec_ = 0, reclen_ = 0, nrec_ = 0;
  plat::WorkBuffer<float> depth_;
  int maxnb_ = 0;
  int t_ = 0;       // listed separations
  int npairs_ = 0;  // P
  int nused_ = 0;   // U
  plat::WorkBuffer<int> seplist_, offsets_, usednum_, datapairs_;
  plat::WorkBuffer<float> F_, layerbuf_;
  plat::WorkBuffer<float> records_;  // the used records of a layer, reclen apart, in the order of seplist
  int ldf_ = 0;
  std::unique_ptr<plat::WorkerTeam> team_;
};

int HalfSpace::header() {
  constexpr int kDepthCapacity = 32768;  // more than an int16 layer count can ask for
  if (!depth_.allocate(kDepthCapacity)) {
    box(c_.mainwnd, std::string("Insufficient memory for partial derivatives.\n") + kFallback);
    return 1;
  }
  int rc = readpdw(nrec_, 0, pd_, 0, depth_.data(), kDepthCapacity, maxelec_, nl_, reclen_, nullptr);
  // Header values size the buffers and the reading: each must be positive,
  // a record must hold the cells of maxelec electrodes and a layer the
  // records of every separation the data use.
  if (rc == 0 && (reclen_ < maxelec_ + 2 || nrec_ < c_.maxsep)) rc = kHeaderError;
  if (rc != 0) {
    box(c_.mainwnd, format("Error %d in reading partial derivative file\n", rc) + kFallback);
    return 3;
  }
  if (c_.iss > maxelec_) {
    box(c_.mainwnd, format("Too many electrodes %d.\nThe maximum number is %d.\n", c_.iss, maxelec_) +
                        "The program will now try to use the\nfinite-difference or finite-element\nmethod to "
                        "calculate the Jacobian matrix.");
    return 3;
  }
  return 0;
}

// Separations, pairs, and the used pairs of every datum.
int HalfSpace::pairs() {
  const int iss = c_.iss, maxsep = c_.maxsep;
  for (int s = 0; s < maxsep; ++s) c_.sepflags[s] = 0;
  for (int lev = 0, first = 0; lev < c_.nlevels; first += c_.perlevel[lev], ++lev)
    if (first < c_.mdata) flagseparations(c_.earray, c_.spacing[first], c_.nfac[first], c_.sepflags, maxsep);
  if (!seplist_.allocate(static_cast<size_t>(maxsep) + 1) || !offsets_.allocate(static_cast<size_t>(maxsep) + 1)) {
    box(c_.mainwnd, std::string("Insufficient memory for partial derivatives.\n") + kFallback);
    return 1;
  }
  int64_t p = 0;
  for (int s = 1; s <= maxsep; ++s)
    if (c_.sepflags[s - 1]) {
      seplist_[t_] = s;
      offsets_[t_] = static_cast<int>(p);
      ++t_;
      p += std::max(0, iss - s);
    }
  npairs_ = static_cast<int>(p);

  plat::WorkBuffer<int> used(static_cast<size_t>(npairs_) + 1, true);
  if (!used.ok() || !usednum_.allocate(static_cast<size_t>(npairs_) + 1, true) ||
      !datapairs_.allocate(4 * static_cast<size_t>(c_.mdata))) {
    box(c_.mainwnd, std::string("Insufficient memory for partial derivatives.\n") + kFallback);
    return 1;
  }
  std::fill(datapairs_.data(), datapairs_.data() + 4 * static_cast<size_t>(c_.mdata), 1);
  auto index = [&](int x, int y) {
    const int q = pdpotidx(x, y, t_, offsets_.data(), seplist_.data(), c_.mainwnd);
    if (q >= 1 && q <= npairs_) used[q] = 1;
    return q;
  };
  for (int i = 0; i < c_.mdata; ++i) {
    const HalfElec h = halfelec(c_.earray, c_.firstelec[i], c_.spacing[i], c_.nfac[i]);
    int* dp = datapairs_.data() + 4 * i;
    dp[0] = index(h.c1, h.p1);
    if (h.pairs >= 2) dp[2] = index(h.c1, h.p2);
    if (h.pairs == 4) {
      dp[1] = index(h.c2, h.p1);
      dp[3] = index(h.c2, h.p2);
    }
  }
  for (int q = 1; q <= npairs_; ++q)
    if (used[q]) usednum_[q] = ++nused_;
  bool fits = true;
  for (int i = 0; i < c_.mdata; ++i) {
    const HalfElec h = halfelec(c_.earray, c_.firstelec[i], c_.spacing[i], c_.nfac[i]);
    int* dp = datapairs_.data() + 4 * i;
    for (int slot : {0, 2, 1, 3}) {
      const bool has = slot == 0 || (slot == 2 && h.pairs >= 2) || h.pairs == 4;
      if (!has) continue;
      dp[slot] = dp[slot] >= 1 && dp[slot] <= npairs_ ? usednum_[dp[slot]] : 0;
      if (dp[slot] < 1) fits = false;
    }
  }
  if (!fits) {
    box(c_.mainwnd,
        "There appears to be an error in your data\nfile concerning the electrode spacing or\nposition of the "
        "electrodes. Please check\nyour data file. This program is designed\nfor a survey with a uniform spacing "
        "between\nadjacent electrodes. If your survey uses a\ndifferent arrangement, unfortunately it\ncannot be "
        "handled by this program!",
        "Data Error Message");
    return 2;
  }
  return 0;
}

int HalfSpace::run() {
  pd_ = std::fopen(c_.pdpath ? c_.pdpath : "", "rb");
  if (!pd_) {
    box(c_.mainwnd, withtext("Error in opening partial derivative file\n%s.\n", c_.pdpath) + kFallback);
    return 1;
  }
  if (int rc = header()) return rc;
  for (int j = 0; j < c_.nlayers; ++j) maxnb_ = std::max(maxnb_, c_.nblay[j]);
  if (int rc = pairs()) return rc;

  const bool filemode = c_.lsqmethod > 2;
  if (filemode) {
    if (!layerbuf_.allocate(static_cast<size_t>(c_.mdata) * maxnb_)) {
      box(c_.mainwnd, std::string("Insufficient memory.\n") + kFallback);
      return 1;
    }
    if (!c_.query) {
      // Created when missing, never truncated: a longer older file keeps its tail.
      jf_ = std::fopen(c_.jacpath ? c_.jacpath : "", "r+b");
      if (!jf_) jf_ = std::fopen(c_.jacpath ? c_.jacpath : "", "w+b");
      if (!jf_) {
        plat::messagebeep(0);
        box(c_.mainwnd, withtext("Error in creating file\n%s!", c_.jacpath));
        return 1;
      }
    }
  }
  ldf_ = filemode ? std::max(nused_, c_.mdata) : nused_;
  if (!F_.allocate(static_cast<size_t>(std::max(ldf_, 1)) * std::max(maxnb_, 1)) ||
      !records_.allocate(static_cast<size_t>(std::max(t_, 1)) * static_cast<size_t>(reclen_) + 1)) {
    box(c_.mainwnd, std::string("Insufficient memory.\n") + kFallback);
    return 1;
  }
  if (c_.query) {
    const int64_t words = 6 * int64_t{c_.mdata} + 2 * int64_t{reclen_} + 3 * int64_t{c_.maxsep} +
                          2 * int64_t{npairs_} + int64_t{nused_} * maxnb_;
    return static_cast<int>(std::min<int64_t>(words, INT32_MAX));
  }

  // The depths the file has; deeper boundaries keep the model's own.
  c_.zd[0] = depth_[0];
  for (int k = 1; k <= std::min(c_.nlayers, nl_) && depth_[k] > 0.0f; ++k) c_.zd[k] = depth_[k];

  const int reduce = invset.reduceside;
  const float f = reduce <= 0 ? c_.botfactor : reduce == 2 ? 0.0f : 1.0f;
  team_ = std::make_unique<plat::WorkerTeam>(plat::workerthreads());
  int firstblock = 1;
  for (int j = 1; j <= c_.nlayers; ++j) {
    if (int rc = layer(j, firstblock, f)) return rc;
    firstblock += c_.nblay[j - 1];
  }
  return 0;
}

// The block sums of layer j from record q of the layer (separation
// seplist[q]) for the pairs whose left electrode is e0 .. e0 + count - 1.
void HalfSpace::blocksums(int j, int q, int e0, int count, float f) {
  const int s = seplist_[q];
  const int nb = c_.nblay[j - 1];
  const int reduce = invset.reduceside;
  const float* rec = records_.data() + static_cast<size_t>(q) * reclen_;
  const int* xb = c_.xblock + static_cast<size_t>(c_.ldxblock) * (j - 1);
  for (int e = e0; e < e0 + count; ++e) {
    const int r = usednum_[offsets_[q] + e];
    if (r == 0) continue;
    for (int l = 1; l <= nb; ++l) {
      int m = xb[l - 1], b = xb[l];
      if (reduce > 0 && nb > 1) {
        const int width = reduce == 1 ? 3 : 1;
        if (l == 1) m = b - width;
        if (l == nb) b = m + width;
      }
      float v = cellsum(rec, reclen_, s, e, m, b);
      if (j == c_.nlayers) v *= 1.0f + f;
      F_[static_cast<size_t>(r - 1) + static_cast<size_t>(nused_) * (l - 1)] = v;
    }
  }
}

int HalfSpace::layer(int j, int firstblock, float f) {
  char line[96];
  std::snprintf(line, sizeof line, "Calculating partial derivatives for layer %d", j);
  showstatus(line);
  const int count = c_.nblay[j - 1];
  const long skip = 4L * reclen_;
  auto readerror = [&](int code) {
    box(c_.mainwnd, format("Error %d in reading partial derivative file.\n", code) + kFallback);
    return 1;
  };
  // The layer's records in file order, the used ones kept.
  int dummy = 0;
  for (int s = 1, q = 0; s <= c_.maxsep; ++s) {
    if (!c_.sepflags[s - 1]) {
      if (readpdw(dummy, skip, pd_, 2, nullptr, 0, dummy, dummy, reclen_, nullptr) != 0) return readerror(kSkipBefore);
      continue;
    }
    float* rec = records_.data() + static_cast<size_t>(q++) * reclen_;
    if (readpdw(dummy, 0, pd_, 1, nullptr, 0, dummy, dummy, reclen_, rec) != 0) return readerror(kRecordRead);
  }
  // Every pair of a record writes its own row of F: the worker threads take
  // the records in pieces of kPairsPerItem pairs.
  constexpr int kPairsPerItem = 64;
  std::vector<std::pair<int, int>> items;  // record, first left electrode
  for (int q = 0; q < t_; ++q)
    for (int e = 1; e <= c_.iss - seplist_[q]; e += kPairsPerItem) items.emplace_back(q, e);
  team_->run(static_cast<int64_t>(items.size()), [&](int64_t k, int) {
    const auto [q, e] = items[static_cast<size_t>(k)];
    blocksums(j, q, e, std::min(kPairsPerItem, c_.iss - seplist_[q] - e + 1), f);
    return 0;
  });

  // The data's values, each datum on its own: the threads take them in pieces.
  constexpr int kDataPerItem = 64;
  auto compose = [&](auto sink) {
    team_->run((c_.mdata + kDataPerItem - 1) / kDataPerItem, [&](int64_t k, int) {
      const int first = static_cast<int>(k) * kDataPerItem + 1;
      composelayer(c_, F_.data(), nused_, count, datapairs_.data(), first,
                   std::min(c_.mdata, first + kDataPerItem - 1), sink);
      return 0;
    });
  };
  if (!jf_) {
    compose([&](int i, int l, float v) {
      c_.jac[(static_cast<size_t>(firstblock - 1) + (l - 1)) * c_.mdata + i - 1] = v;
    });
  } else {
    float* buf = layerbuf_.data();
    compose([&](int i, int l, float v) { buf[static_cast<size_t>(i - 1) * count + l - 1] = v; });
    // The layer's block rows, in the pair-block matrix's storage, in one write.
    float* rows = F_.data();
    for (int l = 1; l <= count; ++l)
      for (int i = 1; i <= c_.mdata; ++i)
        rows[static_cast<size_t>(l - 1) * c_.mdata + i - 1] = buf[static_cast<size_t>(i - 1) * count + l - 1];
    const int values = c_.mdata * count;
    if (writefloatsw(fileno(jf_), rows, values) != 4 * int64_t{values}) {
      plat::messagebeep(0);
      box(c_.mainwnd, withtext("Error in saving file\n%s!", c_.jacpath));
      return 1;
    }
  }

  for (int s = c_.maxsep + 1; s <= nrec_; ++s)
    if (readpdw(dummy, skip, pd_, 2, nullptr, 0, dummy, dummy, reclen_, nullptr) != 0) return readerror(kSkipAfter);
  return 0;
}

}  // namespace

int gradhalf(const HalfSpaceCall& c) {
  EnginePriority priority;
  int rc;
  {
    HalfSpace h(c);
    rc = h.run();
  }
  showstatus("  ");
  return rc;
}
