// Complex block resistivities onto the mesh cells: the block layout of
// mapxczl for a standard and a general-array model, and every cell's complex
// conductivity from its block's complex resistivity.
#include "sip/mapxczlsip.h"

#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "data/numeric.h"
#include "forward/mapxczl.h"

namespace {

struct SipMeshMap : ::testing::Test {
  static constexpr int iss = 11, ne = 12, N = 2;
  FwdMesh m;
  ModelGeometry g;
  std::vector<float> sre, sim;

  // Layers with the given inner boundaries, two rows each.
  void make(const std::vector<std::vector<float>>& inner) {
    ASSERT_EQ(allocmodelgeometry(g, 28, 150, 5000), 0);
    g.nlayers = static_cast<int>(inner.size());
    g.stride = iss + 2;
    int nb = 0;
    for (int k = 1; k <= g.nlayers; ++k) {
      const std::vector<float>& in = inner[k - 1];
      g.nblay[k - 1] = static_cast<int>(in.size()) + 1;
      g.xblockf[cmidx(1, k, g.stride)] = -29.0f;
      g.xblock[cmidx(1, k, g.stride)] = -29;
      for (size_t j = 0; j < in.size(); ++j) {
        g.xblockf[cmidx(static_cast<int>(j) + 2, k, g.stride)] = in[j];
        g.xblock[cmidx(static_cast<int>(j) + 2, k, g.stride)] = iround(in[j]);
      }
      g.xblockf[cmidx(g.nblay[k - 1] + 1, k, g.stride)] = iss + 30.0f;
      g.xblock[cmidx(g.nblay[k - 1] + 1, k, g.stride)] = iss + 30;
      nb += g.nblay[k - 1];
    }
    g.nblocks = nb;
    ASSERT_EQ(allocfwdmesh(m, N * (iss - 1) + 2 * ne - 1, 2 + 2 * g.nlayers, ne, N, g.nlayers, nb), 0);
    for (int k = 0; k < g.nlayers; ++k) m.layerrow[k] = 1 + 2 * k;
    m.layerrow[g.nlayers] = m.nodez;
    const size_t cells = static_cast<size_t>(m.nodex - 1) * (m.nodez - 1);
    sre.assign(cells, -1.0f);
    sim.assign(cells, -1.0f);
  }
};

// With real resistivities the real part is mapxczl's conductivity of the same
// model and the imaginary part 0; with complex ones every cell holds
// 1 / rho of the block mapxczl puts there (found by mapping the block numbers).
TEST_F(SipMeshMap, CellsTakeTheirBlocksConductivity) {
  const struct {
    const char* name;
    int earray, realbounds;
    std::vector<std::vector<float>> inner;
  } cases[] = {
      {"standard", 1, 0, {{}, {3, 6}, {2, 5, 9}}},
      {"general array, real boundaries", 11, 1, {{2.5f, 7.25f}, {4.5f}}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    make(tc.inner);
    std::vector<float> rho(g.nblocks), zero(g.nblocks, 0.0f), im(g.nblocks), number(g.nblocks);
    for (int b = 0; b < g.nblocks; ++b) {
      rho[b] = 10.0f * (b + 1) + 0.3f;
      im[b] = -0.07f * rho[b] * (b % 2 == 0 ? 1.0f : -0.5f);
      number[b] = static_cast<float>(b + 1);
    }
    mapxczlsip(m, g, tc.earray, tc.realbounds, rho.data(), zero.data(), sre.data(), sim.data());
    const std::vector<int> starts(m.blockstart.data(), m.blockstart.data() + g.nblocks);
    mapxczl(m, g, rho.data(), iss, tc.earray, tc.realbounds, 0, nullptr, 1.0f, 0);
    for (size_t q = 0; q < sre.size(); ++q) {
      ASSERT_FLOAT_EQ(sre[q], m.cellcond[q]) << q;
      ASSERT_EQ(sim[q], 0.0f) << q;
    }
    for (int b = 0; b < g.nblocks; ++b) EXPECT_EQ(starts[b], m.blockstart[b]) << b;

    mapxczlsip(m, g, tc.earray, tc.realbounds, rho.data(), im.data(), sre.data(), sim.data());
    mapxczl(m, g, number.data(), iss, tc.earray, tc.realbounds, 0, nullptr, 1.0f, 0);
    for (size_t q = 0; q < sre.size(); ++q) {
      const int b = static_cast<int>(1.0f / m.cellcond[q] + 0.5f) - 1;
      const std::complex<double> sigma = 1.0 / std::complex<double>(rho[b], im[b]);
      ASSERT_FLOAT_EQ(sre[q], static_cast<float>(sigma.real())) << q;
      ASSERT_FLOAT_EQ(sim[q], static_cast<float>(sigma.imag())) << q;
    }
  }
}

// General-array boundaries that are not real-valued are rounded to whole
// electrodes, into the integer table too, as mapxczl does.
TEST_F(SipMeshMap, GeneralArrayBoundariesRound) {
  make({{2.5f, 6.4f}});
  g.xblock[cmidx(2, 1, g.stride)] = 0;
  std::vector<float> rho(g.nblocks, 50.0f), im(g.nblocks, -1.0f);
  mapxczlsip(m, g, 11, 0, rho.data(), im.data(), sre.data(), sim.data());
  EXPECT_EQ(g.xblock[cmidx(2, 1, g.stride)], 3);
  EXPECT_EQ(m.blockstart[1], ne + N * 2);
  EXPECT_EQ(m.blockstart[2], ne + N * 5);
}

}  // namespace
