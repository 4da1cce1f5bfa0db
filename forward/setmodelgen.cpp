// setmodelgen: layers and blocks of a general-array data set without a stated arrangement.
#include "forward/setmodel.h"

#include <cstdint>

#include "data/numeric.h"
#include "data/resultcodes.h"
#include "state/inversionsettings.h"

int setmodelgen(ModelGeometry& g, const InversionSettings& set, int iss, float psdmax) {
  const int nlayersmax = g.nlayersmax;
  if (nlayersmax < 2 || static_cast<int>(g.zd.size()) < nlayersmax + 1) return 1;

  // Depths: from the first layer down to the target depth, each layer
  // layerfactor times thicker than the one above.
  const float target = set.depthfactor * psdmax;
  float thick = set.firstlayer;
  float depth = thick;
  float* zd = g.zd.data();
  zd[0] = 0.0f;
  zd[1] = thick;
  int N = 1;
  if (set.incrm == 0) {
    zd[2] = depth = 2.0f * thick;  // the second layer as thick as the first
    N = 2;
  } else if (set.incrm == 1) {
    zd[2] = depth = 2.1f * thick;
    thick = 1.1f * thick;
    N = 2;
  }
  // A first layer below the target still gets the second layer the mesh needs.
  while ((depth < target || N < kMinModelLayers) && N < nlayersmax) {
    thick *= set.layerfactor;
    depth += thick;
    zd[++N] = depth;
  }

  // Blocks: one per electrode interval, two with half-size blocks, or one
  // per blockwidth intervals on a line long enough for that width.
  int b = set.blockwidth;
  int B;
  if (b >= 2 && 4 * b < iss) {
    B = (iss - 1) / b;
  } else {
    b = 1;
    B = set.boremodel == 1 ? 2 * iss - 4 : iss - 1;
  }
  if (B < 1) return 1;
  const bool half = b == 1 && set.boremodel == 1;
  const int stride = B + 2;
  const int64_t need = static_cast<int64_t>(stride) * N;
  const bool fits = need <= g.xbmax && need <= static_cast<int64_t>(g.xblockf.size());
  if (fits) {
    float* col = g.xblockf.data();  // layer 1; entry j at col[j - 1]
    col[0] = -40.0f;
    if (B >= 2) {
      col[1] = b >= 2 ? static_cast<float>(b + 1) : 2.0f;
      for (int j = 3; j <= B; ++j) col[j - 1] = col[j - 2] + (half ? 0.5f : static_cast<float>(b));
      if (b >= 2 && static_cast<float>(iss - b) > col[B - 1]) col[B - 1] += 1.0f;
    }
    col[B] = col[B - 1] + 40.0f;
    for (int k = 2; k <= N; ++k)
      for (int j = 1; j <= B + 1; ++j) g.xblockf[cmidx(j, k, stride)] = col[j - 1];
  }
  for (int k = 1; k <= N; ++k) g.nblay[k - 1] = B;
  g.nlayers = N;
  g.nblocks = N * B;
  g.stride = stride;
  return fits && g.nblocks <= g.maxblocks ? kOk : 1;
}
