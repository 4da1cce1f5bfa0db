// What the finite-difference and the finite-element Jacobian routines share:
// the storage of the raw Jacobian in its three modes, the datum description,
// and the cells of every model parameter after the side-block reduction.
#pragma once

#include <cstdint>
#include <string>

#include "platform/memory.h"
#include "platform/types.h"

// A warning box owned by owner (caption "Error Message") after a beep.
void jacerrorbox(plat::Window owner, const std::string& text);

// ---- the raw Jacobian ------------------------------------------------------------------------
// Where the raw Jacobian of a modelling call accumulates (storage mode fdf):
//   0  jac, parameter-major: (datum i, parameter j), 1-based, at (i - 1) + mdata (j - 1)
//   1  the same layout in the file jacpath, read and written back on every call
//   2+ datum-major rows of nblocks values in the file jacpath, streamed through
//      a chunk of datum rows: e = bufbytes x quarters / 4 when that exceeds 32
//      nblocks, else 32 nblocks + 4; rows = e / (4 nblocks), at most rowcap
// The first wavenumber (kindex 1) starts it afresh.
struct JacTarget {
  int mdata = 0, nblocks = 0;
  int fdf = 0;
  int kindex = 0;
  float* jac = nullptr;
  const char* jacpath = nullptr;
  int64_t bufbytes = 0;
  plat::Window mainwnd = nullptr;
  const char* worktext = "%d %d";   // box when the mode-1 array or the stage cannot be had (mdata, nblocks)
  const char* chunktext = "%d %d";  // box when the chunk cannot be had (mdata, nblocks)
  int quarters = 4;
  int rowcap = 0;                   // 0: mdata
};

class RawJacobian {
 public:
  explicit RawJacobian(const JacTarget& t) : a_(t) {}
  // Prepares the storage for this wavenumber; 0 or 1 after its message.
  int open();
  // The contributions of datum i (1-based), cleared: one float64 value per
  // parameter, 0-based.
  double* contributions(int i);
  // After datum i: its contributions are added to the Jacobian (each element
  // the float32 value plus the float64 contribution, stored as float32).
  // 0, or 1 after its message.
  int datumdone(int i);
  // End of the wavenumber: mode 1 writes all values back. 0 or 1.
  int close();
  // Whether datumdone(i) writes the chunk to the file (mode 2 and above).
  bool flushes(int i) const { return a_.fdf >= 2 && (i % rows_ == 0 || i == a_.mdata); }

 private:
  int rowsat(int done) const;
  int startfresh();
  int readall(size_t total);
  int fileerror(const char* what);

  const JacTarget& a_;
  static constexpr int kStageRows = 64;  // data whose contributions are added together
  static constexpr int kTile = 16;       // parameters added together
  plat::WorkBuffer<float> own_;
  plat::WorkBuffer<double> stage_;  // kStageRows rows of nblocks contributions
  float* base_ = nullptr;
  int rows_ = 1;
  int64_t filepos_ = 0;  // values of the file written so far in this wavenumber
};

// ---- the datum description -------------------------------------------------------------------
// Electrodes (1-based) and factors g (geometric factor / -pi, or -scale /
// 3.14159 for measurement type 1) of every datum, 0-based by datum.
struct Datums {
  plat::WorkBuffer<int> c1, p1, p2, c2;
  plat::WorkBuffer<float> g;
  int n = 4;  // electrodes per datum (all but the general array)

  bool allocate(int mdata);
  // General array (earray 11): from genelec and gengeofac; otherwise by datumelec.
  void fill(float scale, int meastype, int earray, int mdata, const int* firstelec, const int* spacing,
            const float* nfac, const float* gengeofac, const int* genelec, float lineoffset);
};

// ---- the cells of every parameter ----------------------------------------------------------------
// The model parameters on the mesh: nlayers layers (plus one parameter for
// the cells above layer 1 with extraparam), blocks per layer nblay, first node
// column of every block blockcol, node row of every layer top layertop
// (nlayers + 1 entries); nx node columns, nz node rows.
struct JacBlocks {
  int nblocks = 0, nlayers = 0, extraparam = 0;
  const int* blockcol = nullptr;
  const int* nblay = nullptr;
  const int* layertop = nullptr;
  int nx = 0, nz = 0;
};

// The side-block reduction of the settings (reduceside): 0 none; 1 the
// first and last block of every layer end two columns beyond the outer
// electrodes and the deepest cells end at the bottom of the last layer; other
// values at the outer electrodes and the top of the last layer.
struct SideReduction {
  int reduce = 0;
  int sideleft = 1, sideright = 1, bottom = 1;  // cell columns and deepest cell row kept
};
SideReduction sidereduction(int reduce, const JacBlocks& b);

// The cells of every parameter after the reduction, and the same as runs of
// one parameter along the rows of cells.
struct ParamCells {
  plat::WorkBuffer<int> r0, r1, c0, c1;      // size nblocks, 0-based by parameter: rows and columns (1-based)
  plat::WorkBuffer<int> runstart;            // size nz: runs of cell row r at runstart[r-1] .. runstart[r]-1
  plat::WorkBuffer<int> runj, runc0, runc1;  // per run: parameter (0-based), first and last column

  // Returns false when memory cannot be had.
  bool build(const JacBlocks& a, const SideReduction& s);
};
