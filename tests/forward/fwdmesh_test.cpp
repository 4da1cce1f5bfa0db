// Allocation of the forward-modelling mesh: array sizes and the memory-failure path.
#include "forward/fwdmesh.h"

#include <gtest/gtest.h>

TEST(FwdMeshAlloc, SizesEveryArrayFromTheCounts) {
  FwdMesh m;
  // 21 electrodes, 2 columns per interval, ne 12: 2 x 20 + 24 - 1 columns.
  ASSERT_EQ(allocfwdmesh(m, 63, 19, 12, 2, 10, 150), 0);
  EXPECT_EQ(m.colsp.size(), 62u);
  EXPECT_EQ(m.rowsp.size(), 18u);
  EXPECT_EQ(m.layerrow.size(), 11u);
  EXPECT_EQ(m.nodedepth.size(), 63u * 19u);
  EXPECT_EQ(m.cellcond.size(), 62u * 18u);
  EXPECT_EQ(m.blockstart.size(), 150u);
  EXPECT_EQ(m.drycol.size(), 63u);
  EXPECT_EQ(m.eleccol(1), 12);
  EXPECT_EQ(m.eleccol(21), m.nodex - m.ne + 1);  // the last electrode mirrors the first
  EXPECT_EQ(m.bytes(), int64_t{4} * (62 + 18 + 11 + 63 * 19 + 62 * 18 + 150 + 63));
  for (size_t i = 0; i < m.cellcond.size(); ++i) ASSERT_EQ(m.cellcond[i], 0.0f);
}

TEST(FwdMeshAlloc, FailureLeavesAnEmptyMesh) {
  FwdMesh m;
  plat::failallocsafter(3);
  const int rc = allocfwdmesh(m, 63, 19, 12, 2, 10, 150);
  plat::failallocsafter(-1);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(m.nodex, 0);
  EXPECT_EQ(m.bytes(), 0);
  EXPECT_EQ(allocfwdmesh(m, 1, 19, 12, 2, 10, 150), 1);  // a mesh needs two columns
  EXPECT_EQ(allocfwdmesh(m, 63, 19, 12, 2, 0, 150), 1);  // and a layer
}
