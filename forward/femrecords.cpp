// Potential records of the disk-bound finite-element Jacobian: whole records
// read from the potentials file, one at a time or through a window of
// neighbouring electrodes.
#include <algorithm>
#include <cstdio>

#include "data/chunkio.h"
#include "forward/gradfem.h"
#include "platform/system.h"

namespace {

PotentialReads reads;  // since the start of the process

}  // namespace

PotentialReads potentialreads() { return reads; }

int readrecords(int first, int count, int64_t reclen, float* buf, std::FILE* f, int* last) {
  *last = 0;
  const int64_t want = static_cast<int64_t>(count) * reclen;
  ++reads.calls;
  reads.floats += want;
  if (plat::fseek64(f, static_cast<int64_t>(first - 1) * reclen * 4, SEEK_SET) != 0) return 0;
  if (freadfloats64(f, buf, want) != want) return 0;
  *last = first + count - 1;
  return first;
}

PotentialRecords::PotentialRecords(std::FILE* f, int64_t nn, int nrecords, int window, float* buf)
    : f_(f), nn_(nn), nrecords_(nrecords), window_(window), buf_(buf) {}

// One record into slot q of the buffer (each slot holds a quarter of it:
// one record for gradfemd, m for gradfemdbuf).
const float* PotentialRecords::single(int e, int q) {
  float* at = buf_ + static_cast<int64_t>(q) * std::max(window_, 1) * nn_;
  int last = 0;
  return readrecords(e, 1, nn_, at, f_, &last) == e ? at : nullptr;
}

bool PotentialRecords::fetch(int n, int c1, int c2, int p1, int p2, const float* rec[4]) {
  rec[0] = rec[1] = rec[2] = rec[3] = nullptr;
  if (window_ > 0) {
    int lo = std::min(c1, p1), hi = std::max(c1, p1);
    if (n > 2) lo = std::min(lo, p2), hi = std::max(hi, p2);
    if (n > 3) lo = std::min(lo, c2), hi = std::max(hi, c2);
    const int span = 4 * window_;
    if (lo >= first_ && hi <= last_) {
      load_ = kInWindow;
    } else if (hi - lo < span) {
      load_ = kWindowLoad;
      const int count = std::min(span, nrecords_ - lo + 1);
      first_ = readrecords(lo, count, nn_, buf_, f_, &last_);
      if (first_ == 0) return false;
    } else {
      // Too far apart for one window: four single loads, C1's record
      // becoming the window of that one record.
      load_ = kSingles;
      first_ = last_ = 0;
      if (!(rec[0] = single(c1, 0)) || !(rec[2] = single(p1, 1)) || (n > 2 && !(rec[3] = single(p2, 2))) ||
          (n > 3 && !(rec[1] = single(c2, 3))))
        return false;
      first_ = last_ = c1;
      return true;
    }
    auto at = [&](int e) { return buf_ + static_cast<int64_t>(e - first_) * nn_; };
    rec[0] = at(c1);
    rec[2] = at(p1);
    if (n > 2) rec[3] = at(p2);
    if (n > 3) rec[1] = at(c2);
    return true;
  }
  load_ = kSingles;
  return (rec[0] = single(c1, 0)) && (rec[2] = single(p1, 1)) && (n <= 2 || (rec[3] = single(p2, 2))) &&
         (n <= 3 || (rec[1] = single(c2, 3)));
}
