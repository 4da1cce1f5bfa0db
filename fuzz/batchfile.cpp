// Fuzz target of the batch file parser: any byte sequence is checked and
// read as a batch file, job after job with the echo of each, without a
// crash, a hang or a read past the end of the buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/batchfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  // The file's bytes alone, so that a read into the 4 bytes the routine adds
  // after them is caught as well.
  BatchFile f;
  f.buf.assign(data, data + size);
  f.end = static_cast<int>(size);
  InversionSettings set;
  // The check leaves the cursor after the count, as reading the count does.
  // In place of the files beside a batch file, titles of odd length count
  // as names of data files, so that jobs after blank lines are refused too.
  const BatchCheck check = checkbatchfile(f, [](const BatchJob& j) { return j.title.size() % 2 == 1; });
  if (check.fault == BatchFault::notitle && (check.titleline < 1 || check.line < check.titleline)) __builtin_trap();
  BatchFile again = f;
  again.cursor = 0;
  const int count = readjobcount(again);
  if (check.fault != BatchFault::binary && check.fault != BatchFault::nocount && again.cursor != f.cursor)
    __builtin_trap();
  f.cursor = again.cursor;
  if (check.fault == BatchFault::none && check.held != count) __builtin_trap();
  if (check.held < 0 || (check.fault == BatchFault::shortjob && check.found >= check.items)) __builtin_trap();
  batchfault(check);
  // Past the end every job reads the same fallbacks; a few of them show that.
  const int jobs = std::clamp(count, 0, kMaxBatchJobs);
  for (int i = 0; i < jobs && i < 8 + f.end / 16; ++i) {
    const int before = f.cursor;
    BatchJob job;
    readbatchjob(f, set, job);
    if (f.cursor < before || f.cursor > f.end) __builtin_trap();
    if (job.blocks < 0 || job.blocks > 5) __builtin_trap();
    batchecho(job, set, i);
    if (f.cursor == f.end && i > 0) break;
  }
  return 0;
}
