// The storage of the raw Jacobian, the datum description and the cells of
// every parameter, shared by the finite-difference and finite-element
// Jacobian routines.
#include "forward/gradshared.h"

#include <algorithm>
#include <cstdio>

#include "data/chunkio.h"
#include "forward/appres.h"
#include "forward/fwdmesh.h"
#include "platform/dialogs.h"
#include "platform/system.h"

namespace {

std::string withpath(const char* what, const char* path) { return std::string(what) + (path ? path : ""); }

// The format must take exactly two ints, in the order x, y; text beyond 127 characters is cut by
// snprintf.
std::string fmt(const char* f, int x, int y) {
  char t[128];
  std::snprintf(t, sizeof t, f, x, y);
  return t;
}

}  // namespace

void jacerrorbox(plat::Window owner, const std::string& text) {
  plat::messagebeep(0);
  plat::messagebox(owner, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
}

// ---- the raw Jacobian ------------------------------------------------------------------------
int RawJacobian::open() {
    const int64_t nb = a_.nblocks;
    // Every storage mode collects its contributions in this stage, so it is obtained before the
    // modes part.
    if (!stage_.allocate(static_cast<size_t>(kStageRows) * a_.nblocks)) {
      jacerrorbox(a_.mainwnd, fmt(a_.worktext, a_.mdata, a_.nblocks));
      return 1;
    }
    if (a_.fdf == 0) {
      base_ = a_.jac;
      return 0;
    }
    if (a_.fdf == 1) {
      const size_t total = static_cast<size_t>(a_.mdata) * a_.nblocks;
      if (!own_.allocate(total, true)) {
        jacerrorbox(a_.mainwnd, fmt(a_.worktext, a_.mdata, a_.nblocks));
        return 1;
      }
      base_ = own_.data();
      // Later wavenumbers add to the sums of the earlier ones, so only the first discards the
      // file; the others reload it whole.
      if (a_.kindex < 2) return startfresh();
      return readall(total);
    }
    // Chunk of Z datum rows from the memory allowed.
    const int64_t avail = a_.bufbytes > 0 ? a_.bufbytes : 0;
    const int64_t part = avail * a_.quarters / 4;
    // With nb = 500, bufbytes = 1000000 and quarters = 4, e is 1000000 and z becomes 1000000 /
    // 2000 = 500 rows before the limits. With no memory allowed, e = 16004 and z = 8: the fallback
    // gives 8 rows.
    const int64_t e = part > 32 * nb ? part : 32 * nb + 4;
    const int64_t cap = a_.rowcap > 0 ? a_.rowcap : a_.mdata;
    int64_t z = e / (4 * nb);
    z = std::min(z, cap);
    // The chunk never exceeds the data and holds at least one row, since datumdone takes
    // remainders by rows_.
    z = std::max<int64_t>(1, std::min<int64_t>(z, a_.mdata));
    rows_ = static_cast<int>(z);
    if (!own_.allocate(static_cast<size_t>(rows_) * a_.nblocks, true)) {
      jacerrorbox(a_.mainwnd, fmt(a_.chunktext, a_.mdata, a_.nblocks));
      return 1;
    }
    base_ = own_.data();
    filepos_ = 0;
    if (a_.kindex < 2) return startfresh();
    std::FILE* f = std::fopen(a_.jacpath, "rb");
    if (!f) return fileerror("Error in opening file ");
    // The first chunk is loaded here; datumdone loads each following one after writing its
    // predecessor back.
    const int64_t want = static_cast<int64_t>(rowsat(0)) * a_.nblocks;
    const int64_t got = freadfloats64(f, base_, want);
    std::fclose(f);
    if (got != want) return fileerror("Error in reading file ");
    return 0;
}

double* RawJacobian::contributions(int i) {
    // Slots are reused every kStageRows data: datum 65 gets the slot of datum 1. A row must
    // therefore be finished with datumdone before the datum 64 places later asks for its own.
    double* row = stage_.data() + static_cast<size_t>((i - 1) % kStageRows) * a_.nblocks;
    std::fill(row, row + a_.nblocks, 0.0);
    return row;
}

// Modes 0 and 1 add kStageRows data at a time, so that each parameter's row
// is written in runs. Mode 2: a full (or the last) chunk goes to the file.
int RawJacobian::datumdone(int i) {
    const bool last = i == a_.mdata;
    const int nb = a_.nblocks;
    if (a_.fdf <= 1) {
      // Nothing is added until the stage is full or the data end, so the data must come in
      // ascending order without gaps. With mdata = 100 the stage is added at i = 64 (i0 = 0, 64
      // rows) and at i = 100 (i0 = 64, 36 rows).
      if (i % kStageRows != 0 && !last) return 0;
      const int i0 = (i - 1) / kStageRows * kStageRows;  // 0-based first datum of the stage
      const int rows = i - i0;
      // In tiles of kTile parameters, so that both the stage rows and the
      // parameter rows are read in runs.
      for (int j0 = 0; j0 < nb; j0 += kTile) {
        const int j1 = std::min(nb, j0 + kTile);
        for (int g = 0; g < rows; ++g) {
          const double* add = stage_.data() + static_cast<size_t>(g) * nb;
          float* el = base_ + i0 + g;
          for (int j = j0; j < j1; ++j) {
            // One datum's values for successive parameters lie mdata floats apart.
            float& e = el[static_cast<size_t>(a_.mdata) * j];
            e = static_cast<float>(static_cast<double>(e) + add[j]);
          }
        }
      }
      return 0;
    }
    // Rows of the chunk and of the stage wrap at different lengths, so each has its own remainder.
    float* el = base_ + static_cast<size_t>((i - 1) % rows_) * nb;
    const double* add = stage_.data() + static_cast<size_t>((i - 1) % kStageRows) * nb;
    for (int j = 0; j < nb; ++j) el[j] = static_cast<float>(static_cast<double>(el[j]) + add[j]);
    if (i % rows_ != 0 && !last) return 0;
    // The last chunk may be partly filled: with rows_ = 8 and mdata = 20, datum 20 writes 19 % 8 +
    // 1 = 4 rows.
    const int64_t count = static_cast<int64_t>((i - 1) % rows_ + 1) * a_.nblocks;
    if (a_.kindex < 2) {
      // On the first wavenumber startfresh has removed the file, so appending puts the chunks down
      // in datum order. There are no earlier sums to read, and the chunk is just cleared for its
      // next rows.
      std::FILE* f = std::fopen(a_.jacpath, "ab+");
      if (!f) return fileerror("Error in opening file ");
      const int64_t put = fwritefloats64(f, base_, count);
      // Buffered values may reach the disc only on closing, so a failed fclose counts as a failed
      // save.
      const bool closed = std::fclose(f) == 0;
      if (put != count || !closed) return fileerror("Error in saving file ");
      std::fill(base_, base_ + static_cast<size_t>(rows_) * a_.nblocks, 0.0f);
      return 0;
    }
    std::FILE* f = std::fopen(a_.jacpath, "rb+");
    if (!f) return fileerror("Error in opening file ");
    // The chunk goes back to the place it was read from; filepos_ counts values, hence the factor
    // 4 for bytes.
    bool ok = plat::fseek64(f, filepos_ * 4, SEEK_SET) == 0 && fwritefloats64(f, base_, count) == count;
    filepos_ += count;
    if (ok && !last) {
      const int64_t want = static_cast<int64_t>(rowsat(i)) * a_.nblocks;
      // The C library requires a file positioning call between writing and reading the same
      // stream, so this seek is needed even though the position is already right.
      ok = plat::fseek64(f, filepos_ * 4, SEEK_SET) == 0 && freadfloats64(f, base_, want) == want;
    }
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) return fileerror("Error in saving file ");
    return 0;
}

int RawJacobian::close() {
    // Mode 0 has its sums in the caller's array, and the higher modes have written theirs in
    // datumdone.
    if (a_.fdf != 1) return 0;
    const int64_t total = static_cast<int64_t>(a_.mdata) * a_.nblocks;
    std::FILE* f = std::fopen(a_.jacpath, "wb");
    if (!f) return fileerror("Error in opening file ");
    const int64_t put = fwritefloats64(f, base_, total);
    const bool closed = std::fclose(f) == 0;
    if (put != total || !closed) return fileerror("Error in saving file ");
    return 0;
}

// Rows of the chunk that starts after datum `done`.
int RawJacobian::rowsat(int done) const { return std::min(rows_, a_.mdata - done); }

// The first wavenumber: no file of an earlier run may remain.
int RawJacobian::startfresh() {
    // Opening for writing empties the file and shows at once, before any modelling, whether the
    // path can be written.
    std::FILE* f = std::fopen(a_.jacpath, "wb");
    if (!f) return fileerror("Error in opening file ");
    std::fclose(f);
    plat::deletefile(a_.jacpath);
    return 0;
}

int RawJacobian::readall(size_t total) {
    std::FILE* f = std::fopen(a_.jacpath, "rb");
    if (!f) return fileerror("Error in opening file ");
    const int64_t got = freadfloats64(f, base_, static_cast<int64_t>(total));
    std::fclose(f);
    if (got != static_cast<int64_t>(total)) return fileerror("Error in reading file ");
    return 0;
}

int RawJacobian::fileerror(const char* what) {
  // The result is always 1, so callers can return it directly as their own failure code.
  jacerrorbox(a_.mainwnd, withpath(what, a_.jacpath));
  return 1;
}

// ---- the datum description -------------------------------------------------------------------
bool Datums::allocate(int mdata) {
  const size_t m = static_cast<size_t>(mdata);
  return c1.allocate(m, true) && p1.allocate(m, true) && p2.allocate(m, true) && c2.allocate(m, true) &&
         g.allocate(m, true);
}

void Datums::fill(float scale, int meastype, int earray, int mdata, const int* firstelec, const int* spacing,
                  const float* nfac, const float* gengeofac, const int* genelec, float lineoffset) {
  if (earray != 11) {
    n = datumelec(scale, meastype, earray, mdata, firstelec, spacing, nfac, c1.data(), p1.data(), c2.data(),
                  p2.data(), g.data(), lineoffset);
    return;
  }
  for (int i = 0; i < mdata; ++i) {
    // genelec holds four numbers per datum in the order c1, c2, p1, p2. n is not set on this path.
    c1[i] = genelec[4 * i];
    c2[i] = genelec[4 * i + 1];
    p1[i] = genelec[4 * i + 2];
    p2[i] = genelec[4 * i + 3];
    const double k = meastype == 1 ? scale : gengeofac[i];
    g[i] = static_cast<float>(-k / 3.14159);
  }
}

// ---- the cells of every parameter ----------------------------------------------------------------
SideReduction sidereduction(int reduce, const JacBlocks& b) {
  SideReduction s;
  s.reduce = reduce;
  s.sideleft = 1;
  // Cell column c lies between node columns c and c + 1, so nx nodes give columns 1 to nx - 1;
  // rows follow the same rule.
  s.sideright = b.nx - 1;
  s.bottom = b.nz - 1;
  if (reduce == 1) {
    // With the outer electrodes at nodes 5 and 45, columns 3 to 46 are kept here, and 5 to 44 in
    // the other reduction.
    s.sideleft = firstelecnode - 2;
    s.sideright = lastelecnode + 1;
    s.bottom = b.layertop[b.nlayers];
  } else if (reduce != 0) {
    s.sideleft = firstelecnode;
    s.sideright = lastelecnode - 1;
    // build takes the smaller of this and the layer's own last row, which leaves the last layer
    // only its top row of cells.
    s.bottom = b.layertop[b.nlayers - 1];
  }
  return s;
}

bool ParamCells::build(const JacBlocks& a, const SideReduction& s) {
  const int reduce = s.reduce, sideleft = s.sideleft, sideright = s.sideright, bottom = s.bottom;
  const int nb = a.nblocks;
  if (!r0.allocate(nb) || !r1.allocate(nb) || !c0.allocate(nb) || !c1.allocate(nb) ||
      !runstart.allocate(static_cast<size_t>(a.nz), true))
    return false;
  int j = 0;
  // Parameters are numbered layer by layer and from left to right within a layer; the extra one
  // comes after the last layer and spans all columns above layer 1.
  for (int k = 1; k <= a.nlayers + a.extraparam && j < nb; ++k) {
    const bool extra = k > a.nlayers;
    const int count = extra ? 1 : a.nblay[k - 1];
    const int top = extra ? 1 : a.layertop[k - 1];
    const int low = std::min(extra ? a.layertop[0] - 1 : a.layertop[k] - 1, bottom);
    for (int b = 0; b < count && j < nb; ++b, ++j) {
      int first = extra ? 1 : a.blockcol[j];
      // A block ends just before the next one starts, and the last of a layer runs to the mesh
      // edge: blockcol 1, 5, 9 with nx = 13 gives columns 1-4, 5-8 and 9-12. The extra parameter
      // has no blockcol entry, so it must be tested first.
      int last = extra || b == count - 1 ? a.nx - 1 : a.blockcol[j + 1] - 1;
      if (reduce != 0) {
        if (b == 0) first = std::max(first, sideleft);
        if (b == count - 1) last = std::min(last, sideright);
      }
      r0[j] = top;
      r1[j] = first > last ? top - 1 : low;  // an empty block has no rows
      c0[j] = first;
      c1[j] = last;
    }
  }
  // Parameters left over after the layers get an empty row range and so produce no runs.
  for (; j < nb; ++j) {
    r0[j] = 1;
    r1[j] = 0;
    c0[j] = c1[j] = 1;
  }
  // Runs counted per row, then laid out row by row in parameter order.
  for (int q = 0; q < nb; ++q)
    for (int r = std::max(r0[q], 1); r <= std::min(r1[q], a.nz - 1); ++r) ++runstart[r];
  // Counts become end positions: 2 runs in row 1 and 3 in row 2 give runstart 0, 2, 5, so row 2
  // owns runs 2 to 4.
  for (int r = 1; r < a.nz; ++r) runstart[r] += runstart[r - 1];
  const int nruns = runstart[a.nz - 1];
  // The extra element keeps the request above zero when there are no runs.
  if (!runj.allocate(static_cast<size_t>(nruns) + 1) || !runc0.allocate(static_cast<size_t>(nruns) + 1) ||
      !runc1.allocate(static_cast<size_t>(nruns) + 1))
    return false;
  plat::WorkBuffer<int> fill(static_cast<size_t>(a.nz));
  if (!fill.ok()) return false;
  fill[0] = 0;
  // fill holds the next free place of each row, so that runstart itself stays unchanged while the
  // runs are laid out.
  for (int r = 1; r < a.nz; ++r) fill[r] = runstart[r - 1];
  // The row limits must match those of the counting loop, or a row would spill into the places of
  // the next.
  for (int q = 0; q < nb; ++q)
    for (int r = std::max(r0[q], 1); r <= std::min(r1[q], a.nz - 1); ++r) {
      const int at = fill[r]++;
      runj[at] = q;
      runc0[at] = c0[q];
      runc1[at] = c1[q];
    }
  return true;
}
