// Capacities of the data set and the model: fixed once when the main window is
// created, from the memory budget, the free disk of the buffer folder and the
// headers of the support files; every array of the program is sized by them.
#pragma once

#include <cstdint>
#include <string>

// The capacities. The member defaults are the smallest values start-up ever
// chooses; `capacities` below is the program's one set.
struct Capacities {
  int maxdata = 15000;     // largest number of datum points in a data file
  int maxdatamem = 3000;   // largest number of datum points memory and disk allow (3000..16000,
                           // less on a small machine or a nearly full disk); sizes the per-datum
                           // work arrays and is what a kept data set may hold
  int maxelec = 150;       // largest number of electrode positions (150 or from the support files)
  int maxtopo = 150;       // largest number of topography points, equal to maxelec
  int maxlev = 150;        // largest number of data levels; also the largest spacing in unit spacings
  int maxnfac = 48;        // largest n factor of a datum
  int maxtimes = 3;        // largest number of time series (3, or 12 above 56 MB)
  int maxregions = 256;    // fixed regions, and entries of each sharp-boundary table (256..2048)
  int nlayersmax = 28;     // largest number of model layers (28, or 40 above 480 MB)
  int xbmax = 152 * 28;    // entries of the block-boundary table: (maxelec + 2) x nlayersmax
  int maxblocks = 3000;    // largest number of model blocks: maxdatamem, the bound every
                           // per-block work array and the block-count checks use
  int maxfreq = 8;         // spectral-IP frequencies
  int maxbelec = 64;       // largest number of electrodes on one line of a cross-borehole set
  int maxbore = 4;         // largest number of boreholes

  // Per-datum length of every per-datum array of SurveyData: room for the
  // larger of the two datum capacities and for the value a reader stores after
  // the last datum, so that no index below mdata + 1 can fall outside.
  int64_t ndata() const { return int64_t{maxdata > maxdatamem ? maxdata : maxdatamem} + 2; }
  // Length of the electrode tables: the reader builds the table before it
  // trims a set to maxelec.
  int64_t nelectab() const { return int64_t{maxelec > maxdata ? maxelec : maxdata} + 2; }
};

extern Capacities capacities;  // the program's capacities, set by setcapacities

// Bytes of the fixed holding that start-up counts in memused besides the
// per-datum arrays: 16 MB above 56 MB of budget, 6 MB above 26 MB, 4 MB above
// 12 MB, else 0 (every comparison strict).
int64_t fixedholding(int64_t limit);

// The capacities a memory budget (bytes), the free bytes of the buffer folder
// and the support files in supportdir (a folder, with or without a trailing
// '/') give. All arithmetic is 64-bit; a budget too small for the memory
// formula gives maxdatamem 0 rather than a negative count.
Capacities computecapacities(int64_t limit, uint64_t bufferfree, const std::string& supportdir);

// The largest number of electrodes from the headers of "gradwen.10" and
// "gradpdi.25" in supportdir: 150 when either cannot be read.
int supportmaxelec(const std::string& supportdir);

// Start-up: sets memlimit from the total physical memory (setmemlimit), then
// `capacities` and memused (membaseline).
void setcapacities(uint64_t bufferfree, const std::string& supportdir);
// The memory the program-wide arrays hold, as memused counts it before any
// inversion adds its work arrays: 48 bytes per maxdatamem for the per-datum
// arrays the main window commits, plus the fixed holding of memlimit.
int64_t membaseline();
