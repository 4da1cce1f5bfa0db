// The threads of one normal-equations build: a worker team and a panel
// buffer for each of its threads. A block of products is shared out by panels
// of right rows (the tile kernel) or by left rows (the plain loop); each
// element is one sum over the data in order, whichever thread forms it, so
// the matrix does not depend on the number of threads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "lsq/kernels.h"
#include "platform/memory.h"
#include "platform/workers.h"

class DotTeam {
 public:
  // Starts up to plat::workerthreads() threads for rows of m values and the
  // form of the sums (kernel non-zero: the tile kernel, else the plain loop);
  // false when the panel buffers cannot be had.
  bool start(int64_t m, bool kernel) {
    m_ = m;
    kernel_ = kernel;
    team_ = std::make_unique<plat::WorkerTeam>(plat::workerthreads());
    return !kernel || packs_.allocate(static_cast<size_t>(team_->size()) * kDotCols * static_cast<size_t>(m));
  }

  int size() const { return team_ ? team_->size() : 1; }

  // Forms every wanted product of the block and hands it to store(r, t,
  // value), from any thread, each element once. The items are the panels of
  // the tile kernel (right rows q kDotCols onwards) or the left rows of the
  // plain loop; between (on the calling thread, as in plat::WorkerTeam) may
  // end the block early. Result: 0, or between's.
  template <class Store>
  int run(const DotBlock& b, Store&& store, const plat::WorkerTeam::Between& between = nullptr) {
    if (kernel_)
      return team_->run(
          b.panels(),
          [&](int64_t q, int slot) {
            dotpanel(b, q, packs_.data() + static_cast<size_t>(slot) * kDotCols * static_cast<size_t>(m_), store);
            return 0;
          },
          between);
    return team_->run(
        b.nleft,
        [&](int64_t r, int) {
          for (int64_t t = 0; t < b.nright; ++t)
            if (b.wanted(r, t)) store(r, t, dotfloatsdd(b.left + r * b.m, b.right + t * b.m, b.m));
          return 0;
        },
        between);
  }

 private:
  std::unique_ptr<plat::WorkerTeam> team_;
  plat::WorkBuffer<float> packs_;  // size() panels of kDotCols x m floats
  int64_t m_ = 0;
  bool kernel_ = true;
};
