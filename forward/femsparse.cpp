// The graph of the mesh of linear triangles and its sparse structure.
#include "forward/femsparse.h"

#include <cstdint>

#include "forward/sparsesolve.h"

void femgraph(int nx, int nz, int* xadj, int* adjncy) {
  int next = 1;
  for (int c = 1; c <= nx; ++c) {
    for (int r = 1; r <= nz; ++r) {
      const int i = (c - 1) * nz + r;
      xadj[i] = next;
      if (c > 1) adjncy[next++] = i - nz;
      if (c > 1 && r < nz) adjncy[next++] = i - nz + 1;
      if (r > 1) adjncy[next++] = i - 1;
      if (r < nz) adjncy[next++] = i + 1;
      if (c < nx && r > 1) adjncy[next++] = i + nz - 1;
      if (c < nx) adjncy[next++] = i + nz;
    }
  }
  xadj[nx * nz + 1] = next;
}

namespace {

// The lnz index of the below-diagonal entry of two different positions;
// 0 when the factor has no slot for it.
int lnzindex(const FemPattern& p, int pa, int pb) {
  const int col = pa < pb ? pa : pb, sub = pa < pb ? pb : pa;
  int ks = p.xnzsub[col];
  for (int ii = p.xlnz[col]; ii < p.xlnz[col + 1]; ++ii, ++ks) {
    if (p.nzsub[ks] == sub) return ii;
    if (p.nzsub[ks] > sub) break;  // subscripts ascend
  }
  return 0;
}

}  // namespace

int FemPattern::build(int mx, int mz) {
  nx = mx;
  nz = mz;
  const int64_t n64 = int64_t{mx} * mz;
  if (mx < 2 || mz < 2 || 8 * n64 + 2 > INT32_MAX) return 1;
  neqns = static_cast<int>(n64);
  const size_t n2 = static_cast<size_t>(neqns) + 2;
  plat::WorkBuffer<int> xadj(n2), adjncy(6 * static_cast<size_t>(neqns) + 1);
  if (!xadj.ok() || !adjncy.ok() || !perm.allocate(n2) || !invp.allocate(n2) || !xlnz.allocate(n2) ||
      !xnzsub.allocate(n2) || !couple.allocate(3 * static_cast<size_t>(neqns)))
    return 1;
  femgraph(nx, nz, xadj.data(), adjncy.data());
  // The compressed subscripts seldom need more than 8 per node; more room
  // when they do.
  for (int64_t capacity = 8 * n64;; capacity *= 2) {
    if (capacity > INT32_MAX - 1 || !nzsub.allocate(static_cast<size_t>(capacity) + 1)) return 1;
    const int rc = ndsymbolic(neqns, xadj.data(), adjncy.data(), static_cast<int>(capacity), perm.data(),
                              invp.data(), xlnz.data(), xnzsub.data(), nzsub.data(), &maxlnz, &nsub);
    if (rc == 1) return 1;
    if (rc == 0) break;
  }
  // Slots by the node distance (with nz = 2 the distances 1 and nz - 1 are
  // one: both slots name the one neighbour).
  for (int i = 1; i <= neqns; ++i) {
    const int to[3] = {i + 1, i + nz - 1, i + nz};
    for (int s = 0; s < 3; ++s) {
      int& slot = couple[3 * static_cast<size_t>(i - 1) + s];
      slot = 0;
      for (int q = xadj[i]; q < xadj[i + 1]; ++q)
        if (adjncy[q] == to[s]) slot = lnzindex(*this, invp[i], invp[to[s]]);
    }
  }
  return 0;
}
