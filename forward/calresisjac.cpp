// The raw Jacobian of the disk-bound storage modes: datum rows in the "Z"
// file converted and re-sorted into the block rows of the JacobianFile.
#include <algorithm>
#include <cstdio>

#include "data/chunkio.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "forward/calresisfd.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/system.h"

namespace {

// Beeps, shows the text and yields result 2, so a failing step can report and end its function in
// a single return statement.
int fail(const char* text) {
  plat::messagebeep(0);
  showstatus(text);
  return 2;
}

// count floats at the current position of f, in pieces; true when all moved.
bool readall(std::FILE* f, float* buf, int64_t count) {
  // A short piece does not stop the loop; the sum of what moved is compared with count at the end.
  // A count of 0 passes.
  int64_t moved = 0;
  for (int64_t done = 0; done < count; done += kChunkFloats)
    moved += freadfloats(f, buf + done, static_cast<int>(std::min<int64_t>(count - done, kChunkFloats)));
  return moved == count;
}

// Counterpart of readall. True means the stream took the values; buffered data can still fail
// later, so the JacobianFile's close is checked as well.
bool writeall(std::FILE* f, const float* buf, int64_t count) {
  int64_t moved = 0;
  for (int64_t done = 0; done < count; done += kChunkFloats)
    moved += fwritefloats(f, buf + done, static_cast<int>(std::min<int64_t>(count - done, kChunkFloats)));
  return moved == count;
}

// Owns a stream and closes it on whichever path the function returns. Do not copy one that holds a
// stream, or it would be closed twice.
struct FileCloser {
  std::FILE* f = nullptr;
  ~FileCloser() {
    if (f) std::fclose(f);
  }
  // Closes now; false when the last buffered data could not be written.
  bool close() {
    const bool ok = !f || std::fclose(f) == 0;
    // Cleared even after a failed close, because the stream must not be used again and the
    // destructor would otherwise close it a second time.
    f = nullptr;
    return ok;
  }
};

// The whole matrix in memory: read, convert column by column, write.
int inmemory(const FwdCall& c, const char* zpath) {
  const int mdata = c.mdata, nb = c.nblocks;
  showstatus("Calculating partial derivatives.");
  plat::WorkBuffer<float> all(static_cast<size_t>(mdata) * nb);
  if (!all.ok()) return fail("Memory error 1");
  plat::WorkBuffer<float> col(static_cast<size_t>(mdata));
  if (!col.ok()) return fail("Memory error 2");
  FileCloser z{std::fopen(zpath, "rb")};
  if (!z.f || !readall(z.f, all.data(), static_cast<int64_t>(mdata) * nb)) return fail("Memory read error 2");
  // Closed first because some platforms refuse to delete an open file. With the matrix in memory,
  // deleting the "Z" file now frees its disk space before the JacobianFile is written.
  z.close();
  plat::deletefile(zpath);
  FileCloser out{std::fopen(c.jacpath, "wb")};
  if (!out.f) return fail("Save error");
  char line[96];
  for (int b = 0; b < nb; ++b) {
    if ((b + 1) % 64 == 0) {
      std::snprintf(line, sizeof line, "Calculating partial derivatives %d/%d", b + 1, nb);
      showstatus(line);
    }
    // Row d of the raw matrix starts at d * nb, so block b is gathered with stride nb: with nb =
    // 3, datum 2 of block 1 is all[7].
    for (int d = 0; d < mdata; ++d) col[d] = fdconvertvalue(c, all[static_cast<size_t>(d) * nb + b], d, b);
    if (fwritefloats(out.f, col.data(), mdata) != mdata) return fail("Save error");
  }
  if (!out.close()) return fail("Save error");
  return 0;
}

// Too large for memory: convert the "Z" file in place in runs of datum rows,
// then gather the block rows in passes of several blocks.
int inpasses(const FwdCall& c, const char* zpath, int64_t budget) {
  const int mdata = c.mdata, nb = c.nblocks;
  showstatus("Calculating Jacobian matrix.");
  // As many rows as the budget holds, at most half the data, but at least 8 unless there are fewer
  // data. With nb = 1000, mdata = 3000 and a budget of 8,000,000 bytes: min(2000, 1500) gives runs
  // of 1500 rows.
  const int64_t r64 = std::max<int64_t>(8, std::min<int64_t>(budget / (4 * int64_t{nb}), mdata / 2));
  const int runrows = static_cast<int>(std::min<int64_t>(r64, mdata));
  plat::WorkBuffer<float> run(static_cast<size_t>(runrows) * nb);
  if (!run.ok()) return fail("Memory buffer error 1");
  FileCloser z{std::fopen(zpath, "rb+")};
  if (!z.f) return fail("Memory read error 2");
  char line[96];
  for (int d0 = 0; d0 < mdata; d0 += runrows) {
    const int rows = std::min(runrows, mdata - d0);
    const int64_t at = static_cast<int64_t>(d0) * nb * 4;
    const int64_t count = static_cast<int64_t>(rows) * nb;
    if (plat::fseek64(z.f, at, SEEK_SET) != 0 || !readall(z.f, run.data(), count)) return fail("Memory read error 2");
    for (int r = 0; r < rows; ++r) {
      const int d = d0 + r;
      if ((d + 1) % 64 == 0) {
        std::snprintf(line, sizeof line, "Calculating partial derivatives %d/%d", d + 1, mdata);
        showstatus(line);
      }
      float* row = run.data() + static_cast<size_t>(r) * nb;
      for (int b = 0; b < nb; ++b) row[b] = fdconvertvalue(c, row[b], d, b);
    }
    // Back to the start of the run just read, to overwrite it. The seek is also required by the C
    // library between reading and writing on one update stream.
    if (plat::fseek64(z.f, at, SEEK_SET) != 0 || !writeall(z.f, run.data(), count)) return fail("Save error");
  }
  // Released before the pass buffers are allocated, since their size is reckoned against the whole
  // budget again.
  run.reset();

  // One more block per pass costs a row of nb floats in rowbuf and a row of mdata floats in
  // colbuf. In the example above, min(8,000,000 / 16,000 = 500, 333) gives 333 blocks per pass.
  const int64_t c64 = std::max<int64_t>(8, std::min<int64_t>(budget / (4 * (int64_t{mdata} + nb)), nb / 3));
  const int passcols = static_cast<int>(std::min<int64_t>(c64, nb));
  plat::WorkBuffer<float> rowbuf(static_cast<size_t>(passcols) * nb), colbuf(static_cast<size_t>(passcols) * mdata);
  if (!rowbuf.ok() || !colbuf.ok()) return fail("Memory buffer error 2");
  FileCloser out{std::fopen(c.jacpath, "wb")};
  if (!out.f) return fail("Save error");
  // Rounded up: 1000 blocks at 333 per pass make 4 passes, the last with 1 block.
  const int passes = (nb + passcols - 1) / passcols;
  for (int p = 0; p < passes; ++p) {
    std::snprintf(line, sizeof line, "Resorting partial derivatives %d/%d", p + 1, passes);
    showstatus(line);
    const int b0 = p * passcols;
    const int cols = std::min(passcols, nb - b0);
    // Each pass reads the whole file again from its start. Before the first pass this seek also
    // switches the stream from writing to reading.
    if (plat::fseek64(z.f, 0, SEEK_SET) != 0) return fail("Memory read error 2");
    for (int d0 = 0; d0 < mdata; d0 += passcols) {
      const int rows = std::min(passcols, mdata - d0);
      if (!readall(z.f, rowbuf.data(), static_cast<int64_t>(rows) * nb)) return fail("Memory read error 2");
      // Transposes the pass's columns: block b0 + t becomes row t of colbuf, with the data in file
      // order along it.
      for (int r = 0; r < rows; ++r)
        for (int t = 0; t < cols; ++t)
          colbuf[static_cast<size_t>(t) * mdata + d0 + r] = rowbuf[static_cast<size_t>(r) * nb + b0 + t];
    }
    if (!writeall(out.f, colbuf.data(), static_cast<int64_t>(cols) * mdata)) return fail("Save error");
  }
  if (!out.close()) return fail("Save error");
  z.close();
  plat::deletefile(zpath);
  return 0;
}

}  // namespace

int fdresortz(const FwdCall& c, const char* zpath) {
  const int64_t budget = memavailable();
  // The product is formed in 64 bits because the matrix size may exceed an int. The comparison
  // counts the matrix alone, not the column buffer.
  const int rc = 4 * static_cast<int64_t>(c.mdata) * c.nblocks < budget ? inmemory(c, zpath)
                                                                         : inpasses(c, zpath, budget);
  // The helpers' streams are closed by the time they return, so the file can be deleted. After a
  // failure it may be partly converted and must not be converted again.
  if (rc != 0) plat::deletefile(zpath);
  return rc;
}
