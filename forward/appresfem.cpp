// Apparent resistivities from node potentials and the placement of remote
// electrodes on the finite-element mesh.
//
// Sections: 1 electrodes and potential differences, 2 the two apparent
// resistivity routines, 3 remote electrodes on the mesh.
#include "forward/appresfem.h"

#include <cmath>

#include "data/numeric.h"
#include "data/tracelog.h"
#include "forward/pairpotentials.h"

namespace {

// ---- 1. electrodes and potential differences ---------------------------------------
// Electrodes of a datum, 0 where its array has none.
struct Quad {
  // The braced lists in arrayelectrodes and appvalues rely on this member order, both current
  // electrodes before both potential electrodes. datumelec uses a different order, C1, P1, C2, P2.
  int c1 = 0, c2 = 0, p1 = 0, p2 = 0;
};

// Both apparent resistivity routines take their electrodes from here. An absent electrode is 0,
// which lies outside 1..iss and therefore reads potential 0.
Quad arrayelectrodes(int earray, int e, int a, float n) {
  const float fa = static_cast<float>(a);
  switch (earray) {
    case 1: return {e, e + 3 * a, e + a, e + 2 * a};
    case 2: return {e + a, e, e + 2 * a, e + 3 * a};
    case 3: return {e, e + 2 * a, e + a, e + 3 * a};
    case 4: case 8: return {e, 0, e + a, 0};
    case 6:
      if (n >= 0.0f) return {e, 0, e + iround(n * fa), e + iround((1.0f + n) * fa)};
      // With n negative the current electrode lies to the right: e = 1, a = 1, n = -2 gives C1 =
      // 4, P1 = 2, P2 = 1.
      return {e + a + iround(std::fabs(n) * fa), 0, e + a, e};
    case 7: return {e, e + iround((2.0f * n + 1.0f) * fa), e + iround(n * fa), e + iround((1.0f + n) * fa)};
    default: return {e + a, e, e + iround((1.0f + n) * fa), e + iround((n + 2.0f) * fa)};
  }
}

// The remote values of one modelling call (all 0 without remote electrodes).
struct Remote {
  const float* rv;
  int iss;
  // While this is false rv is not read, so it may be null.
  bool on;
  float c2at(int e) const { return on && e >= 1 && e <= iss ? rv[e - 1] : 0.0f; }       // R1
  float p2at(int e) const { return on && e >= 1 && e <= iss ? rv[iss + e - 1] : 0.0f; } // R2
  float between() const { return on ? rv[2 * iss] : 0.0f; }                              // R12
};

// The four potentials of a four-electrode datum and their difference.
struct Four {
  float v11, v21, v12, v22, dv;
};

// V can be anything called with two electrode numbers, which lets the pair table and the matrix
// lambda share this code.
template <class V>
Four fourterms(const V& pot, const Quad& q) {
  Four f;
  f.v11 = pot(q.c1, q.p1);
  f.v21 = pot(q.c2, q.p1);
  f.v12 = pot(q.c1, q.p2);
  f.v22 = pot(q.c2, q.p2);
  // The grouping matters in single precision: another order of the same terms can change the last
  // digits.
  f.dv = (f.v11 - f.v21) - (f.v12 - f.v22);
  return f;
}

// ---- 2. the two apparent resistivity routines -----------------------------------------
// Geometric factors: the pair-table routine uses the constants 6.2831854,
// 18.8495562 and 9.4247781 (double) and the single-precision pi, the matrix
// routine the double 3.14159.
enum class Constants { pairtable, matrix };

// Fills out for every datum; offpot reads the equatorial dipole-dipole pair.
template <class V, class W>
void appvalues(Constants cs, const V& pot, const W& offpot, const Remote& rem, float factor, int meastype,
               float* out, int mdata, const int* firstelec, const int* spacing, const float* nfac, int earray,
               float b, const float* gengeofac, const int* gennelec, const int* genelec) {
  // The two routines differ in their constants and in where they switch from float to double. 2 pi
  // is 6.2831854 in one and 6.28318 in the other, so merging the branches would shift results by
  // about one part in a million.
  const bool pt = cs == Constants::pairtable;
  constexpr float kPiF = 3.1415927f;
  constexpr double kPiD = 3.14159;
  for (int i = 0; i < mdata; ++i) {
    float dv = 0.0f;
    double k = 0.0;
    if (earray == 11) {
      const Quad q{genelec[4 * i], genelec[4 * i + 1], genelec[4 * i + 2], genelec[4 * i + 3]};
      const int ne = gennelec[i];
      if (ne >= 4) {
        dv = pot(q.c1, q.p1) - pot(q.c2, q.p1) - pot(q.c1, q.p2) + pot(q.c2, q.p2);
      } else if (ne == 3) {
        dv = pot(q.c1, q.p1) - pot(q.c1, q.p2);
        // With C2 remote, its potentials at P1 and P2 complete the four-term difference.
        if (rem.on) dv = dv - rem.c2at(q.p1) + rem.c2at(q.p2);
      } else {
        dv = pot(q.c1, q.p1);
        // Both C2 and P2 are remote here. By reciprocity the potential at C1 from a source at P2
        // stands for V(C1, P2). With a pair value of 0.50, remote terms 0.02 and 0.03 and 0.01
        // between the remote electrodes, dv is 0.46.
        if (rem.on) dv = rem.between() + dv - rem.c2at(q.p1) - rem.p2at(q.c1);
      }
      k = gengeofac[i];
    } else {
      const int e = firstelec[i], a = spacing[i];
      const float fa = static_cast<float>(a), n = nfac[i];
      const double da = a;
      const Quad q = arrayelectrodes(earray, e, a, n);
      switch (earray) {
        case 1: case 2: case 3: {
          dv = fourterms(pot, q).dv;
          const double mult = earray == 1 ? 2.0 : earray == 2 ? 6.0 : 3.0;
          if (pt) k = (earray == 1 ? 6.2831854 : earray == 2 ? 18.8495562 : 9.4247781) * da;
          else k = kPiD * mult * da;
          break;
        }
        case 4:
          dv = pot(q.c1, q.p1);
          if (rem.on) dv = dv - rem.c2at(q.p1) - rem.p2at(q.c1) + rem.between();
          k = pt ? 6.2831854 * da : kPiD * 2.0 * da;
          break;
        case 6: {
          dv = pot(q.c1, q.p1) - pot(q.c1, q.p2);
          if (rem.on) dv = dv - rem.c2at(q.p1) + rem.c2at(q.p2);
          const float an = std::fabs(n);
          // The pair-table product runs in double, while the matrix product stays in float until
          // it meets 2.0. Reordering the factors would move that point.
          k = pt ? 2.0 * kPiF * (1.0f + an) * an * da : an * (an + 1.0f) * fa * 2.0 * kPiD;
          break;
        }
        case 7:
          dv = fourterms(pot, q).dv;
          // The pair-table product is completed in float and only then widened; the matrix one
          // turns to double at its last factor.
          k = pt ? static_cast<double>(kPiF * n * (1.0f + n) * fa) : n * (n + 1.0f) * fa * kPiD;
          break;
        case 8: {
          // Only this array reads offpot, whose pair spans the two parallel lines.
          dv = offpot(e, e + a);
          // b must not be 0, otherwise l equals fa and the divisor below is zero.
          const float l = std::sqrt(fa * fa + b * b);
          k = pt ? static_cast<double>(6.2831855f * fa * l / (l - fa)) : kPiD * 2.0 * da * l / (l - fa);
          break;
        }
        default: {
          const Four f = fourterms(pot, q);
          dv = f.dv;
          if (pt) {
            k = kPiF * n * (n + 1.0f) * (n + 2.0f) * fa;
          } else {
            k = n * (n + 1.0f) * (n + 2.0f) * fa * kPiD;
            tracelogf(traceflag, "%3d %12.6f %12.6f %12.6f %12.6f %12.6f\n", i + 1, dv, f.v11, f.v21, f.v12, f.v22);
          }
          break;
        }
      }
    }
    // For apparent resistivity the product is formed in double and narrowed to float once, on
    // storing.
    out[i] = meastype == 1 ? factor * dv : static_cast<float>(k * dv);
  }
}

}  // namespace

void calappmodfem(int remote, const float* rv, int iss, float factor, int meastype, const int* pairoffset,
                  const float* pairpot, float* out, int mdata, const int* firstelec, const int* spacing,
                  const float* nfac, int earray, float b, const float* gengeofac, const int* gennelec,
                  const int* genelec, int sepmax) {
  const PairLookup pot{pairoffset, pairpot, iss, sepmax};
  // Remote terms need both the request and the values; with rv null the call works as if there
  // were no remote electrodes.
  const Remote rem{rv, iss, remote >= 1 && rv != nullptr};
  // The same table serves as pot and offpot, so for the equatorial array it has to hold the
  // potentials across the offset.
  appvalues(Constants::pairtable, pot, pot, rem, factor, meastype, out, mdata, firstelec, spacing, nfac, earray, b,
            gengeofac, gennelec, genelec);
}

void calappmod(float factor, int meastype, const int* genelec, int remote, const float* rv, int iss,
               const float* pairmat, const float* offsetmat, float* out, int mdata, const int* firstelec,
               const int* spacing, const float* nfac, int earray, float b, const float* gengeofac,
               const int* gennelec) {
  tracelogf(traceflag, "calappmod %d\n", earray);
  // Wraps a matrix in a lookup with 1-based electrode numbers, holding the pointer and iss by
  // value. A null matrix reads as 0, so offsetmat may be null for arrays other than the equatorial
  // one.
  auto matrix = [iss](const float* m) {
    return [m, iss](int i, int j) {
      if (!m || i < 1 || j < 1 || i > iss || j > iss) return 0.0f;
      // The first index runs fastest: with iss = 10, element (3, 2) is at 2 + 10 = 12.
      return m[(i - 1) + static_cast<size_t>(iss) * (j - 1)];
    };
  };
  const Remote rem{rv, iss, remote >= 1 && rv != nullptr};
  appvalues(Constants::matrix, matrix(pairmat), matrix(offsetmat), rem, factor, meastype, out, mdata, firstelec,
            spacing, nfac, earray, b, gengeofac, gennelec, genelec);
}

// ---- 3. remote electrodes on the mesh ------------------------------------------------------
void elecnode(int ne, int nodesper, int iss, int lastcol, float xremote, float x1, const float* xcol, int* nodes,
              float* weights) {
  const float t = xremote + x1;
  auto elecol = [&](int e) { return ne - 1 + (e - 1) * nodesper; };
  // The nearest column; ties keep the earlier one.
  int l = 0;
  // h keeps its sign: positive means the target lies to the right of column l. The sign later
  // decides which neighbour is used.
  float h = t - xcol[0];
  for (int c = 1; c <= lastcol; ++c)
    if (std::fabs(t - xcol[c]) < std::fabs(h)) {
      l = c;
      h = t - xcol[c];
    }
  int g;
  if (std::fabs(h) > 0.1f) {
    // Between two columns: a bracketing column with a survey electrode is
    // given up for the other.
    g = h < 0.0f ? l - 1 : l + 1;
    for (int e = 1; e <= iss; ++e) {
      const int m = elecol(e);
      if (m == l) l = g;
      if (m == g) g = l;
    }
  } else {
    // On a column: moved one column towards the target's side when a survey
    // electrode sits there.
    for (int e = 1; e <= iss; ++e)
      if (elecol(e) == l) {
        // An exact hit has h = 0 and moves right. The break keeps the shift to a single column.
        l = h < 0.0f ? l - 1 : l + 1;
        break;
      }
    g = l;
  }
  // With lastcol = 40 the columns 4 to 37 are accepted. The test must come before xcol[g] is read,
  // because g can be -1 or lastcol + 1 when the nearest column is at the mesh edge. On refusal the
  // weights are left unwritten.
  if (l <= 3 || l >= lastcol - 2 || g <= 3 || g >= lastcol - 2) {
    nodes[0] = 0;
    return;
  }
  if (g == l) {
    nodes[0] = 1;
    nodes[1] = l;
    weights[0] = 1.0f;
    return;
  }
  const float span = std::fabs(xcol[g] - xcol[l]);
  nodes[0] = 2;
  nodes[1] = l;
  nodes[2] = g;
  // Each column is weighted by the target's distance to the other one: l at 10, g at 12 and a
  // target at 10.5 give 0.75 and 0.25.
  weights[0] = std::fabs(t - xcol[g]) / span;
  weights[1] = std::fabs(t - xcol[l]) / span;
}

void remotenodes(int nodesper, int iss, int placetype, int ne, int nodez, int nodex, const float* xcol, float xc2,
                 float xp2, int* nodelist, float* weights, int& nc2, int& np2) {
  // Electrode 1 sits in 0-based column ne - 1, so this is the origin from which the remote
  // distances count.
  const float x1 = xcol[ne - 1];
  elecnode(ne, nodesper, iss, nodex - 1, xc2, x1, xcol, nodelist, weights);
  nc2 = nodelist[0];
  np2 = 0;
  // P2's block follows directly after C2's entries, so its place depends on nc2: index 3 after two
  // columns, index 1 after none. Its weights are shifted by nc2 in the same way.
  int* pnodes = nodelist + 1 + nc2;
  // Writes a zero count first, so the list is complete even when no P2 is placed.
  pnodes[0] = 0;
  if (placetype == 4) {
    elecnode(ne, nodesper, iss, nodex - 1, xp2, x1, xcol, pnodes, weights + nc2);
    np2 = pnodes[0];
  }
  // elecnode delivers columns, and only here do they become node numbers: with nodez = 15, column
  // 6 becomes node 91. The loops start at 1 to leave the counts alone.
  for (int i = 1; i <= nc2; ++i) nodelist[i] = nodez * nodelist[i] + 1;
  for (int i = 1; i <= np2; ++i) pnodes[i] = nodez * pnodes[i] + 1;
}
