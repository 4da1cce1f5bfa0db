// A cylinder data set inverted after a surface model was laid out in the same
// process: the ring mesh of deconsip's set-up must be that of the cylinder's
// own rings, run after run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "sip/cylmodel.h"
#include "sip/deconsipcyl.h"
#include "sip/deconsiptestutil.h"

namespace {

namespace hl = plat::headless;

constexpr int kElectrodes = 8;
constexpr int kRings = 3;

// The mesh tables of one set-up.
struct Mesh {
  int nlayers = 0, nblocks = 0;
  std::vector<float> nodey, nodex, polyy, polyx;
  std::vector<int> nvert;
};

class CylinderAfterSurface : public deconsiptest::DeconsipTest {
 protected:
  // The mesh tables of a set-up of the run.
  Mesh setup() {
    DriverRun run(DriverKind::sip, batchcall());
    driverentry(run);
    Mesh m;
    EXPECT_EQ(sipsetup(run), kOk);
    const size_t nodes = static_cast<size_t>(2 * kElectrodes * (3 * run.nlayers - 1) + 1);
    const size_t n = static_cast<size_t>(run.nblocks);
    m.nlayers = run.nlayers;
    m.nblocks = run.nblocks;
    if (run.a.cylnodey.size() >= nodes && run.a.cylpolyy.size() >= 8 * n && run.a.cylnvert.size() >= n) {
      m.nodey.assign(run.a.cylnodey.data(), run.a.cylnodey.data() + nodes);
      m.nodex.assign(run.a.cylnodex.data(), run.a.cylnodex.data() + nodes);
      m.polyy.assign(run.a.cylpolyy.data(), run.a.cylpolyy.data() + 8 * n);
      m.polyx.assign(run.a.cylpolyx.data(), run.a.cylpolyx.data() + 8 * n);
      m.nvert.assign(run.a.cylnvert.data(), run.a.cylnvert.data() + n);
    }
    driverexit(run);
    return m;
  }
  // Wenner data round the cylinder, laid over the model the fixture holds.
  void cylinder() {
    ASSERT_EQ(deconsiptest::cylinderline(line, kElectrodes, kRings), kRings);
    blocksens.assign(2 * static_cast<size_t>(line.g.nblocks), 0.0f);
    invset.nodesper = 2;
    for (int i = 0; i < line.s.mdata; ++i) line.s.ares[static_cast<size_t>(i)] = -1.0f - 0.05f * (i % 5);
  }
};

TEST_F(CylinderAfterSurface, EveryRunLaysOutTheCylindersOwnRingMesh) {
  // The fixture's surface model has more layers than the cylinder has rings.
  ASSERT_GT(line.g.nlayers, kRings);
  cylinder();
  // Ring radii by hand: the first ring 0.5 pi / 8 thick, each next one 1.025
  // times the one before.
  const float pi = kCylPi;
  const float e1 = 0.5f * pi / kElectrodes, e2 = e1 * 1.025f;
  const float radii[kRings] = {1.0f, 1.0f - e1, 1.0f - e1 - e2};
  const int sectors = 2 * kElectrodes;

  ASSERT_EQ(deconsip(batchcall()), 1);  // a whole run first, its stages left out
  ASSERT_EQ(seam.reached, 1);
  const Mesh first = setup();
  const Mesh second = setup();
  for (const Mesh* m : {&first, &second}) {
    EXPECT_EQ(m->nlayers, kRings);
    ASSERT_EQ(m->nblocks, sectors * kRings);
    ASSERT_EQ(m->nvert.size(), static_cast<size_t>(sectors * kRings));
    // Ring blocks are quadrilaterals of 8 points, the central disk's sectors
    // triangles of 4.
    for (int b = 0; b < m->nblocks; ++b)
      EXPECT_EQ(m->nvert[static_cast<size_t>(b)], b < sectors * (kRings - 1) ? 8 : 4) << b;
    // Every node of a ring boundary lies on its circle; the centre is last.
    for (int r = 0; r < kRings; ++r)
      for (int k = 0; k < sectors; ++k) {
        const size_t at = static_cast<size_t>(k * (3 * kRings - 1) + 2 * r);
        EXPECT_NEAR(std::hypot(m->nodey[at], m->nodex[at]), radii[r], 1e-5f) << r << " " << k;
      }
    EXPECT_EQ(m->nodey.back(), 0.0f);
    EXPECT_EQ(m->nodex.back(), 0.0f);
  }
  EXPECT_EQ(second.nodey, first.nodey);
  EXPECT_EQ(second.polyx, first.polyx);
}

TEST_F(CylinderAfterSurface, ALayoutThatIsNotTheCylindersRingsEndsTheRunWithAMessage) {
  // Each case spoils one count of the cylinder's own layout; the mesh tables
  // would be sized from one count and written with another.
  struct Case {
    const char* what;
    void (*spoil)(SurveyData&, ModelGeometry&);
  };
  const Case cases[] = {
      {"the surface model's 6 layers left as the ring count",
       [](SurveyData&, ModelGeometry& g) { g.nlayers = 6; }},
      {"more ring electrodes than the rings were laid out for", [](SurveyData& s, ModelGeometry&) { s.iss = 12; }},
      {"no rings", [](SurveyData&, ModelGeometry& g) { g.nlayers = 0; }},
  };
  const uint64_t live = plat::workbyteslive();
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    cylinder();
    tc.spoil(line.s, line.g);
    hl::cleartranscript();
    seam = deconsiptest::SeamRecord{};
    deconsip(batchcall());
    EXPECT_EQ(seam.reached, 0);
    EXPECT_FALSE(std::filesystem::exists(out.file("job.inv")));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text,
              "The model blocks do not fit the cylinder data set.\nPlease read in the data file again.");
    EXPECT_EQ(plat::workbyteslive(), live);
  }
}

}  // namespace
