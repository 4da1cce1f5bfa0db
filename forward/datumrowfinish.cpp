// The finish of a datum-major raw Jacobian into the JacobianFile: one pass
// through memory, or scaling in place and blocked transposition.
#include "forward/datumrowfinish.h"

#include <algorithm>
#include <cstdio>

#include "data/chunkio.h"
#include "data/progress.h"
#include "lsq/outofcore.h"
#include "platform/memory.h"
#include "platform/system.h"

namespace {

void beepstatus(const char* text) {
  msgbeep();
  showstatus(text);
}

// A null text means the caller wants no message for this stage.
void status(const char* text) {
  if (text) showstatus(text);
}

// The format must take two int values, the progress and the total; null shows nothing.
void statusline(const char* format, int64_t done, int64_t all) {
  if (!format) return;
  char text[128];
  std::snprintf(text, sizeof text, format, static_cast<int>(done), static_cast<int>(all));
  showstatus(text);
}

// File row of datum d, both 0-based, while inv and perm hold 1-based numbers from index 1. They
// must be inverses of each other: perm[1] = 3 puts datum 2 in row 0, and inv[3] = 1 leads back.
// Without them the file is already in datum order.
int64_t rowof(const DatumRowFinish& a, int d) { return a.inv ? a.inv[d + 1] - 1 : d; }
int datumof(const DatumRowFinish& a, int64_t p) {
  return a.perm ? a.perm[static_cast<size_t>(p) + 1] - 1 : static_cast<int>(p);
}

// Declared ahead because finishinpasses, which has external linkage, calls both before their
// definitions.
int scaleinplace(const DatumRowFinish& a, int64_t runrows);
int resort(const DatumRowFinish& a, int64_t cols);

}  // namespace

int finishonepass(const DatumRowFinish& a) {
  const int64_t m = a.mdata, nb = a.nblocks, total = m * nb;
  status(a.onepasstext);
  plat::WorkBuffer<float> raw(static_cast<size_t>(total));
  if (!raw.ok()) {
    beepstatus(a.memory1);
    return 1;
  }
  plat::WorkBuffer<float> row(static_cast<size_t>(m) + 1);
  if (!row.ok()) {
    beepstatus(a.memory2);
    return 1;
  }
  std::FILE* z = std::fopen(a.zpath, "rb");
  if (!z) {
    msgbeep();
    return 1;
  }
  const int64_t got = freadfloats64(z, raw.data(), total);
  std::fclose(z);
  // Deleted before the read is judged, so from here on a failure leaves no "Z" file, while the
  // earlier failures leave it in place.
  plat::deletefile(a.zpath);
  if (got != total) {
    msgbeep();
    return 1;
  }
  std::FILE* f = std::fopen(a.jacpath, "wb");
  if (!f) {
    beepstatus(a.saveone);
    return 1;
  }
  for (int b = 0; b < a.nblocks; ++b) {
    if (b % 64 == 0) statusline(a.onepassline, b, a.nblocks);
    // The output row is in the caller's datum order; rowof finds where that datum lies in the
    // file, and convert receives the caller's index d.
    for (int d = 0; d < a.mdata; ++d) row[d] = a.convert(raw[static_cast<size_t>(rowof(a, d) * nb + b)], d, b);
    if (fwritefloats(f, row.data(), a.mdata) != a.mdata) {
      std::fclose(f);
      beepstatus(a.saveone);
      return 1;
    }
  }
  // Buffered values may reach the disk only now, so a failing close counts as a save error.
  if (std::fclose(f) != 0) {
    beepstatus(a.saveone);
    return 1;
  }
  return 0;
}

int finishinpasses(const DatumRowFinish& a, int64_t scalerows, int64_t cols) {
  // The inner max keeps the upper bound at 1 or more when there are no data, as clamp needs bounds
  // in order.
  const int rc = scaleinplace(a, std::clamp<int64_t>(scalerows, 1, std::max(a.mdata, 1)));
  // Sorting starts only after the scaling has succeeded. From then on the "Z" file holds converted
  // values, so scaling it a second time would apply the factors twice.
  return rc != 0 ? rc : resort(a, std::clamp<int64_t>(cols, 1, std::max(a.nblocks, 1)));
}

namespace {

// Every datum row of the "Z" file converted in place, runrows rows at a time.
int scaleinplace(const DatumRowFinish& a, int64_t runrows) {
  status(a.scaletext);
  const int m = a.mdata, nb = a.nblocks;
  plat::WorkBuffer<float> run(static_cast<size_t>(runrows * nb));
  if (!run.ok()) {
    beepstatus(a.buffer1);
    return 1;
  }
  StreamFile z(a.zpath, "rb+");
  if (!z.f) {
    msgbeep();
    return 1;
  }
  for (int64_t p0 = 0; p0 < m; p0 += runrows) {
    // The offset is in bytes, 4 per float: with nb = 500, the run starting at row 200 lies at
    // 400,000.
    const int64_t rows = std::min<int64_t>(runrows, m - p0), count = rows * nb, at = p0 * nb * 4;
    if (plat::fseek64(z.f, at, SEEK_SET) != 0 || freadfloats64(z.f, run.data(), count) != count) {
      msgbeep();
      return 1;
    }
    for (int64_t q = 0; q < rows; ++q) {
      const int64_t p = p0 + q;
      if (p % 64 == 0) statusline(a.scaleline, p, m);
      // The row's place in the file is not its datum number when the file is permuted, and convert
      // needs the caller's number.
      const int d = datumof(a, p);
      float* row = run.data() + q * nb;
      for (int b = 0; b < nb; ++b) row[b] = a.convert(row[b], d, b);
    }
    // Returns to the run's start, as the read moved past it. The flush brings a full disk to light
    // at this run instead of at a later seek or close.
    if (plat::fseek64(z.f, at, SEEK_SET) != 0 || fwritefloats64(z.f, run.data(), count) != count ||
        std::fflush(z.f) != 0) {
      beepstatus(a.saveone);
      return a.scalesavecode;
    }
  }
  // Closed with a check before resort opens the same path for reading, so that it sees the
  // complete converted data.
  if (!z.close()) {
    beepstatus(a.saveone);
    return a.scalesavecode;
  }
  return 0;
}

// The converted datum rows into the block rows of the JacobianFile: passes of
// cols blocks, each reading the whole file in runs of cols rows and writing
// its blocks' rows with one write.
int resort(const DatumRowFinish& a, int64_t cols) {
  status(a.resorttext);
  const int m = a.mdata, nb = a.nblocks;
  plat::WorkBuffer<float> rowbuf(static_cast<size_t>(cols * nb) + 1);
  if (!rowbuf.ok()) {
    beepstatus(a.buffer1);
    return 1;
  }
  plat::WorkBuffer<float> colbuf(static_cast<size_t>(cols * m) + 1);
  if (!colbuf.ok()) {
    beepstatus(a.buffer2);
    return 1;
  }
  StreamFile z(a.zpath, "rb");
  if (!z.f) {
    msgbeep();
    return 1;
  }
  StreamFile out(a.jacpath, "wb");
  if (!out.f) {
    beepstatus(a.saveresort);
    return a.resortsavecode;
  }
  // Rounded up: 10 blocks at 4 per pass make 3 passes, the last of width 2.
  const int passes = static_cast<int>((nb + cols - 1) / cols);
  for (int pass = 0; pass < passes; ++pass) {
    statusline(a.resortline, pass, passes);
    const int64_t b0 = pass * cols, width = std::min<int64_t>(cols, nb - b0);
    // Each pass needs its columns from all datum rows, so the file is read again from the start.
    if (plat::fseek64(z.f, 0, SEEK_SET) != 0) {
      msgbeep();
      return 1;
    }
    for (int64_t p0 = 0; p0 < m; p0 += cols) {
      const int64_t rows = std::min<int64_t>(cols, m - p0);
      if (freadfloats64(z.f, rowbuf.data(), rows * nb) != rows * nb) {
        msgbeep();
        return 1;
      }
      for (int64_t q = 0; q < rows; ++q) {
        // Undoes the file's permutation: row t of colbuf is block b0 + t, and the value lands at
        // the caller's datum d whatever the order of reading. With m = 100, t = 2 and d = 7 it
        // goes to colbuf[207].
        const int64_t d = datumof(a, p0 + q);
        const float* row = rowbuf.data() + q * nb + b0;
        for (int64_t t = 0; t < width; ++t) colbuf[static_cast<size_t>(t * m + d)] = row[t];
      }
    }
    // The passes follow block order and write whole rows, so the JacobianFile is filled from front
    // to back without seeking.
    if (fwritefloats64(out.f, colbuf.data(), width * m) != width * m || std::fflush(out.f) != 0) {
      beepstatus(a.saveresort);
      return a.resortsavecode;
    }
  }
  if (!out.close()) {
    beepstatus(a.saveresort);
    return a.resortsavecode;
  }
  // The "Z" file is deleted only once the JacobianFile has closed without error, so the failure
  // returns above leave it on disk, in converted form.
  z.close();
  plat::deletefile(a.zpath);
  return 0;
}

}  // namespace
