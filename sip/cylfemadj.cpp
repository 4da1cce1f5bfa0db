// The elements of the cylinder mesh by number and the node adjacency built
// from their node lists.
#include <algorithm>
#include <cstddef>

#include "platform/memory.h"
#include "sip/cylfem.h"
#include "sip/cylfemwork.h"
#include "sip/cylmodel.h"

int cylelement(int s, int t, int e, int nodes[8]) {
  const int j = e / s + 1, k = e % s + 1;
  if (j < t) {
    elemnodes(s, t - 1, k, j, nodes);
    return 8;
  }
  const int near = (3 * t - 1) * (k - 1);
  const int far = (3 * t - 1) * (k % s);
  nodes[0] = near + 3 * t - 1;        // arc midpoint of the disk's rim
  nodes[1] = s * (3 * t - 1) + 1;     // centre
  nodes[2] = near + 2 * t - 1;        // corner at the near ray
  nodes[3] = far + 2 * t - 1;         // corner at the far ray
  return 4;
}

int64_t nodeadj(int s, int t, int* xadj, int* adjncy) {
  const int nnodes = s * (3 * t - 1) + 1;
  const int nelem = s * t;
  // The elements of every node, in compressed rows.
  plat::WorkBuffer<int> first(static_cast<size_t>(nnodes) + 2, true);
  plat::WorkBuffer<int> elems(static_cast<size_t>(nelem) * 8);
  plat::WorkBuffer<int> mark(static_cast<size_t>(nnodes) + 1);
  if (!first.ok() || !elems.ok() || !mark.ok()) return -1;
  int nodes[8];
  for (int e = 0; e < nelem; ++e) {
    const int cnt = cylelement(s, t, e, nodes);
    for (int a = 0; a < cnt; ++a) ++first[static_cast<size_t>(nodes[a])];
  }
  for (int i = 1; i <= nnodes; ++i) first[static_cast<size_t>(i)] += first[static_cast<size_t>(i) - 1];
  first[static_cast<size_t>(nnodes) + 1] = first[static_cast<size_t>(nnodes)];
  for (int e = 0; e < nelem; ++e) {  // first[i] counts down to the start of node i's elements
    const int cnt = cylelement(s, t, e, nodes);
    for (int a = 0; a < cnt; ++a) elems[static_cast<size_t>(--first[static_cast<size_t>(nodes[a])])] = e;
  }
  for (int i = 0; i <= nnodes; ++i) mark[static_cast<size_t>(i)] = 0;
  int64_t at = 1;
  for (int i = 1; i <= nnodes; ++i) {
    xadj[i - 1] = static_cast<int>(at);
    const int64_t rowstart = at;
    for (int p = first[static_cast<size_t>(i)]; p < first[static_cast<size_t>(i) + 1]; ++p) {
      const int cnt = cylelement(s, t, elems[static_cast<size_t>(p)], nodes);
      for (int a = 0; a < cnt; ++a) {
        const int j = nodes[a];
        if (j == i || mark[static_cast<size_t>(j)] == i) continue;
        mark[static_cast<size_t>(j)] = i;
        if (adjncy) adjncy[at - 1] = j;
        ++at;
      }
    }
    if (adjncy) std::sort(adjncy + (rowstart - 1), adjncy + (at - 1));
  }
  xadj[nnodes] = static_cast<int>(at);
  return at - 1;
}
