// Commit and release of the Cylindrical Sections Window's state.
#include "cyldisplay/cylwindowstate.h"

#include <algorithm>
#include <initializer_list>

// Holds the one program-wide window record and takes or gives back its work arrays as a set.
// Commit releases whatever the record held, sizes each array from the capacities and sets the
// committed flag last, so the flag is true only when every step succeeded. The option and layout
// fields outside the results record are touched by neither call.
CylWindowState cylwin;

int commitcylwindow(CylWindowState& w, const Capacities& cap) {
  releasecylwindow(w);
  if (commitcylstate(w.res, cap) != 0) return 1;
  const size_t md = static_cast<size_t>(cap.maxdatamem), nt = static_cast<size_t>(cap.maxtimes);
  // Both factors are widened before the multiplication, so the product is not formed in int. With
  // maxelec 100 and nlayersmax 10, cells is 1000 and each cylpoly array gets 48000 floats.
  const size_t cells = static_cast<size_t>(cap.maxelec) * static_cast<size_t>(cap.nlayersmax);
  bool ok = allocmodelgeometry(w.geom, cap.nlayersmax, cap.maxelec, cap.maxdatamem) == 0;
  for (auto* b : {&w.datx, &w.daty, &w.blkx, &w.blkz, &w.measip1, &w.calcip1, &w.modelip1, &w.absmisfit, &w.tauval,
                  &w.cval, &w.topotab3, &w.topotab4})
    ok = ok && b->allocate(md, true);
  for (auto* b : {&w.blkedgex, &w.blkedgez}) ok = ok && b->allocate(2 * md, true);
  ok = ok && w.blkgrid.allocate(2 * std::max(md, cells), true);
  for (auto* b : {&w.blkcornx, &w.blkcornz, &w.topowork1, &w.topowork2}) ok = ok && b->allocate(4 * cells, true);
  for (auto* b : {&w.topotab1, &w.topotab2}) ok = ok && b->allocate(static_cast<size_t>(cap.maxelec) + 1, true);
  for (auto* b : {&w.modelval, &w.calcval, &w.misfit, &w.calcipval, &w.modelipval, &w.tlpctchange, &w.tlratio,
                  &w.tlrate})
    ok = ok && b->allocate(nt * md, true);
  for (auto* b : {&w.cylmarky, &w.cylmarkx}) ok = ok && b->allocate(2 * static_cast<size_t>(cap.maxelec), true);
  for (auto* b : {&w.cylpolyy, &w.cylpolyx}) ok = ok && b->allocate(48 * cells, true);
  for (auto* b : {&w.cylnodey, &w.cylnodex}) ok = ok && b->allocate(12 * cells, true);
  ok = ok && w.cylnvert.allocate(12 * cells, true);
  // After the first failure the && chains skip the remaining allocations; the release then gives
  // back those already made, so no half-filled record is left.
  if (!ok) {
    releasecylwindow(w);
    return 1;
  }
  w.committed = true;
  return 0;
}

void releasecylwindow(CylWindowState& w) {
  releasecylstate(w.res);
  w.geom = ModelGeometry{};
  for (auto* b : {&w.datx, &w.daty, &w.blkx, &w.blkz, &w.measip1, &w.calcip1, &w.modelip1, &w.absmisfit, &w.tauval,
                  &w.cval, &w.blkedgex, &w.blkedgez, &w.blkgrid, &w.blkcornx, &w.blkcornz, &w.modelval, &w.calcval, &w.misfit,
                  &w.calcipval, &w.modelipval, &w.tlpctchange, &w.tlratio, &w.tlrate, &w.cylmarky, &w.cylmarkx,
                  &w.cylpolyy, &w.cylpolyx, &w.cylnodey, &w.cylnodex, &w.topotab1, &w.topotab2, &w.topotab3,
                  &w.topotab4, &w.topowork1, &w.topowork2})
    b->reset();
  w.cylnvert.reset();
  w.committed = false;
}
