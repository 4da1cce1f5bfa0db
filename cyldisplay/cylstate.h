// CylDisplayState: the private results record of the Cylindrical Sections Window, and the commit and release of its arrays.
//
// The window keeps one record of its own (the Display Sections Window has
// another, of its own type). The results-file reader readifilesip fills the
// fields marked "read"; the window only adds its device context for the
// progress lines. Arrays are committed once, sized by the capacities of that
// moment. Per-datum arrays are 0-based in file order until the reader sorts
// them into data levels; values of several time series hold series k of
// datum i at i + k mdata, spectral components frequency f at i + f mdata.
//
// Capacity names: maxdata is cap.maxdatamem, maxtime cap.maxtimes, maxfreq
// cap.maxfreq, maxelec cap.maxelec, maxlev cap.maxlev.
#pragma once

#include <vector>

#include "data/capacities.h"

struct CylDisplayState {
  Capacities cap;            // the capacities the arrays were committed with
  bool committed = false;    // true between commitcylstate and releasecylstate
  int maxdata = 0;           // copy of the datum capacity
  int itercap = 25;          // iterations kept per time series
  int maxlayerblk = 0;       // largest number of blocks in one layer the reader accepts (maxelec)

  // Progress lines of the reader.
  int texty = 8;             // y of the next progress line
  int lineh = 16;            // text line height

  // Data part (read).
  char resfile[256] = {};    // path of the results file
  char filetitle[256] = {};  // read: title line
  float unitspac = 0;        // read: unit electrode spacing, metres
  float xfirst = 0;          // read: smallest electrode x, metres
  int earray = 0, earray2 = 0;  // read: array type code; arrangement (general array) or earray
  float dipolefac = 0;       // read: dipole length of the equatorial dipole-dipole array, metres
  int remoteflag = 0;        // read
  float c2x = 0, c2y = 0, c2z = 0, p2x = 0, p2y = 0, p2z = 0;  // read: remote electrodes
  int mdata = 0;             // read: datum points (0 when nothing was read)
  int xloctype = 0;          // read
  int ipflag = 0, iptype = 0;  // read: 0 none, 1 IP, 2 spectral IP; 0 none, 1 chargeability, 2 metal
                               // factor, 3 percent frequency effect, 4 phase angle
  char ipunit[256] = {};     // read
  float ippar1 = 0, ippar2 = 0;  // read
  int sipform = 0;           // read: 1 in-phase and out-of-phase, 2 amplitude and phase
  int nfreq = 0;             // read
  std::vector<float> freqs;  // read: size maxfreq
  int ntime = 1;             // read: time series
  char timelabel[256] = {};  // read
  std::vector<float> timevals;  // read: size maxtime
  int cylflag = 0;           // read: 1 for a cylinder-model file
  float cylradius = 0;       // read
  int cylelec = 0;           // read: electrodes named by the cylinder block (0: none or ignored)

  // Per-datum arrays (read).
  std::vector<float> measval, measip;      // size maxtime x maxdata
  std::vector<float> sipmeas1, sipmeas2;   // size maxfreq x maxdata: measured components
  std::vector<float> nfac;                 // size maxdata
  std::vector<int> datpos, datspac;        // size maxdata: 1-based first electrode; spacing in unit spacings
  std::vector<int> levcount;               // size maxdata: datum points per data level
  std::vector<int> nelecdat;               // size maxdata + 1: electrodes of a general-array datum
  std::vector<float> datc1x, datc1z, datc2x, datc2z, datp1x, datp1z, datp2x, datp2z;  // size maxdata + 1
  std::vector<float> psdepth;              // size 2 x maxdata: pseudodepths, then general-array mid-points

  // Data-set preparation (read).
  int iss = 0;               // read: electrode positions
  int nlevels = 0;           // read: data levels
  int nlevfwd = 0;           // read: levels of forward pole-dipole data
  int ndatrev = 0;           // read: reverse pole-dipole datum points (they follow the forward ones)
  std::vector<float> eleccx;            // read: size maxelec + 1; general array: electrode x, last to first
  std::vector<float> topoptx, topoptz;  // read: size maxelec + 1; topography points, metres
  int ntopo = 0, topotype = 0, topoextra = 0;  // read
  int topomethod = 0;        // read: 0 none, 1 trend removal with Schwarz-Christoffel correction, 2 finite
                             // elements, 3 water layer over topography, 4 damped finite elements, 5
                             // Schwarz-Christoffel transformation with finite elements

  // Trailer (read).
  float trend1 = 0, trend2 = 0, trend3 = 0;  // read: trend removal origin x, z and angle
  std::vector<float> sctopo1, sctopo2, sctopo3, sctopo4;  // read: size maxelec + 1; one row per topography point
  float scpar1 = 0, scpar2 = 0, scscale = 0;  // read
  std::vector<float> eleccz, elecct;          // read: size maxelec + 1; electrode z and transformed coordinate
  std::vector<float> shiftmat;    // read: size (maxelec + 1) x (nlayersmax + 1); electrode e at e (nlayers + 1)
                                  // + j, then the layer depths at iss (nlayers + 1) + j
  float topodamp = 0;             // read
  int waterflag = 0;              // read
  float waterv1 = 0, waterv2 = 0, waterv3 = 0, waterv4 = 0;  // read: resistivity, then unit spacings
  std::vector<float> sensval;     // read: size 2 x maxdata; sensitivity of each block, then its uncertainty

  // Inversion results (read). Iteration stores hold block (or datum) b,
  // kept iteration it and time series k at (b - 1) + maxdata (it - 1) +
  // itercap maxdata k; the RMS stores (it - 1) + itercap k.
  int nlayers = 0, nblocks = 0, nitfile = 0;  // read
  int timeinv = 0, timeconst = 0;  // read: 1 sequential, 0 simultaneous time-lapse inversion; its constraint
  int seqiter = 0;                 // read: iterations of the later series (simultaneous: nitfile)
  std::vector<int> layerblk;       // read: size nlayersmax + 1; blocks per layer
  std::vector<float> layerdepth;   // read: size nlayersmax + 1; bottom of layer l in unit spacings, entry 0 = 0
  std::vector<int> blkindex;       // read: size nlayersmax x maxelec; electrode position of the boundary
                                   // after block j (1-based) of layer l at j + maxlayerblk (l - 1)
  std::vector<float> genbound;     // read: the same for the general array, metres
  std::vector<float> modelall, modelip, calcall, calcip;  // read: size maxtime x maxdata x itercap
  std::vector<float> ccmodel1, ccmodel2;  // read: size maxdata x itercap; Cole-Cole time constant, exponent
  std::vector<float> sipcalc1, sipcalc2;  // read: size sipld x itercap, sipld = maxfreq x maxdata; the
                                          // components of datum i, frequency f at i + f mdata + sipld (it - 1)
  std::vector<float> rmsiter, iprms;      // read: size maxtime x itercap; percent; IP misfit
  // Cross-borehole files (read). Coordinates in unit spacings, x from xfirst, z as depth.
  int boreflag = 0;          // read: cross-borehole file
  int nsurfelec = 0, nbore1 = 0, nbore2 = 0;  // read: surface electrodes; electrodes in each borehole
  std::vector<float> surfelx, surfelz, bore1x, bore1z, bore2x, bore2z;  // read: size maxbhelec + 1
  int bore1near = 0, bore2near = 0;  // read: 0-based surface electrode nearest to each borehole
  std::vector<float> blkcx, blkcz;   // read: size 4 x maxdata; corner k of block b at 4 b + k
  int sensflag = 0;          // read
};

// Commits every array of w for the capacities (zero-filled) and the
// capacity copies. Result: 0; 1 when the memory cannot be had (w then holds
// no arrays).
int commitcylstate(CylDisplayState& w, const Capacities& cap);
// Releases every array of w.
void releasecylstate(CylDisplayState& w);
