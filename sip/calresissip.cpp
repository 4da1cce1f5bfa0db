// calresissip: the entry of the complex finite-element modelling, from the
// cell conductivities to the complex apparent values.
#include "sip/calresissip.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "forward/appresfem.h"
#include "platform/memory.h"
#include "state/inversionsettings.h"

// Computes the potentials of both parts in one femsip run, then turns them into apparent values
// with two calappmod passes over the same electrode geometry, the real potentials giving appre and
// the imaginary ones appim.
int calresissip(const FwdCall& c, const float* sigre, const float* sigim, float* appre, float* appim) {
  assert(c.nx >= 2 && c.nz >= 2 && c.iss >= 2 && "calresissip: empty mesh or line");
  const size_t nel = static_cast<size_t>(c.iss);
  // The pair potentials need iss x iss values and the remote electrodes 2 iss + 1: for 50
  // electrodes, 2500 and 101 floats a part.
  plat::WorkBuffer<float> vre(nel * nel, true), vim(nel * nel, true), rre(2 * nel + 1, true),
      rim(2 * nel + 1, true);
  // Starts as the memory code, so the branch below that only shows the box still ends in the
  // failure return.
  int rc = kFemSipNoMemory;
  if (!vre.ok() || !vim.ok() || !rre.ok() || !rim.ok()) {
    femsipnomemory(c.mainwnd);
  } else {
    rc = femsip(c, sigre, sigim, invset.nwavenum, invset.kmin, invset.kmax, vre.data(), vim.data(), rre.data(),
                rim.data());
  }
  // Catches both a failed allocation and a femsip failure; callers must test the code, since the
  // zeros written here are not results.
  if (rc != 0) {
    // The potentials were not computed: no values to give.
    std::fill_n(appre, c.mdata, 0.0f);
    std::fill_n(appim, c.mdata, 0.0f);
    return rc;
  }
  calappmod(1.0f, c.meastype, c.genelec, c.remote, rre.data(), c.iss, vre.data(), nullptr, appre, c.mdata,
            c.firstelec, c.spacing, c.nfac, c.earray, c.lineoffset, c.gengeofac, c.gennelec);
  calappmod(1.0f, c.meastype, c.genelec, c.remote, rim.data(), c.iss, vim.data(), nullptr, appim, c.mdata,
            c.firstelec, c.spacing, c.nfac, c.earray, c.lineoffset, c.gengeofac, c.gennelec);
  return 0;
}
