// Block-shaping rules of the model layout: widths, coarsening, smoothing and equal widths.
//
// Sections: 1 the boundary table, 2 block widths, 3 coarsening, 4 smoothing
// and equal widths. All arithmetic is on integer electrode numbers; divisions
// truncate towards zero.
#include "forward/blockrules.h"

#include <algorithm>

#include "data/numeric.h"
#include "forward/modelgeometry.h"

// ---- 1. the boundary table ---------------------------------------------------------

int& BlockTable::at(int j, int k) const { return xb[cmidx(j, k, stride)]; }

// Returns a copy, so a rule can still read the old boundaries while setlayer overwrites them. One
// block gives an empty vector.
std::vector<int> BlockTable::inner(int k) const {
  std::vector<int> v;
  for (int j = 2; j <= nblay[k - 1]; ++j) v.push_back(at(j, k));
  return v;
}

// Tests every position before writing the first, so a refused layer stays as it was. With iss =
// 41, {5, 9} is stored as -29, 5, 9, 71 and counts as 3 blocks; an empty vector gives one block
// between the open edges.
int BlockTable::setlayer(int k, const std::vector<int>& in, int* pos) {
  const int n = static_cast<int>(in.size());
  for (int i = 0; i < n; ++i) {
    const int64_t p = cmidx(i + 2, k, stride);
    if (p >= xbmax || i + 2 > stride) {
      if (pos) *pos = static_cast<int>(p);
      return 1;
    }
  }
  if (cmidx(n + 2, k, stride) >= xbmax || n + 2 > stride) return 2;
  at(1, k) = -29;
  for (int i = 0; i < n; ++i) at(i + 2, k) = in[i];
  at(n + 2, k) = iss + 30;
  nblay[k - 1] = n + 1;
  return 0;
}

int BlockTable::total(int nlayers) const {
  int v = 0;
  for (int k = 1; k <= nlayers; ++k) v += nblay[k - 1];
  return v;
}

namespace {

// Inner boundaries that start at first and advance by each step in turn.
std::vector<int> fromsteps(int first, const std::vector<int>& steps) {
  std::vector<int> v{first};
  for (int s : steps) v.push_back(v.back() + s);
  return v;
}

// Rewrites layer k (a rule that never needs more room than the layer had)
// and keeps the total up to date.
void rewrite(BlockTable& t, int k, const std::vector<int>& in, int& V) {
  // V moves by the change in this layer's count, and only if the write succeeded.
  const int before = t.nblay[k - 1];
  if (t.setlayer(k, in) == 0) V += t.nblay[k - 1] - before;
}

}  // namespace

// ---- 2. block widths ------------------------------------------------------------------

int applyblockwidth(BlockTable& t, int nlayers, int extmod, int blockwidth, int* failk, int* pos) {
  const int b = blockwidth;
  if (extmod == 1) {
    // Every layer covers the whole line with the same blocks.
    std::vector<int> in;
    if (b >= 2 && t.iss > 4 * b) {
      // With iss = 42 and b = 4 the boundaries run 5, 9, ..., 37, and because 41 / 4 leaves a
      // remainder the last one moves to 38. With iss = 41 the division is exact and 37 stays.
      const int nb = (t.iss - 1) / b;
      for (int j = 1; j < nb; ++j) in.push_back(j * b + 1);
      if (!in.empty() && in.back() < t.iss - b) in.back() += 1;
    } else {
      for (int j = 2; j <= t.iss - 1; ++j) in.push_back(j);
    }
    for (int k = 1; k <= nlayers; ++k) {
      const int rc = t.setlayer(k, in, pos);
      if (rc) {
        *failk = k;
        return rc;
      }
    }
    return 0;
  }
  if (b < 2) return 0;
  for (int k = 1; k <= nlayers; ++k) {
    const int nb = t.nblay[k - 1];
    if (nb < 2) continue;  // one block: nothing to rebuild from
    const std::vector<int> old = t.inner(k);
    const int c = old.front(), cl = old.back();
    std::vector<int> in{c};
    if (nb >= b) {
      // The old last boundary is kept, so the final gap takes up the remainder: c = 3, cl = 13 and
      // b = 3 give 3, 6, 9, 13.
      for (int x = c + b; x <= cl - b; x += b) in.push_back(x);
      if (cl != c && cl != in.back()) in.push_back(cl);
    }
    t.setlayer(k, in);
  }
  return 0;
}

// ---- 3. coarsening -------------------------------------------------------------------

void coarsenpass1(BlockTable& t, int nlayers, int mdata, float limit, int& V) {
  int turn = 0;  // 0 for the deepest layer handled, 1 for the next, ...
  for (int k = nlayers; k > 2 && static_cast<float>(V) > limit; --k, ++turn) {
    const int nb = t.nblay[k - 1];
    // u counts the blocks between the first and last inner boundary, E the blocks in excess of
    // mdata. E is taken anew for each layer because rewrite changes V.
    const int u = nb - 2;
    const int E = V - mdata;
    const std::vector<int> b = t.inner(k);  // b[0] = b2, b[1] = b3, ...
    std::vector<int> in;                    // empty: one block

    // The two-step pattern: k2 steps of 2, a middle, k2 steps of 2.
    auto twostep = [&](bool ruleM1) {
      int k2, m;
      bool partial;
      // A small excess is worked off with only part of the layer: nb = 20 and E = 10 give k2 = 3
      // and m = 6, so three steps of 2, six of 1 and three of 2 cover u = 18 and save 6 blocks.
      if (E < nb - 4) {
        k2 = E / 4 + 1;
        m = nb - 4 * (E / 4) - 6;
        partial = true;
      } else {
        k2 = u / 4;
        m = u % 4;
        partial = false;
      }
      std::vector<int> middle;
      if (!partial && m > 0) {
        if (ruleM1) {
          // D + 2 is the new total if the middle is one step. V = 60, nb = 12 and mdata = 50 give
          // k2 = 2, m = 2 and D = 53, so the middle is a single 2 and the total becomes 55. With a
          // lower D the middle is split into ones to keep more blocks.
          const int D = V + 2 * k2 - nb + 1;
          if (m == 1) middle = {1};
          else if (m == 2) middle = D >= mdata ? std::vector<int>{2} : std::vector<int>{1, 1};
          else middle = D + 2 >= mdata ? std::vector<int>{3} : std::vector<int>{1, 1, 1};
        } else {
          middle = {m};
        }
      } else if (partial && m > 0) {
        middle.assign(static_cast<size_t>(m), 1);
      }
      std::vector<int> steps;
      for (int i = 0; i < k2; ++i) steps.push_back(2);
      steps.insert(steps.end(), middle.begin(), middle.end());
      for (int i = 0; i < k2; ++i) steps.push_back(2);
      return fromsteps(b[0], steps);
    };

    if (turn <= 1) {
      if (u <= 2) {
        in.clear();
      } else if (u == 3) {
        in = {b[0], b[1] + 2};
      } else if (E > nb) {
        // The remainder goes in the middle: u = 14 gives 3, 3, 2, 3, 3.
        std::vector<int> steps(static_cast<size_t>(u / 6), 3);
        if (u % 6 > 0) steps.push_back(u % 6);
        steps.insert(steps.end(), static_cast<size_t>(u / 6), 3);
        in = fromsteps(b[0], steps);
      } else {
        in = twostep(true);
      }
    } else {
      if (u <= 1) in.clear();
      else if (u == 2) in = {b[0], b[1] + 1};
      else if (u == 3) in = {b[0], b[1] + 2};
      else in = twostep(false);
    }
    rewrite(t, k, in, V);
  }
}

// Drops existing boundaries rather than stepping by electrode numbers, so it also suits uneven
// widths, and it keeps the first and last. nb = 8 keeps entries 2, 4, 6, 8; nb = 9 (q = 1, s = 3)
// keeps 2, 4, 5, 6, 7, 9. The layer needs at least two blocks, since b[0] is read.
void halvelayer(BlockTable& t, int k, int& V) {
  const int nb = t.nblay[k - 1];
  const int w = nb - 2;
  const std::vector<int> b = t.inner(k);  // entry j is b[j - 2]
  std::vector<int> in{b[0]};
  if (w % 2 == 0) {
    for (int j = 4; j <= nb; j += 2) in.push_back(b[j - 2]);
  } else {
    const int q = w / 4, s = w % 4;
    int j = 2;
    for (int i = 0; i < q; ++i) in.push_back(b[(j += 2) - 2]);
    for (int i = 0; i < s; ++i) in.push_back(b[(j += 1) - 2]);
    for (int i = 0; i < q; ++i) in.push_back(b[(j += 2) - 2]);
  }
  rewrite(t, k, in, V);
}

void coarsenpass23(BlockTable& t, int& nlayers, int mdata, float limit, float r, int& V) {
  const float fV = static_cast<float>(V);
  if (fV > limit && nlayers > 6 && t.nblay[nlayers - 1] > 6 && V > mdata) {
    // Pass 2 works towards mdata, not limit, and ends at the first layer of 6 blocks or fewer.
    for (int k = nlayers; k >= 5 && t.nblay[k - 1] > 6; --k) {
      halvelayer(t, k, V);
      if (V <= mdata) break;
    }
  }
  for (int k = nlayers; k >= 1 && static_cast<float>(V) > limit; --k) {
    const int nb = t.nblay[k - 1];
    const int w = nb - 2;
    // Two or three interior blocks become one here; halvelayer would leave three of them
    // unchanged.
    if (w / 2 == 1) {
      const std::vector<int> b = t.inner(k);
      rewrite(t, k, {b.front(), b.back()}, V);
    } else if (w / 2 > 1) {
      halvelayer(t, k, V);
    }
  }
  if (nlayers > kMinModelLayers && t.nblay[nlayers - 1] < 3 &&
      static_cast<float>(V) > r * static_cast<float>(mdata - 2)) {
    // The count must leave V before nlayers drops, while the index still points at the removed
    // layer.
    V -= t.nblay[nlayers - 1];
    --nlayers;
  }
}

// ---- 4. smoothing and equal widths ---------------------------------------------------------

void smoothlayers(BlockTable& t, int nlayers) {
  bool haveprev = false;
  int preve = 0, prevf = 0;
  for (int up = 1; up < nlayers; ++up) {
    const int dn = up + 1;
    const int nu = t.nblay[up - 1], nd = t.nblay[dn - 1];
    if (nd < 3) continue;
    // A lower layer of three blocks under a strong step follows more gently.
    const bool limited = nd == 3 && dn >= 3 && haveprev;

    // A positive e means the lower layer's first boundary lies further right, so it moves left;
    // otherwise the upper one does. Boundaries at 3 above and 9 below give e = 6: the lower one
    // moves to 6 and, with more than 4 blocks, its neighbour moves by 1.
    int e = t.at(2, dn) - t.at(2, up);
    if (e >= 2) {
      if (limited && preve >= 6) e = std::min(e, preve - 4);
      t.at(2, dn) -= e / 2;
      if (nd > 4 && e >= 4) t.at(3, dn) -= e / 4;
    } else if (e <= -2 && nu >= 3) {
      t.at(2, up) -= -e / 2;
      if (e <= -4 && nu > 4) t.at(3, up) -= -e / 4;
    }

    // The right side mirrors this, moving boundaries to the right. More than 4 blocks are required
    // so that the second boundary from the left and the one from the right are different entries.
    int f = t.at(nu, up) - t.at(nd, dn);
    if (f >= 2) {
      if (limited && prevf >= 6) f = std::min(f, prevf - 4);
      t.at(nd, dn) += f / 2;
      if (nd > 4 && f >= 4) t.at(nd - 1, dn) += f / 4;
    } else if (f <= -2 && nu >= 3) {
      t.at(nu, up) += -f / 2;
      if (f <= -4 && nu > 4) t.at(nu - 1, up) += -f / 4;
    }
    // The steps are kept as capped above, and a skipped pair leaves them unchanged for the next
    // one.
    preve = e;
    prevf = f;
    haveprev = true;
  }
}

int equalwidths(BlockTable& t, int nlayers, int blockwidth, int maxblocks) {
  const int b = blockwidth;
  int counted = 0;
  int rest = t.total(nlayers);  // blocks of the layers not yet reached
  for (int k = 1; k <= nlayers; ++k) {
    const int nb = t.nblay[k - 1];
    rest -= nb;
    if (nb >= 2) {
      const int c2 = t.at(2, k), cl = t.at(nb, k);
      const int s = cl - c2 + 2;
      std::vector<int> in;
      if (b < 2) {
        for (int x = c2; x <= cl; ++x) in.push_back(x);
      } else {
        // q is the new number of blocks. c2 = 3, cl = 14 and b = 3 give s = 13 and q = 6, with
        // boundaries 3, 6, 9, 12, 14. A q of 1 leaves the list empty and merges the layer into one
        // block.
        const int q = s / b + (s % b >= b / 2 ? 1 : 0) + 1;
        if (q >= 2) in.push_back(c2);
        for (int j = 1; j <= q - 3; ++j) in.push_back(c2 + j * b);
        if (q >= 3) in.push_back(cl > c2 + (q - 3) * b ? cl : c2 + (q - 2) * b);
      }
      // A rebuilt layer may not carry the model beyond its capacity.
      const int newnb = static_cast<int>(in.size()) + 1;
      if (counted + newnb + rest <= maxblocks) t.setlayer(k, in);
    }
    // Read back from the table, so the count is right whether the layer was rebuilt or kept.
    counted += t.nblay[k - 1];
  }
  return counted;
}
