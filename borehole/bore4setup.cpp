// Steps of the cross-borehole inversion's set-up: the IP start model, the
// damping beside the boreholes, the storage level and the filter.
#include <cmath>

#include "borehole/bore4run.h"
#include "borehole/elecnobor.h"
#include "borehole/flatfilbor.h"
#include "data/membudget.h"
#include "invert/ipstep.h"

int boreelectrodes(Bore4DriverRun& r) {
  // The check sees the surface electrodes at depth 0.
  BoreholeElectrodes checked = r.e;
  // Only the copy's surfz is redirected, so r.e keeps the real electrode elevations for the
  // modelling and the drawing.
  checked.surfz = r.zeros.data();
  char msg[1024];
  const ElectrodeCheckReport report = electrodereport(r, msg, sizeof msg);
  return checkelecbor4(datumpositions(r.s), checked, r.c1.data(), r.c2.data(), r.p1.data(), r.p2.data(), report);
}

bool boreipstart(Bore4DriverRun& r) {
  const size_t n = static_cast<size_t>(r.nblocks), m = static_cast<size_t>(r.mdata);
  const float start = startingip(r.s, r.mdata, 0.0001f);
  if (!takebuffer(r.ipmodel, n, start) || !takebuffer(r.iproot, n, std::sqrt(start)) ||
      !takebuffer(r.ipcalc, m, start))
    return false;
  double sum = 0;
  // The misfit is summed in double. Deviations of 3 and 4 give 3.5 with the robust norm and
  // sqrt(12.5), about 3.54, without it; with no data the mean is taken as 0 instead of dividing by
  // zero.
  for (size_t i = 0; i < m; ++i) {
    const double d = static_cast<double>(r.s.ipdata[i]) - start;
    sum += r.set.dataconstr > 0 ? std::fabs(d) : d * d;
  }
  const double mean = m > 0 ? sum / static_cast<double>(m) : 0.0;
  r.ipmisfit = static_cast<float>(r.set.dataconstr > 0 ? mean : std::sqrt(mean));
  return true;
}

// Multiplies damp in place, so the array must already hold its base weights, and a second call on
// the same array would compound the factors.
void boreholedamping(const BoreDriverRun& r, float* damp) {
  if (r.set.boredamp <= 0) return;
  int b0 = 0;
  for (int l = 0; l < r.m.nlayers; ++l) {
    const int nb = r.m.nblay[static_cast<size_t>(l)];
    for (int k = 0; k < nb && b0 + k < r.nblocks; ++k)
      damp[b0 + k] *=
          besideboreholes(k, r.set.boremodel, r.e.nbore, r.m.xlocbor.data(), 2.0f, 1.4f);
    b0 += nb;
  }
}

bool storageandfilter(Bore4DriverRun& r) {
  const size_t m = static_cast<size_t>(r.mdata), n = static_cast<size_t>(r.nblocks);
  StorageCommits c;
  // Packed triangle plus one spare entry: n = 3 takes 3 * 4 / 2 + 1 = 7 doubles.
  c.normeq = [&] { return r.normeq.allocate(n * (n + 1) / 2 + 1); };
  c.jacobian = [&] { return r.jacmem.allocate(m * n + 1); };
  c.dropnormeq = [&] { r.normeq.reset(); };
  r.storage = borestorageplan(getmemlimit(), r.mdata, r.nblocks, r.jacobian ? 1 : 0, r.set.dataconstr,
                              r.set.incomplete_solve, c);
  // A plan of level 0 ends the run the same way as a buffer that could not be had.
  if (r.storage.level == 0 || !takebuffer(r.fval, 6 * n, 0.0f) || !takebuffer(r.fcol, 6 * n, 0) ||
      !takebuffer(r.frow, n + 1, 0)) {
    nomemory(r);
    return false;
  }
  r.fcap = static_cast<int>(6 * n);
  // The robust model argument is 0 here; startstep rebuilds the filter with the setting from the
  // second iteration on.
  if (flatfilbor(r.model.data(), r.set.modelcutoff, 0, r.set.boremodel, r.set.boredamp, r.e.nbore,
                 r.m.xlocbor.data(), r.storage.level, r.m.nblay.data(), r.nblocks, r.m.nlayers, r.set.vhratio,
                 r.fval.data(), r.frow.data(), r.fcol.data(), &r.fcap) != 0)
    return false;
  if (r.s.iptype <= 0) return true;
  if (!r.fvalip.allocate(6 * n) || !r.fcolip.allocate(6 * n) || !r.frowip.allocate(n + 1)) {
    nomemory(r);
    return false;
  }
  // The IP filter gets its own arrays because startstep's rebuild overwrites fval, frow and fcol.
  for (size_t k = 0; k < 6 * n; ++k) r.fvalip[k] = r.fval[k], r.fcolip[k] = r.fcol[k];
  for (size_t k = 0; k <= n; ++k) r.frowip[k] = r.frow[k];
  return true;
}
