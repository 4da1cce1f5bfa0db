// The finish of a raw Jacobian kept datum after datum in a work file (the
// "Z" file of the finite-element modellings): each value converted and
// written block after block into the JacobianFile, in one pass through
// memory or, when that does not fit, scaled in place and transposed in
// blocked passes.
#pragma once

#include <cstdint>
#include <functional>

struct DatumRowFinish {
  const char* zpath = nullptr;    // nblocks float32 values per datum row, no header
  const char* jacpath = nullptr;  // the JacobianFile: mdata values per block
  int mdata = 0, nblocks = 0;
  // The JacobianFile's value of raw value v of datum d and block b (0-based).
  std::function<float(float v, int d, int b)> convert;
  // Rows of the "Z" file in another order than the data (1-based arrays of
  // mdata + 1): the caller's datum d (0-based) at row inv[d + 1] - 1, row p
  // holds datum perm[p + 1] - 1. Null: row d holds datum d.
  const int* perm = nullptr;
  const int* inv = nullptr;
  // Status lines (null: none): at the start of each way, and every 64 blocks
  // or rows ("%d/%d": done, all).
  const char* onepasstext = nullptr;
  const char* onepassline = nullptr;
  const char* scaletext = nullptr;
  const char* scaleline = nullptr;
  const char* resorttext = nullptr;
  const char* resortline = nullptr;
  // Failure lines, each after a beep.
  const char* memory1 = "Memory error 1";  // one pass: the whole raw Jacobian
  const char* memory2 = "Memory error 2";  // one pass: a block row
  const char* buffer1 = "Memory buffer error 1";  // passes: the rows read, the columns gathered
  const char* buffer2 = "Memory buffer error 1";
  const char* saveone = "Save error";      // one pass, and the scaling pass
  const char* saveresort = "Save error";   // the transposition
  int scalesavecode = 1;                   // result of a short write of the scaling pass
  int resortsavecode = 2;                  // result of a short write of the transposition
};

// One pass: the file read whole into memory and deleted, the JacobianFile
// written block by block. 0; 1 after its message (the buffers, "Memory error
// 1" or "2"; a missing or short file, a beep; a short write, saveone).
int finishonepass(const DatumRowFinish& a);

// Two passes: every datum row scaled in place in groups of scalerows rows,
// then the JacobianFile written in groups of cols blocks, each group reading
// the rows in groups of cols rows; the file is deleted at the end. 0; 1 after
// its message (buffers; a missing or short file, a beep); scalesavecode or
// resortsavecode for short writes.
int finishinpasses(const DatumRowFinish& a, int64_t scalerows, int64_t cols);
