// The support-file generator vorandel: public routines of its library.
//
// Sections: 1 result codes, 2 elliptic integrals and the point sensitivity,
// 3 Gauss-Legendre tables and block integration, 4 depth series and records,
// 5 the support file and its writer, 6 the eight support files.
//
// All lengths are in units of the electrode spacing; depth is positive
// downwards. The support file holds, for a pair of surface electrodes over a
// homogeneous half-space (current electrode at x = 0, potential electrode at
// x = j), the sensitivity of the measured potential to the resistivity of
// every two-dimensional block one spacing wide in every layer.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// ---- 1. result codes ---------------------------------------------------------
// Results of pdgenfile and pdgenonefile. A short write is a different code
// from a file that cannot be created.
enum PdgenResult : int {
  kPdgenOk = 0,            // the file is complete and in place
  kPdgenShortWrite = 1,    // a header, depth or record write (or the final flush) failed
  kPdgenCannotCreate = 2,  // the file could not be created or put in place
  kPdgenNoMemory = 3,      // the work buffers could not be allocated
  kPdgenStopped = 113,     // the user asked to stop
};

// ---- 2. elliptic integrals and the point sensitivity --------------------------
// Bulirsch's general complete elliptic integral cel(kc, p, a, b) in double
// precision, to about seven digits. kc = 0 sets *error to 1 and returns 0;
// otherwise *error is set to 0. error may be null.
double cel(double kc, double p, double a, double b, int* error);

// Complete elliptic integrals of modulus k (0 <= k < 1): returns E (second
// kind) and stores K (first kind) in *bigk. k = 1 gives 0 for both.
double ellipke(double k, double* bigk);

// Sensitivity at the point (x, z), z > 0 the depth, of the potential of a
// current electrode at x = 0 and a potential electrode at x = r on the surface
// of a half-space of unit resistivity, integrated along the strike (the
// across-line direction). Double precision inside, rounded to float.
// Exactly midway between the electrodes an elementary form is used; within
// about 1e-5 r of the midway line (where no Gauss node of a block falls) the
// elliptic form loses digits to cancellation.
float halfsens(double x, double z, double r);

// ---- 3. Gauss-Legendre tables and block integration ----------------------------
// Size of the node and weight tables (15 x 15 plus one spare value) and of
// the weight-product tables (225 x 15 plus one spare value).
constexpr int kGaussTableSize = 226;
constexpr int kGaussPairsSize = 225 * 15 + 1;

// Index (0-based) of node i (1-based) of order n in the node and weight tables.
constexpr int gaussindex(int n, int i) { return n + 15 * (i - 1) - 1; }
// Index (0-based) of W(rule, a, b) in the weight-product tables (all 1-based).
constexpr int gausspairindex(int rule, int a, int b) { return rule + 15 * (15 * (b - 1) + a - 1) - 1; }

// Number of Gauss points along x and in depth of the three block rules.
int gaussrulenx(int rule);
int gaussrulenz(int rule);

// Fills the Gauss-Legendre abscissas on [-1, 1] (ascending) and their weights
// for the orders 2 to 10; nodes and weights: size kGaussTableSize, the other
// entries are left as they are.
void gausstab(double* nodes, double* weights);

// Fills the weight products W(rule, a, b) = w_a(nx) w_b(nz) of the rules 1 to 3
// from the weight table; pairs: size kGaussPairsSize.
void gausspairs(const double* weights, double* pairs);

// Maps a node t of [-1, 1] onto an interval of the given length (span) and
// sum of the ends: (span t + sum) / 2, rounded to float.
float gaussmap(double t, double span, double sum);

// Integral of halfsens over the block [x1, x2] x [z1, z2] for the electrode
// pair at 0 and j, with the Gauss rule 1, 2 or 3; rounded to float.
float gaussblock(int rule, int j, double x1, double x2, double z1, double z2,
                 const double* nodes, const double* pairs);

// ---- 4. depth series and records -----------------------------------------------
// Number of depths the generator computes: d0 (the surface) to d20.
constexpr int kPdgenDepths = 21;

// Fills depths[0..20] (float, d0 = 0, unit spacings) with the layer
// boundaries of the series (0: layers thicken by 10 %, 1: by 25 %), scaled for
// the array type (1 Wenner, 4 pole-pole, 5 dipole-dipole, 6 pole-dipole).
void pdgendepths(int series, int arraytype, float* depths);

// Growth factor of the series that the reading side uses to extend the depth
// list past its last positive entry: 1.1 for series 0, 1.25 for series 1.
float pdgengrowth(int series);

// Depths over which the records of layers 1 to nlayers are integrated:
// out[0..nlayers] (float). The leading positive entries of depths[1..] are
// taken as they are; deeper boundaries are extended exactly as the reading
// side extends them: d(i) = d(i-1) + f (d(i-1) - d(i-2)) in single precision
// with f = pdgengrowth(series). depths[1] must be positive.
void pdgenlayerdepths(const float* depths, int nlayers, int series, float* out);

// Gauss rule (1, 2 or 3) of block k (x from k - 1 to k) in layer i for the
// pair at 0 and j; all 1-based. Blocks touching an electrode in the first
// layer get the finest rule, far blocks the coarsest.
int pdgenrule(int layer, int j, int k);

// Fills record[0..reclen-1] (float) with the sensitivities of the pair at 0
// and j to the blocks k = 1..reclen (value k at index k - 1) of the layer from
// depth top to depth bottom.
void pdgenrecord(double top, double bottom, int layer, int j, int reclen,
                 const double* nodes, const double* pairs, float* record);

// ---- 5. the support file and its writer ------------------------------------------
// Layout (little-endian): int16 layer count Nl, int16 maximum electrodes E,
// int16 record length L = E + 30, int16 records per layer N; float32 depths
// d0..dNl; then Nl x N records of L float32, layer-major (record of layer i
// and spacing j is number (i - 1) N + j). The generator writes Nl = 24 and
// the depth list d0..d20 followed by zeros; the reading side extends the
// depths past d20 itself, and the records of layers 21 to 24 are integrated
// over those extended depths.
constexpr int kPdgenLayers = 24;
constexpr int kPdgenHeaderBytes = 8;

// Records per layer of an array type (Wenner 130, dipole-dipole 72, pole-pole
// 65, pole-dipole 77, any other 32), at most maxelec - 1.
int pdgenrecordsperlayer(int arraytype, int maxelec);

// Size in bytes of a complete file.
long long pdgenfilesize(int arraytype, int maxelec, int nlayers);

// Writes to an open binary file: mode 0 the header {nlayers, maxelec, reclen,
// nrec} and the nlayers + 1 depths, mode 1 one record of reclen floats.
// 0 on success, 1 when the file is null or fewer bytes were written.
int pdgenwrite(int nrec, int mode, const float* depths, int nlayers, int reclen,
               int maxelec, const float* record, std::FILE* file);

// Test hook: the next n calls of pdgenwrite succeed and every later one fails
// (as on a full disk) until pdgenfailwritesafter(-1).
void pdgenfailwritesafter(long n);

// Test hook: called on the thread that computes a record, just before it
// computes it, with the layer (1-based) and the thread's slot (0 the calling
// thread, 1 up the workers of plat::WorkerTeam); empty (the default) is off.
// A test holds the workers there to decide where a stop comes.
void pdgenbeforerecord(std::function<void(int layer, int slot)> hook);

// What the run reports while a file is computed. Either may be empty.
struct PdgenProgress {
  // Called before each layer with the percentage of the file done (0 to
  // below 100); true when the user asked to stop.
  std::function<bool(double percent)> layerstart;
  // Called after every record written; true when the user asked to stop.
  std::function<bool()> afterrecord;
  // Called while the records of a layer are computed, on the calling thread:
  // after each record it computed itself and about every 20 ms while it waits
  // for the worker threads; true when the user asked to stop.
  std::function<bool()> computing;
};

// Computes and writes one support file at path: the header with the depths
// (depths: at least nlayers + 1 floats, written as they are), then the
// records of every layer and spacing. series (0: 10 %, 1: 25 %) gives the
// growth by which the depths past the last positive entry are extended for
// the deeper layers. nodes and weights are the tables of gausstab.
// The file is written under a temporary name beside path and renamed over
// path when it is complete, so that an existing file at path is replaced only
// by a complete one. On every result but kPdgenOk nothing new is left behind
// and the file that was at path is untouched. The records of a layer are
// computed by the worker threads side by side (each record on its own) and
// written in order by the calling thread, so the file does not depend on
// their number.
// Results: kPdgenOk, kPdgenStopped (a stop request from progress),
// kPdgenCannotCreate, kPdgenShortWrite, kPdgenNoMemory.
int pdgenfile(int arraytype, int series, const char* path, const float* depths,
              const double* nodes, const double* weights, int maxelec, int nlayers,
              const PdgenProgress& progress);

// ---- 6. the eight support files ------------------------------------------------------
struct PdgenFileSpec {
  const char* prefix;  // status prefix, e.g. "WEN10 - "
  const char* label;   // label of the progress line, e.g. "Wenner array (10%)"
  int arraytype;       // 1 Wenner, 5 dipole-dipole, 4 pole-pole, 6 pole-dipole
  int series;          // 0: 10 %, 1: 25 %
  const char* name;    // file name, e.g. "gradwen.10"
};

// The eight files in the order the generator writes them (size 8, 0-based).
constexpr int kPdgenFileCount = 8;
extern const PdgenFileSpec pdgenfiles[kPdgenFileCount];

// Status line of a file's progress: "<prefix> Percent completed %5.1f%% ".
std::string pdgenstatustext(const char* prefix, double percent);
// Length of the progress bar for a percentage and the full bar width:
// 0.01 x percent x width, rounded half away from zero.
int pdgenbarlength(double percent, int barwidth);

// Computes one of the eight files (spec from pdgenfiles) into folder with the
// depth series of its array type and series and kPdgenLayers layers. Results
// as pdgenfile.
int pdgenonefile(const PdgenFileSpec& spec, const std::string& folder, int maxelec,
                 const double* nodes, const double* weights, const PdgenProgress& progress);
