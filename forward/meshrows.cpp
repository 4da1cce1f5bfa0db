// Columns and rows of the forward-modelling mesh: columns beyond the line,
// column spacings, row counts, row spacings of the three mesh types and the
// water rows.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "forward/fwdmesh.h"
#include "forward/modelgeometry.h"

int nodeends(int farflag, float b, float c, int iss, int /*meshtype*/) {
  if (farflag <= 0) return 12;
  auto overhang = [iss](float p) -> double {
    if (p < 1.0f) return std::fabs(p);
    if (p <= static_cast<float>(iss)) return 1.0;
    return std::fabs(p - static_cast<float>(iss - 1));
  };
  const double R = std::fmax(overhang(b), overhang(c));
  if (R <= 2.5) return 12;
  // Columns of growing width (each 1.5 times the last) until they reach
  // beyond the farther remote electrode.
  double sum = 1.0, term = 0.25;
  int count = 8;
  while (count < 26 && sum < R) {
    term *= 1.5;
    sum += term;
    ++count;
  }
  return count < 12 ? 12 : count;
}

void setmeshcols(float* colsp, int nodex, int ne, int nodesper, int iss, const float* elecx, int farflag) {
  const float inner = 1.0f / static_cast<float>(nodesper);
  for (int i = 1; i < iss; ++i) {
    const float w = elecx ? (elecx[i] - elecx[i - 1]) / static_cast<float>(nodesper) : inner;
    for (int j = 0; j < nodesper; ++j) colsp[ne - 1 + nodesper * (i - 1) + j] = w;
  }
  // Outwards from the line: position ne - 1 - k on the left, its mirror on the right.
  float w = inner;
  for (int k = 1; k <= ne - 1; ++k) {
    if (k >= 4) w *= (farflag >= 1 || k == 4) ? 1.5f : 2.0f;
    colsp[ne - 1 - k] = w;
    colsp[nodex - 1 - ne + k] = w;
  }
}

int meshnodez(int caller, int meshtype, int nlayers, int polepole) {
  const int L = nlayers;
  const int type = meshtype == 0 ? 0 : meshtype == 1 ? 1 : 2;
  static const int add[3][2][3] = {
      {{9, 7, 8}, {10, 8, 9}},   // inversion drivers: normal, finer, finest; pole-pole
      {{8, 6, 7}, {10, 8, 9}},   // spectral-IP driver
      {{8, 7, 7}, {10, 9, 9}},   // forward-model export
  };
  const int who = caller == kMeshSpectral ? 1 : caller == kMeshExport ? 2 : 0;
  return (type + 1) * L + add[who][polepole ? 1 : 0][type];
}

void setmeshrows(int meshtype, int* p, const float* t, float* s, int L, int n) {
  // The rows of the first two layers are fixed (p[1], p[2] and the five
  // surface spacings): a layout of fewer layers, or too few rows for the
  // tail, is a caller's fault, stopped before it writes past p or s.
  const int type = meshtype == 0 ? 0 : meshtype == 1 ? 1 : 2;
  const int need = type == 0 ? L + 7 : type == 1 ? 2 * L + 5 : 3 * L + 6;
  if (L < kMinModelLayers || n < need) {
    std::fprintf(stderr, "setmeshrows: %d layers and %d rows for mesh type %d (at least %d layers and %d rows)\n", L,
                 n, meshtype, kMinModelLayers, need);
    std::abort();
  }
  int below;  // first spacing under the deepest boundary row
  if (meshtype == 0 || meshtype == 1) {
    const int per = meshtype == 0 ? 1 : 2;
    p[0] = 1;
    p[1] = 4;
    p[2] = 6;
    for (int k = 3; k <= L - 1; ++k) p[k] = p[k - 1] + per;
    // Fine rows at the surface: the first layer in three, the second in two.
    s[0] = 0.25f * t[1];
    s[1] = 0.30f * t[1];
    s[2] = 0.45f * t[1];
    s[3] = (t[2] - t[1]) * 0.25f / 0.55f;
    s[4] = (t[2] - t[1]) * 0.30f / 0.55f;
    int i = 5;
    if (meshtype == 0) {
      for (int k = 3; k <= L; ++k) s[i++] = t[k] - t[k - 1];  // t[L] is row L + 4, inside the last layer
    } else {
      for (int k = 3; k <= L - 1; ++k) {
        s[i++] = 0.5f * (t[k] - t[k - 1]);
        s[i++] = 0.5f * (t[k] - t[k - 1]);
      }
    }
    below = i;
    const int ngrow = meshtype == 0 ? 3 : 5;
    const float grow0[3] = {1.1f, 1.5f, 1.75f};
    const float grow1[5] = {1.1f, 1.1f, 1.1f, 1.5f, 1.75f};
    for (int g = 0; g < ngrow && below <= n - 2; ++g, ++below)
      s[below] = s[below - 1] * (meshtype == 0 ? grow0[g] : grow1[g]);
  } else {
    for (int k = 0; k <= L - 1; ++k) p[k] = 1 + 3 * k;
    int i = 0;
    for (int k = 1; k <= L - 1; ++k) {
      const float d = t[k] - t[k - 1];
      s[i++] = 0.333f * d;
      s[i++] = 0.333f * d;
      s[i++] = 0.334f * d;
    }
    below = i;
    const float grow[8] = {1.1f, 1.1f, 1.1f, 1.1f, 1.3f, 1.5f, 1.7f, 1.9f};
    for (int g = 0; g < 8 && below <= n - 2; ++g, ++below) s[below] = s[below - 1] * grow[g];
  }
  for (; below <= n - 2; ++below) s[below] = 2.0f * s[below - 1];
  p[L] = n;
}

namespace {

// Water rows finest at the bottom, where electrodes on the water bottom
// stand: heights above the bottom first, then turned into depths.
int bottomrows(float h, float* v) {
  int n;
  if (h <= 1.0f) {
    const float h2 = h * h;
    v[0] = 0.25f * h2;
    v[1] = 0.5f * h2;
    v[2] = 0.75f * h2;
    v[3] = h;
    n = 4;
  } else {
    v[0] = 0.25f;
    v[1] = 0.5f;
    v[2] = 1.0f;
    n = 3;
    float step = 0.5f;
    while (v[n - 1] < h && n < kMaxWaterRows) {
      step *= 2.0f;
      v[n] = v[n - 1] + step;
      ++n;
    }
    v[n - 1] = h;
    v[n - 2] = (h + v[n - 3]) / 2.0f;
  }
  // From heights above the bottom to depths below the surface, top row first.
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    const float x = v[i];
    v[i] = v[j];
    v[j] = x;
  }
  for (int i = 0; i < n; ++i) v[i] = h - v[i];
  return n;
}

// Water rows finest at the surface, where floating electrodes stand: two
// rows of kFloatTop, then each kFloatGrowth times the one above while more
// than 2.5 times the next row of water is left below and two of the
// kMaxWaterRows are left for that rest, which then becomes one row or, when
// more than 1.5 times the next row, two equal rows; no row is thinner than
// the one above it. Against the closed form of two layers under floating
// Wenner and dipole-dipole lines over water 2 to 20 unit spacings deep,
// these rows model to 0.5-2.3 % RMS (rows of 0.25 doubling: 0.6-2.8 %);
// rows made fine at the water bottom too gained at most 0.3 % and ran out
// of rows under deep water: the ground's own top rows are fine already.
constexpr float kFloatTop = 0.125f;
constexpr float kFloatGrowth = 1.5f;

int surfacerows(float h, float* v) {
  int n = 0;
  float depth = 0.0f, row = kFloatTop;
  while (h - depth > 2.5f * row && n < kMaxWaterRows - 2) {
    v[n++] = depth;
    depth += row;
    if (n >= 2) row *= kFloatGrowth;
  }
  const float rest = h - depth;
  v[n++] = depth;
  if (rest > 1.5f * row) v[n++] = depth + 0.5f * rest;
  return n;
}

}  // namespace

int waternodes(float h, float* v, bool floating) {
  h = std::fabs(h);
  return floating && h > 1.0f ? surfacerows(h, v) : bottomrows(h, v);
}

void putwaterrows(FwdMesh& m, float h) {
  const int nw = m.nwater;
  if (nw <= 0) return;
  h = std::fabs(h);
  for (int i = 0; i < nw - 1; ++i) m.rowsp[i] = m.waterdepth[i + 1] - m.waterdepth[i];
  m.rowsp[nw - 1] = h - m.waterdepth[nw - 1];
  for (int k = 0; k <= m.nlayers; ++k) m.layerrow[k] += nw;
}
