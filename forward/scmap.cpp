// The fitted Schwarz-Christoffel map in use: the transformed coordinate of a
// point of the ground (mapsc), the map at a point of the transformed plane
// (invsc) and the node shifts under every electrode (invscelec).
#include <cmath>
#include <complex>
#include <cstdio>

#include "data/numeric.h"
#include "data/progress.h"
#include "forward/scmap.h"
#include "forward/scquad.h"

float mapsc(float X, const float* x, const float* wx, const float* /*wy: only x is matched*/, const float* ang, float ax,
            float ay, int n) {
  const int s = findinterval(wx, n, X);
  if (s < 1) return kMapscOutside;
  if (std::fabs(X - wx[s - 1]) <= 1e-6f) return x[s - 1];
  if (std::fabs(X - wx[s]) <= 1e-6f) return x[s];

  float u = x[s - 1] + (x[s] - x[s - 1]) * (X - wx[s - 1]) / (wx[s] - wx[s - 1]);
  // Integrate from the end of the side nearer to the first guess.
  const int e = std::fabs(x[s] - u) < std::fabs(u - x[s - 1]) ? s : s - 1;
  // Along side s the map runs in the direction C e^(-i theta), theta the
  // turning of the vertices from s on.
  double turn = 0.0;
  for (int k = s; k < n; ++k) turn += ang[k];
  const double theta = scquad::kPi * turn;
  const double dirx = ax * std::cos(theta) + ay * std::sin(theta);
  auto imagex = [&](float at) { return static_cast<float>(wx[e] + dirx * scquad::integral(x[e], at, x, ang, n)); };

  float img = imagex(u);
  for (int it = 0; it < 5; ++it) {
    const float K = (x[s] - x[s - 1]) * (X - img) / (wx[s] - wx[s - 1]);
    u += K;
    if (std::fabs(K) < 1e-5f) break;
    img = imagex(u);
  }
  return u;
}

float invsc(float u, float v, const float* x, const float* wx, const float* wy, const float* ang, float ax, float ay,
            int n, float& zout) {
  int j = 0;
  for (int k = 1; k < n; ++k)
    if (std::fabs(u - x[k]) < std::fabs(u - x[j])) j = k;
  const double du = (static_cast<double>(u) - x[j]) / 15.0, dv = static_cast<double>(v) / 15.0;
  if (du == 0.0 && dv == 0.0) {
    zout = wy[j];
    return wx[j];
  }
  const std::complex<double> C(ax, ay), dw(du, dv);
  std::complex<double> z(wx[j], wy[j]);
  for (int i = 0; i < 15; ++i) {
    const double mre = x[j] + (i + 0.5) * du, mim = (i + 0.5) * dv;
    // F(m) = prod |m - x_k|^(-ang k) e^(-i ang k arg(m - x_k)), summed as
    // logarithm and phase.
    double lnmod = 0.0, phase = 0.0;
    for (int k = 0; k < n; ++k) {
      const double a = ang[k];
      if (a == 0.0) continue;
      const double dre = mre - x[k];
      lnmod -= a * 0.5 * std::log(dre * dre + mim * mim);
      phase -= a * std::atan2(mim, dre);
    }
    z += C * std::polar(std::exp(lnmod), phase) * dw;
  }
  zout = static_cast<float>(z.imag());
  return static_cast<float>(z.real());
}

void invscelec(float sfac, int iss, float unitspac, const float* elec, int nlayers, const float* zd, float* shift,
               const float* x, const float* wx, const float* wy, const float* ang, float ax, float ay, int n) {
  char line[96];
  for (int i = 1; i <= iss; ++i) {
    std::snprintf(line, sizeof line, "Calculating inverse Schwarz-Christoffel transformation for electrode %d.", i - 1);
    showstatus(line);
    const float u = elec[iss - i];
    float* row = shift + static_cast<size_t>(i - 1) * (nlayers + 1);
    for (int j = 0; j <= nlayers; ++j) {
      float z = 0.0f;
      invsc(u, zd[j] / sfac, x, wx, wy, ang, ax, ay, n, z);
      row[j] = zd[j] + z / unitspac;
    }
  }
}
