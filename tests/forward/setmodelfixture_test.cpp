// Model layouts of data sets read from files by kalv5w: every array type,
// the general array with and without a stated arrangement, and the field
// line (field-rb2.dat, MIT licence in tests/fixtures/field-rb2.LICENSE.txt)
// from its layout through to the cells of the forward mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/readertestutil.h"
#include "forward/fwdmesh.h"
#include "forward/mapxczl.h"
#include "forward/setmodel.h"
#include "modeltestsets.h"
#include "state/inversionsettings.h"

namespace {

using modeltest::checklayout;
using modeltest::entry;
using modeltest::makeset;
using modeltest::pairs;

struct ModelFromFiles : ::testing::Test {
  modeltest::SupportFolder folder;
  char path[256] = {};
  SetmodelCall call;
  void SetUp() override {
    call.progdir = folder.dir().c_str();
    call.pdfilename = path;
    call.pdsize = sizeof path;
  }
  // Lays out d into g with default settings.
  int lay(ModelGeometry& g, const ModelDataSet& d) {
    EXPECT_EQ(allocmodelgeometry(g, 28, 150, 3000), 0);
    InversionSettings set;
    setinvdefaults(set);
    return Setmodel(g, set, d, call);
  }
};

TEST_F(ModelFromFiles, EveryArrayType) {
  // Each file holds every datum of its (a, n) pairs on 30 electrodes 2 m
  // apart; the layout of the set read must equal that of the same set built
  // here.
  struct Case { const char* file; int earray; std::vector<std::pair<int, int>> an; };
  const std::vector<int> six = {1, 2, 3, 4, 5, 6};
  const Case cases[] = {
      {"model_wenner.dat", 1, pairs(six, {1})},
      {"model_wennergamma.dat", 3, pairs(six, {1})},
      {"model_polepole.dat", 4, pairs({1, 2, 3, 4, 5, 6, 7, 8}, {1})},
      {"model_dipoledipole.dat", 5, pairs({1, 2, 3}, six)},
      {"model_poledipole.dat", 6, pairs({1, 2, 3}, six)},
      {"model_schlumberger.dat", 7, pairs({1, 2, 3}, {1, 2, 3, 4})},
      {"model_equatorial.dat", 8, pairs(six, {1})},
  };
  for (const Case& c : cases) {
    readertest::Reader r;
    ASSERT_EQ(r.fixture(c.file), 1) << c.file << "\n" << r.ui.dump();
    ASSERT_GT(r.s.mdata, 0) << c.file << "\n" << r.ui.dump();
    ASSERT_EQ(r.s.earray, c.earray) << c.file;
    ASSERT_EQ(r.s.iss, 30) << c.file;
    ModelGeometry g, want;
    ASSERT_EQ(lay(g, modeldataset(r.s)), 0) << c.file;
    checklayout(g, 30, c.file);
    const modeltest::DataSet built = makeset(c.earray, 30, c.an, 1.5f);
    ASSERT_EQ(built.mdata(), r.s.mdata) << c.file;
    ASSERT_EQ(lay(want, built.view()), 0) << c.file;
    ASSERT_EQ(g.nlayers, want.nlayers) << c.file;
    for (int k = 1; k <= g.nlayers; ++k) {
      ASSERT_EQ(g.nblay[k - 1], want.nblay[k - 1]) << c.file << " layer " << k;
      for (int j = 1; j <= g.nblay[k - 1] + 1; ++j) EXPECT_EQ(entry(g, j, k), entry(want, j, k)) << c.file << " " << k;
    }
  }
}

TEST_F(ModelFromFiles, GeneralArray) {
  // With the Wenner arrangement stated, the general array is laid out like
  // the Wenner file of the same electrodes, and the float table follows.
  readertest::Reader wenner, stated, open;
  ASSERT_EQ(wenner.fixture("model_wenner.dat"), 1);
  ASSERT_EQ(stated.fixture("model_generalwenner.dat"), 1) << stated.ui.dump();
  ASSERT_GT(stated.s.mdata, 0) << stated.ui.dump();
  ASSERT_EQ(stated.s.earray, 11);
  ASSERT_EQ(stated.s.earray2, 1);
  ModelGeometry gw, gs;
  ASSERT_EQ(lay(gw, modeldataset(wenner.s)), 0);
  ASSERT_EQ(lay(gs, modeldataset(stated.s)), 0);
  ASSERT_EQ(gs.nlayers, gw.nlayers);
  EXPECT_EQ(gs.nblocks, gw.nblocks);
  for (int k = 1; k <= gs.nlayers; ++k)
    for (int j = 1; j <= gs.nblay[k - 1] + 1; ++j) {
      EXPECT_EQ(entry(gs, j, k), entry(gw, j, k)) << k << " " << j;
      EXPECT_EQ(gs.xblockf[cmidx(j, k, gs.stride)], static_cast<float>(entry(gs, j, k)));
    }

  // Without an arrangement: setmodelgen, one block per electrode interval.
  ASSERT_EQ(open.fixture("model_general.dat"), 1) << open.ui.dump();
  ASSERT_GT(open.s.mdata, 0);
  ASSERT_EQ(open.s.earray2, 0);
  ModelGeometry g;
  ASSERT_EQ(allocmodelgeometry(g, 28, 150, 3000), 0);
  InversionSettings set;
  setinvdefaults(set);
  ASSERT_EQ(setmodelgen(g, set, open.s.iss, open.s.psdmax), 0);
  EXPECT_EQ(g.nblay[0], 29);
  EXPECT_EQ(g.nblocks, 29 * g.nlayers);
  EXPECT_GE(g.zd[g.nlayers], open.s.psdmax) << "the layers reach the deepest data";
}

TEST_F(ModelFromFiles, FieldLineFromLayoutToMeshCells) {
  readertest::Reader r;
  ASSERT_EQ(r.fixture("field-rb2.dat"), 1) << r.ui.dump();
  ASSERT_EQ(r.s.mdata, 636);
  ASSERT_EQ(r.s.iss, 72);
  ModelGeometry g;
  ASSERT_EQ(lay(g, modeldataset(r.s)), 0);
  checklayout(g, 72, "field line");
  EXPECT_LE(g.nblocks, r.s.mdata);

  // The forward mesh of the layout: normal rows, two columns per interval.
  FwdMesh m;
  const int ne = nodeends(r.s.farflag, 0, 0, r.s.iss, 0);
  const int nodex = 2 * (r.s.iss - 1) + 2 * ne - 1;
  const int nodez = meshnodez(kMeshInversion, 0, g.nlayers, 0);
  ASSERT_EQ(allocfwdmesh(m, nodex, nodez, ne, 2, g.nlayers, g.nblocks), 0);
  setmeshcols(m.colsp.data(), nodex, ne, 2, r.s.iss, nullptr, 0);
  setmeshrows(0, m.layerrow.data(), g.zd.data(), m.rowsp.data(), g.nlayers, nodez);
  std::vector<float> res(g.nblocks);
  for (int b = 0; b < g.nblocks; ++b) res[b] = 10.0f + b;  // every block its own value
  mapxczl(m, g, res.data(), r.s.iss, r.s.earray, 0, 0, nullptr, 1.0f, 0);
  // Each block owns a run of cells in its layer's rows, in order, and every
  // cell belongs to a block.
  std::vector<int> cells(g.nblocks, 0);
  for (size_t i = 0; i < m.cellcond.size(); ++i) {
    const int b = static_cast<int>(std::lround(1.0f / m.cellcond[i] - 10.0f));
    ASSERT_TRUE(b >= 0 && b < g.nblocks) << i;
    ++cells[b];
  }
  int blk = 0;
  for (int k = 1; k <= g.nlayers; ++k) {
    const int rows = m.layerrow[k] - m.layerrow[k - 1];
    for (int b = 1; b <= g.nblay[k - 1]; ++b, ++blk) {
      const int end = b < g.nblay[k - 1] ? m.blockstart[blk + 1] : nodex;
      EXPECT_EQ(cells[blk], rows * (end - m.blockstart[blk])) << "layer " << k << " block " << b;
      if (b > 1) {
        EXPECT_EQ(m.blockstart[blk], ne + 2 * (entry(g, b, k) - 1));
      }
    }
  }
}

}  // namespace
