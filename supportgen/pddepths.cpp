// Layer depths of the support files: the two depth series and their extension.
#include <cassert>

#include "supportgen/supportgen.h"

void pdgendepths(int series, int arraytype, float* depths) {
  // Layers of half a spacing at the top, then thicknesses growing by 10 % or
  // 25 % per layer; the arithmetic stays in single precision throughout.
  const float growth = series == 1 ? 1.25f : 1.1f;
  depths[0] = 0.0f;
  depths[1] = 0.5f;
  depths[2] = series == 1 ? 1.05f : 1.0f;
  float step = series == 1 ? 1.25f * 0.55f : 1.1f * 0.5f;
  for (int i = 3; i < kPdgenDepths; ++i) {
    depths[i] = depths[i - 1] + step;
    step = growth * step;
  }

  // The arrays see to different depths: the Wenner series is stretched for
  // pole-pole and squeezed for pole-dipole and dipole-dipole.
  float scale_num = 0.0f;
  switch (arraytype) {
    case 4: scale_num = 0.86f; break;  // pole-pole
    case 6: scale_num = 0.42f; break;  // pole-dipole
    case 5: scale_num = 0.35f; break;  // dipole-dipole
    default: return;                   // Wenner and any other type unscaled
  }
  for (int i = 0; i < kPdgenDepths; ++i) depths[i] = depths[i] * scale_num / 0.512f;
}

float pdgengrowth(int series) { return series == 1 ? 1.25f : 1.1f; }

void pdgenlayerdepths(const float* depths, int nlayers, int series, float* out) {
  assert(nlayers >= 1 && depths[1] > 0.0f);
  out[0] = depths[0];
  int given = 0;  // leading positive depths taken from the list
  while (given < nlayers && depths[given + 1] > 0.0f) {
    out[given + 1] = depths[given + 1];
    ++given;
  }
  const float f = pdgengrowth(series);
  for (int i = given + 1; i <= nlayers; ++i) out[i] = out[i - 1] + f * (out[i - 1] - out[i - 2]);
}
