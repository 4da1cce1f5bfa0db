// The real cylinder modelling: apparent values of the block resistivities and,
// on request, their Jacobian by reciprocity, one wavenumber after another.
//
// Sections: 1 the call's state, 2 one wavenumber, 3 the Jacobian, 4 the entries.
#include <cassert>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/chunkio.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/survey.h"
#include "forward/calresis.h"
#include "lsq/workfiles.h"
#include "platform/system.h"
#include "platform/workers.h"
#include "sip/cylelec.h"
#include "sip/cylfem.h"
#include "sip/cylfemwork.h"
#include "sip/envelope.h"

// ---- 1. the call's state -------------------------------------------------------------------

namespace {

// Models the potentials between the ring electrodes of a cylinder by finite elements and turns
// them into apparent values. calresfemcyl inverts the resistivities and calls femcyl, whose CylRun
// solves one system per wavenumber, gathers the electrode pair values in a table and transforms
// that table into the potential matrix. When the Jacobian is asked for, each wavenumber also
// passes its element matrices, nodes and potentials through three work files to gradfemcyl, which
// adds its share to a running sum. The destructor of CylRun saves that sum and removes the work
// files, so the Jacobian file is written as femcyl returns.
constexpr const char* kNoMemory = "Insufficient memory!.";

// One call of femcyl. The destructor closes and removes the work files.
class CylRun {
 public:
  // Keeps a reference to the call, which must outlive the object. Only a jacreq of exactly 1 turns
  // the Jacobian on.
  CylRun(const CylForward& call, const float* sig, float* pot, int* nodes)
      : c(call), sigma(sig), v(pot), elecnode(nodes), jac(call.jacreq == 1) {}
  ~CylRun();
  int run();

 private:
  int allocate();
  int wave(int i, CylWaveBuffers& b);
  int writeelements(const float* mats);
  int jacobianpass(int i);
  void progress(int i, const char* tail);
  int fileerror(const char* what, const std::string& path);

  const CylForward& c;
  const float* sigma;  // nblocks: block conductivities
  float* v;            // n x n: the potential matrix
  int* elecnode;       // n: node of every electrode
  bool jac;
  size_t npairs = 0;
  double k[kCylWaves] = {};
  float w[kCylWaves] = {};
  CylMeshSetup mesh;
  plat::WorkBuffer<float> table;   // npairs x kCylWaves: pair values, one column per wavenumber
  CylWaveBuffers buf;              // the calling thread's wavenumber
  plat::WorkBuffer<float> jacarr;  // mdata x nblocks, parameter-major
  plat::WorkBuffer<float> pot;     // n x nnodes: the potentials of every source
  plat::WorkBuffer<int> filenodes; // 8 per element, as in "jtemp2.bin"
  std::string path[3];
  std::FILE* file[3] = {nullptr, nullptr, nullptr};
};

// Runs on every way out of femcyl, failures included. The files are closed before they are
// removed, because an open file cannot be deleted on every platform.
CylRun::~CylRun() {
  for (std::FILE*& f : file)
    if (f) std::fclose(f), f = nullptr;
  if (jac) {
    if (jacarr.data() && c.jacpath) savejacob(c.jacpath, jacarr.data(), c.mdata, c.nblocks);
    for (const std::string& p : path)
      if (!p.empty()) {
        // Opening for writing cuts the file to zero length, so little is left on disk even if the
        // deletion does not succeed.
        if (std::FILE* f = std::fopen(p.c_str(), "wb")) std::fclose(f);
        plat::deletefile(p.c_str());
      }
  }
}

void CylRun::progress(int i, const char* tail) {
  char text[96];
  std::snprintf(text, sizeof text, "Finite-Element Calculations - %5.1f%% completed%s",
                static_cast<double>(100.0f * static_cast<float>(i) / kCylWaves), tail);
  showstatus(text);
}

int CylRun::fileerror(const char* what, const std::string& p) {
  const std::string text = std::string("Error in ") + what + " file " + p;
  cylfemerror(c.mainwnd, text.c_str());
  return kCylFileError;
}

int CylRun::allocate() {
  // Node count used to size the potentials: 16 for s and 4 for r give 16 * 11 + 1 = 177.
  // jacobianpass reads mesh.nnodes values per source into that buffer, so the two counts have to
  // agree.
  const size_t nn = static_cast<size_t>(c.s) * static_cast<size_t>(3 * c.r - 1) + 1;
  if (jac && !jacarr.allocate(static_cast<size_t>(c.mdata) * static_cast<size_t>(c.nblocks), true))
    return kCylNoMemory;
  // The mesh is built before the wavenumber buffers and the node list, whose sizes come from it.
  if (mesh.build(c) != 0) return kCylNoMemory;
  // By reciprocity a pair needs one value for both directions: 16 electrodes give 120 pairs.
  npairs = static_cast<size_t>(c.n) * static_cast<size_t>(c.n - 1) / 2;
  if (!table.allocate(npairs * kCylWaves, true) || !buf.allocate(mesh, false)) return kCylNoMemory;
  if (jac && (!pot.allocate(static_cast<size_t>(c.n) * nn) || !filenodes.allocate(8 * static_cast<size_t>(mesh.nelem))))
    return kCylNoMemory;
  return 0;
}

int CylRun::run() {
  // Zeroed before anything can fail, since calresfemcyl forms apparent values from v whatever the
  // return code.
  for (int i = 0; i < c.n * c.n; ++i) v[i] = 0.0f;
  if (jac) {
    path[0] = workfilepath("jtemp1.bin");
    path[1] = workfilepath("jtemp2.bin");
    path[2] = workfilepath("jtemp3.bin");
  }
  if (allocate() != 0) {
    cylfemerror(c.mainwnd, kNoMemory);
    return kCylNoMemory;
  }
  // Must precede the wavenumbers when the Jacobian is wanted, as gradfemcyl indexes the potentials
  // with these wrapped numbers. Without the Jacobian the list may be null here.
  if (c.elec) cylelecfem(c.array, c.mdata, c.x, c.a, c.nf, c.elec, c.factor, c.n);
  for (int e = 0; e < c.n; ++e) elecnode[e] = mesh.elecnode[static_cast<size_t>(e)];
  cylwavenumbers(c.n, k);
  // The weights serve the Jacobian alone, which sums over wavenumbers as it goes; the potentials
  // are integrated by cylpairtransform from the finished table.
  if (jac) trapezoidweights(k, kCylWaves, w);
  // The Jacobian pass keeps the wavenumbers in order, one at a time, with its
  // work files; without it the wavenumbers may run side by side.
  const int rc = cylrunwaves(
      mesh, false, jac ? 1 : plat::workerthreads(), buf, [this](int i, CylWaveBuffers& b) { return wave(i, b); },
      [this](int i) { progress(i, ""); }, c.mainwnd);
  if (rc != 0) return rc;
  cylpairtransform(table.data(), c.n, k, c.cylradius, v);
  return 0;
}

// ---- 2. one wavenumber -----------------------------------------------------------------------

// The element matrices and their nodes into "jtemp1.bin" and "jtemp2.bin"
// (a central sector's 4 nodes written twice).
int CylRun::writeelements(const float* mats) {
  // Both files stay open on return and wave closes them after the assembly; on an error the
  // destructor does.
  for (int f = 0; f < 2; ++f) {
    file[f] = std::fopen(path[f].c_str(), "wb");
    if (!file[f]) return fileerror("creating", path[f]);
  }
  const int ne = mesh.nelem;
  for (int e = 0; e < ne; ++e) {
    const int* nd = mesh.nodes.data() + 8 * static_cast<size_t>(e);
    int* out = filenodes.data() + 8 * static_cast<size_t>(e);
    // Every element gets a record of 8 nodes: a sector with nodes 1 2 3 4 is stored as 1 2 3 4 1 2
    // 3 4. gradfemcyl goes by the element's count and so reads just the first four.
    for (int a = 0; a < 8; ++a) out[a] = mesh.counts[static_cast<size_t>(e)] == 8 ? nd[a] : nd[a % 4];
  }
  if (fwritefloats(file[0], mats, kCylPacked * ne) != kCylPacked * ne) return fileerror("writing", path[0]);
  if (std::fwrite(filenodes.data(), sizeof(int), 8 * static_cast<size_t>(ne), file[1]) != 8 * static_cast<size_t>(ne))
    return fileerror("writing", path[1]);
  return 0;
}

// One wavenumber in the buffers b (the calling thread's with the Jacobian).
int CylRun::wave(int i, CylWaveBuffers& b) {
  const double k2 = k[i] * k[i];
  float* env = b.env.data();
  float* diag = b.diag.data();
  // The element matrices depend on the mesh and the wavenumber but not on conductivity, which
  // enters at the assembly. gradfemcyl can therefore use them as they are and apply sigma itself.
  cylelemvalues(mesh, k2, b.mats.data());
  if (jac) {
    const int rc = writeelements(b.mats.data());
    if (rc != 0) return rc;
  }
  bool tri = false;
  const int outside = cylassemble(mesh, b.mats.data(), sigma, diag, env, &tri);
  if (outside != 0) {
    b.message = tri ? "Error in envij tri" : "Error in envij quad";
    return outside;
  }
  if (jac) {
    for (int f = 0; f < 2; ++f) {
      // Buffered data may reach the disk only at the close, so its result counts as a write
      // result. The pointer is cleared before the check, or the destructor would close the file a
      // second time.
      const bool ok = std::fclose(file[f]) == 0;
      file[f] = nullptr;
      if (!ok) return fileerror("writing", path[f]);
    }
  }
  const int nn = mesh.nnodes;
  // One factorisation serves all sources of this wavenumber; from here on env and diag hold the
  // factors, not the assembled matrix.
  const int row = envfac(nn, mesh.xenv.data(), env, diag);
  if (row != 0) {
    b.message = "Error in envfac";
    return row;
  }
  if (jac) {
    progress(i, " J");
    file[2] = std::fopen(path[2].c_str(), "wb");
    if (!file[2]) return fileerror("creating", path[2]);
  }
  // Pairs are stored with the higher electrode second, so the last source adds none and 16
  // electrodes need 15 solves. The Jacobian needs the potentials of all 16, as any of them may be
  // a potential electrode.
  const int sources = jac ? c.n : c.n - 1;
  for (int src = 1; src <= sources; ++src) {
    float* r = b.rhs.data();
    for (int p = 0; p < nn; ++p) r[p] = 0.0f;
    // A unit source at the electrode's node; node numbers start at 1, hence the shift.
    r[elecnode[src - 1] - 1] = 1.0f;
    envfwd(nn, mesh.xenv.data(), env, diag, r);
    envbck(nn, mesh.xenv.data(), env, diag, r, 1);
    // Wavenumber i writes only its own column, so wavenumbers running side by side do not touch
    // each other's values. With 120 pairs, column 2 starts at 240.
    for (int m = src + 1; m <= c.n; ++m)
      table[cylpairat(src, m, c.n) + npairs * static_cast<size_t>(i)] = r[elecnode[m - 1] - 1];
    // Written source after source, nn values each, which is the order that phi in gradfemcyl
    // expects.
    if (jac && fwritefloats(file[2], r, nn) != nn) return fileerror("writing", path[2]);
  }
  return jac ? jacobianpass(i) : 0;
}

// ---- 3. the Jacobian -------------------------------------------------------------------------------

// Reads the wavenumber's work files back and adds its part to the Jacobian.
int CylRun::jacobianpass(int i) {
  // The potentials must be fully written out before the file is opened again for reading.
  const bool closed = std::fclose(file[2]) == 0;
  file[2] = nullptr;
  if (!closed) return fileerror("writing", path[2]);
  const int ne = mesh.nelem, nn = mesh.nnodes;
  for (int f = 0; f < 3; ++f) {
    file[f] = std::fopen(path[f].c_str(), "rb");
    if (!file[f]) return fileerror("opening", path[f]);
  }
  float* mats = buf.mats.data();
  if (freadfloats(file[0], mats, kCylPacked * ne) != kCylPacked * ne) return fileerror("reading", path[0]);
  if (std::fread(filenodes.data(), sizeof(int), 8 * static_cast<size_t>(ne), file[1]) != 8 * static_cast<size_t>(ne))
    return fileerror("reading", path[1]);
  // The product is formed in 64 bits because electrodes times nodes may exceed an int.
  if (freadfloats64(file[2], pot.data(), static_cast<int64_t>(c.n) * nn) != static_cast<int64_t>(c.n) * nn)
    return fileerror("reading", path[2]);
  for (std::FILE*& f : file) std::fclose(f), f = nullptr;
  progress(i, " J");
  gradfemcyl(c, w[i], k[i], mats, filenodes.data(), mesh.counts.data(), pot.data(), nn, sigma, jacarr.data());
  return 0;
}

}  // namespace

// Adds one wavenumber's share of the derivatives to jac without clearing it, so the caller starts
// from zero and calls once per wavenumber. By reciprocity the field of the potential pair is that
// of a source there, so no further solve is needed. c.elec must hold numbers on the ring, and jac
// needs room for s * r columns of mdata values.
void gradfemcyl(const CylForward& c, double w, double k, const float* mats, const int* nodes, const int* counts,
                const float* pot, int nnodes, const float* sigma, float* jac) {
  const int ne = c.s * c.r;
  auto phi = [&](int e, int node) -> double {
    // An absent electrode has potential zero. Otherwise source e owns a run of nnodes values: with
    // 177 nodes, source 3 at node 10 is element 363.
    return e <= 0 ? 0.0 : pot[static_cast<size_t>(e - 1) * static_cast<size_t>(nnodes) + static_cast<size_t>(node - 1)];
  };
  for (int d = 0; d < c.mdata; ++d) {
    const int* el = c.elec + 4 * static_cast<size_t>(d);
    // The potentials here are still those of a single wavenumber, so the weight, the 1 / pi of the
    // inverse transform and the radius are applied now.
    double f = w * (-static_cast<double>(c.factor[d]) / 3.14159) / c.cylradius;
    // This factor goes to 0 with k, so the smallest wavenumbers add next to nothing for this
    // array.
    if (c.array == kEquatorialDipole) f *= 1.0 - std::cos(k * 1.0);
    for (int e = 0; e < ne; ++e) {
      const int cnt = counts[e];
      const int* nd = nodes + 8 * static_cast<size_t>(e);
      const float* m = mats + kCylPacked * static_cast<size_t>(e);
      double ds[8], dr[8];
      for (int a = 0; a < cnt; ++a) {
        ds[a] = phi(el[0], nd[a]) - phi(el[1], nd[a]);
        dr[a] = phi(el[2], nd[a]) - phi(el[3], nd[a]);
      }
      double sum = 0;
      for (int a = 0; a < cnt; ++a) {
        sum += m[packedat(a, a, cnt)] * ds[a] * dr[a];
        // Only one triangle of the symmetric matrix is stored, so each off-diagonal entry counts
        // for both orders. With entries 2, -1, 2, ds = (1, 0) and dr = (0, 1), the diagonal gives
        // 0 and this term -1, the full product.
        for (int b = a + 1; b < cnt; ++b) sum += m[packedat(a, b, cnt)] * (ds[a] * dr[b] + ds[b] * dr[a]);
      }
      float& out = jac[static_cast<size_t>(e) * static_cast<size_t>(c.mdata) + static_cast<size_t>(d)];
      // The minus here cancels the one in f. Raising the conductivity lowers the potential, and
      // conductivity falls as resistivity rises, so the sum is the derivative with respect to the
      // logarithm of the block's resistivity.
      out = static_cast<float>(out + f * -static_cast<double>(sigma[e]) * sum);
    }
  }
}

// ---- 4. the entries ------------------------------------------------------------------------------

int femcyl(const CylForward& c, const float* sigma, float* v, int* elecnode) {
  // The return value is formed before run is destroyed, so a failure to save the Jacobian does not
  // show in it.
  CylRun run(c, sigma, v, elecnode);
  return run.run();
}

int calresfemcyl(const CylForward& c, const float* resist, float* appres) {
  assert(c.elec && c.factor && "calresfemcyl: the electrode list and the factors are needed");
  const size_t n = static_cast<size_t>(c.n);
  plat::WorkBuffer<int> elecnode(n);
  plat::WorkBuffer<float> v(n * n, true);
  plat::WorkBuffer<float> sigma(static_cast<size_t>(c.nblocks));
  if (!elecnode.ok() || !v.ok() || !sigma.ok()) {
    cylfemerror(c.mainwnd, kNoMemory);
    return kCylNoMemory;
  }
  // Each resistivity must be non-zero, as its reciprocal goes straight into the system matrix.
  for (int b = 0; b < c.nblocks; ++b) sigma[static_cast<size_t>(b)] = 1.0f / resist[b];
  const int rc = femcyl(c, sigma.data(), v.data(), elecnode.data());
  // Runs after a failure too: v is then still zero, so appres is formed from zero potentials and
  // the return code alone tells the caller that they are no result.
  calappcyl(c.factor, c.n, v.data(), appres, c.mdata, c.x, c.a, c.nf, c.array);
  return rc;
}
