// The shared steps of the cylinder modelling: the mesh set-up with its
// envelope and element matrices, the element values and assembly of one
// wavenumber, and the transform of the pair potentials.
#include "sip/cylfemwork.h"

#include <cmath>
#include <memory>
#include <vector>

#include "forward/wavenumber.h"
#include "platform/dialogs.h"
#include "platform/workers.h"
#include "sip/cylmodel.h"
#include "sip/envelope.h"

// Takes the mesh to pair potentials in steps that a driver calls in order. CylMeshSetup::build
// makes the envelope and the element matrices, free of wavenumber and conductivity, once;
// cylrunwaves then calls the driver's function per wavenumber, which can combine these matrices
// with cylelemvalues and assemble them with cylassemble. cylpairtransform finally turns the table
// of all wavenumbers into the potential matrix. The set-up is only read during the waves, and each
// worker has its own CylWaveBuffers.
void cylwavenumbers(int n, double* k) {
  const double k1 = n * 0.03 * 0.0625, kn = n * 16.5 * 0.0625;
  // Equal steps in ln k. For n = 16 the ends are 0.03 and 16.5, so each k is 550^(1/14), about
  // 1.57, times the one before.
  const double l1 = std::log(k1), step = (std::log(kn) - l1) / (kCylWaves - 1);
  k[0] = k1;
  for (int i = 1; i < kCylWaves; ++i) k[i] = std::exp(l1 + i * step);
}

int CylMeshSetup::build(const CylForward& c) {
  n = c.n, s = c.s, t = c.r;
  nnodes = s * (3 * t - 1) + 1;
  nelem = s * t;
  const size_t nn = static_cast<size_t>(nnodes), ne = static_cast<size_t>(nelem);
  if (!xenv.allocate(nn + 1) || !order.allocate(nn) || !elecnode.allocate(static_cast<size_t>(n)) ||
      !nodes.allocate(8 * ne) || !counts.allocate(ne) || !stiff.allocate(kCylPacked * ne) ||
      !mass.allocate(kCylPacked * ne))
    return kCylNoMemory;
  for (int e = 1; e <= n; ++e) elecnode[static_cast<size_t>(e - 1)] = electrodenode(e, t);
  // The identity order: nodes keep their mesh numbers, and the one array serves for both order
  // arguments of envsetup.
  for (int i = 1; i <= nnodes; ++i) order[static_cast<size_t>(i - 1)] = i;

  // The envelope of the natural order from the adjacency.
  {
    plat::WorkBuffer<int> xadj(nn + 1);
    if (!xadj.ok()) return kCylNoMemory;
    // The first pass only counts, which gives the size of adjncy; the second fills it. Both arrays
    // are released at the end of this block, before the element loop.
    const int64_t entries = nodeadj(s, t, xadj.data(), nullptr);
    if (entries < 0) return kCylNoMemory;
    plat::WorkBuffer<int> adjncy(static_cast<size_t>(entries));
    if (!adjncy.ok() || nodeadj(s, t, xadj.data(), adjncy.data()) < 0) return kCylNoMemory;
    envsize = envsetup(nnodes, xadj.data(), adjncy.data(), order.data(), order.data(), xenv.data(), &maxband);
  }

  // The stiffness and mass of every element, in the mesh's (y, x) frame.
  for (int e = 0; e < nelem; ++e) {
    int* nd = nodes.data() + 8 * static_cast<size_t>(e);
    const int cnt = cylelement(s, t, e, nd);
    counts[static_cast<size_t>(e)] = cnt;
    float p[8], q[8];
    for (int a = 0; a < cnt; ++a) p[a] = c.nodey[nd[a] - 1], q[a] = c.nodex[nd[a] - 1];
    double k[64], m[64];
    if (cnt == 8)
      elemmat(p, q, k, m);
    else
      sectorparts(p, q, k, m);
    double* ks = stiff.data() + kCylPacked * static_cast<size_t>(e);
    double* ms = mass.data() + kCylPacked * static_cast<size_t>(e);
    // A central sector fills only 10 of the slots; the rest must be 0 because cylelemvalues runs
    // over all of them.
    for (int a = 0; a < kCylPacked; ++a) ks[a] = ms[a] = 0;
    for (int a = 0; a < cnt; ++a)
      for (int b = a; b < cnt; ++b) {
        ks[packedat(a, b, cnt)] = k[a * cnt + b];
        ms[packedat(a, b, cnt)] = m[a * cnt + b];
      }
  }
  return 0;
}

void cylelemvalues(const CylMeshSetup& m, double k2, float* mats) {
  const size_t total = kCylPacked * static_cast<size_t>(m.nelem);
  // The sum is formed in double and rounded once. Conductivity stays out, so the same values serve
  // the real and the imaginary part of sigma.
  for (size_t i = 0; i < total; ++i) mats[i] = static_cast<float>(m.stiff[i] + k2 * m.mass[i]);
}

int cylassemble(const CylMeshSetup& m, const float* mats, const float* sigma, float* diag, float* env, bool* tri) {
  for (int i = 0; i < m.nnodes; ++i) diag[i] = 0;
  for (int i = 0; i < m.envsize; ++i) env[i] = 0;
  *tri = false;
  int outside = 0;
  for (int e = 0; e < m.nelem; ++e) {
    const int cnt = m.counts[static_cast<size_t>(e)];
    const int* nd = m.nodes.data() + 8 * static_cast<size_t>(e);
    const float* v = mats + kCylPacked * static_cast<size_t>(e);
    const float sc = sigma[e];
    // Each node pair of an element is passed once. An entry outside the envelope is counted and
    // assembly goes on; tri keeps the kind of the first element concerned.
    for (int a = 0; a < cnt; ++a)
      for (int b = a; b < cnt; ++b)
        if (envij(nd[a], nd[b], sc * v[packedat(a, b, cnt)], diag, env, m.order.data(), m.xenv.data()) != 0) {
          if (outside == 0) *tri = cnt == 4;
          ++outside;
        }
  }
  return outside;
}

void cylpairtransform(const float* table, int n, const double* k, float cylradius, float* v) {
  const size_t npairs = static_cast<size_t>(n) * static_cast<size_t>(n - 1) / 2;
  float kf[kCylWaves];
  for (int i = 0; i < kCylWaves; ++i) kf[i] = static_cast<float>(k[i]);
  for (int l = 1; l <= n; ++l) v[static_cast<size_t>(l - 1) * (n + 1)] = 0.0f;
  for (int l = 1; l < n; ++l)
    for (int m = l + 1; m <= n; ++m) {
      const size_t p = cylpairat(l, m, n);
      float vals[kCylWaves];
      for (int i = 0; i < kCylWaves; ++i) vals[i] = table[p + npairs * static_cast<size_t>(i)];
      float sign = 1.0f;
      // The loop below accepts positive values only, so a curve that starts negative is turned
      // over here and sign restores it in pot.
      if (vals[0] < 0.0f) {
        sign = -1.0f;
        for (float& x : vals) x = -x;
      }
      // The leading values that are positive and not negligible beside the third.
      int used = 0;
      while (used < kCylWaves && vals[used] > 0.0f && vals[used] > 1e-10f * std::fabs(vals[2])) ++used;
      // used stops at the first value that is not positive or not above the cut-off, 1e-13 for a
      // third value of 1e-3. Later samples are dropped even if they rise again.
      const float pot = splinelogk(kf, vals, used, 4) * sign / (cylradius * 3.141593f);
      v[static_cast<size_t>(l - 1) + static_cast<size_t>(n) * static_cast<size_t>(m - 1)] = pot;
      v[static_cast<size_t>(m - 1) + static_cast<size_t>(n) * static_cast<size_t>(l - 1)] = pot;
    }
}

void cylfemerror(plat::Window owner, const char* text) {
  plat::messagebox(owner, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
}

bool CylWaveBuffers::allocate(const CylMeshSetup& m, bool complex) {
  const size_t nn = static_cast<size_t>(m.nnodes), es = static_cast<size_t>(m.envsize);
  if (!mats.allocate(kCylPacked * static_cast<size_t>(m.nelem)) || !diag.allocate(nn) || !env.allocate(es) ||
      !rhs.allocate(nn))
    return false;
  return !complex || (diagim.allocate(nn) && envim.allocate(es) && rhsim.allocate(nn));
}

int cylrunwaves(const CylMeshSetup& m, bool complex, int threads, CylWaveBuffers& first, const CylWave& wave,
                const std::function<void(int)>& progress, plat::Window owner) {
  int rc[kCylWaves] = {};
  const char* message[kCylWaves] = {};
  if (threads > kCylWaves) threads = kCylWaves;
  std::vector<std::unique_ptr<CylWaveBuffers>> more;
  // Running short of memory is no error here: the team shrinks to the buffer sets obtained, down
  // to the serial loop with first alone.
  for (int t = 1; t < threads; ++t) {
    auto b = std::make_unique<CylWaveBuffers>();
    if (!b->allocate(m, complex)) break;
    more.push_back(std::move(b));
  }
  if (more.empty()) {
    for (int i = 0; i < kCylWaves; ++i) {
      progress(i);
      first.message = nullptr;
      rc[i] = wave(i, first);
      message[i] = first.message;
      if (rc[i] != 0) break;
    }
  } else {
    plat::WorkerTeam team(1 + static_cast<int>(more.size()));
    team.run(kCylWaves, [&](int64_t item, int slot) {
      const int i = static_cast<int>(item);
      CylWaveBuffers& b = slot == 0 ? first : *more[static_cast<size_t>(slot - 1)];
      if (slot == 0) progress(i);
      // Buffers serve several wavenumbers in turn, so an old message must not stick to a new
      // result.
      b.message = nullptr;
      rc[i] = wave(i, b);
      message[i] = b.message;
      return rc[i];
    });
  }
  // The box appears only after the work has ended, and once per call: for the failure with the
  // lowest wavenumber index, though others may have failed too.
  for (int i = 0; i < kCylWaves; ++i)
    if (rc[i] != 0) {
      if (message[i]) cylfemerror(owner, message[i]);
      return rc[i];
    }
  return 0;
}
