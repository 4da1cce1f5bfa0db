// Unit-source solves of one wavenumber, batched by kSolveBatch sources.
//
// The batched solves give every source, bit for bit, the values a solve of
// its own gives at the positions it needs, so the order of the sources and
// the make-up of the batches do not change any result.
#include "forward/calresissolve.h"

#include <algorithm>
#include <cstddef>

#include "forward/sparsesolve.h"

namespace {

constexpr int W = kSolveBatch;

// Copies lane b of a batched position-ordered vector into a field in mesh
// numbering.
void scatterlane(const FdFactorView& f, const float* rhsb, int b, float* field) {
  for (int p = 1; p <= f.neqns; ++p) field[f.perm[p] - 1] = rhsb[static_cast<size_t>(p) * W + b];
}

}  // namespace

int fdsolvesources(const FdFactorView& f, int iss, const int* elecnode, const int* firstpos, const int* used,
                   int kindex, int nw, bool keepfields, bool useasm, FdSourceWork& w, const FdSourceSink& sink) {
  const int n = f.neqns;
  const bool dbl = kindex > 5;
  const float filler = 0.001f * static_cast<float>(nw - kindex + 1);
  const size_t batchlen = (static_cast<size_t>(n) + 1) * W;

  // Electrode 1 under the hand-written kernels goes on its own.
  int next = 1;  // next electrode to hand to the sink
  if (keepfields && useasm) {
    std::fill(w.rhs1, w.rhs1 + n + 1, 0.0f);
    const int pos = f.invp[elecnode[0]];
    w.rhs1[pos] = 1.0f;
    if (dbl)
      spsolveasm(pos, 1, n, f.xlnz, f.lnz, f.xnzsub, f.nzsub, f.diag, w.rhs1, w.work1);
    else
      spsolveasmf(pos, 1, n, f.xlnz, f.lnz, f.xnzsub, f.nzsub, f.diag, w.rhs1);
    for (int p = 1; p <= n; ++p) w.field[f.perm[p] - 1] = w.rhs1[p];
    for (int i = 0; i < iss; ++i) w.elecat[i] = elecnode[i] - 1;
    if (int rc = sink(1, w.field, w.elecat)) return rc;
    next = 2;
  }

  // Hands electrodes next..upto to the sink; lanes[j] is the batch lane of a
  // solved electrode, -1 for one that gets the filler.
  int lanej[W];
  int nlanes = 0;
  auto emit = [&](int upto) -> int {
    for (int j = next; j <= upto; ++j) {
      int lane = -1;
      for (int b = 0; b < nlanes; ++b)
        if (lanej[b] == j) lane = b;
      if (keepfields) {
        if (lane >= 0) scatterlane(f, w.rhsb, lane, w.field);
        else std::fill(w.field, w.field + n, filler);
        for (int i = 0; i < iss; ++i) w.elecat[i] = elecnode[i] - 1;
        if (int rc = sink(j, w.field, w.elecat)) return rc;
      } else if (lane >= 0) {
        for (int i = 0; i < iss; ++i) w.elecat[i] = f.invp[elecnode[i]] * W;
        if (int rc = sink(j, w.rhsb + lane, w.elecat)) return rc;
      } else {
        float value = filler;
        for (int i = 0; i < iss; ++i) w.elecat[i] = 0;
        if (int rc = sink(j, &value, w.elecat)) return rc;
      }
    }
    next = upto + 1;
    return 0;
  };

  int j = next;
  while (j <= iss) {
    // Gather the next batch of electrodes to solve.
    nlanes = 0;
    std::fill(w.rhsb, w.rhsb + batchlen, 0.0f);
    int start = n, stop = n;
    int last = j - 1;
    for (; j <= iss && nlanes < W; ++j) {
      // Without the fields electrode 1 is never solved: its pairs come from
      // the sources to its right by reciprocity.
      const bool solve = j == 1 ? keepfields : used[j - 1] != 0;
      if (!solve) continue;
      const int pos = f.invp[elecnode[j - 1]];
      const int s = keepfields ? 1 : firstpos[j - 1];
      w.rhsb[static_cast<size_t>(pos) * W + nlanes] = 1.0f;
      start = std::min(start, pos);
      stop = std::min(stop, s);
      lanej[nlanes++] = j;
      last = j;
    }
    if (nlanes > 0) {
      if (dbl)
        gsslvdb(start, stop, n, f.xlnz, f.lnz, f.xnzsub, f.nzsub, f.diag, w.rhsb, w.workb);
      else
        gsslvb(start, stop, n, f.xlnz, f.lnz, f.xnzsub, f.nzsub, f.diag, w.rhsb);
      if (int rc = emit(last)) return rc;
    }
  }
  nlanes = 0;
  return emit(iss);
}
