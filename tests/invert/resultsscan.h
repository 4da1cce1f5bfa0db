// A reader of inversion results files for the tests, written from the rules
// the display windows read them by: the data part in the survey data file's
// grammar (with the spectral-IP header and the cylinder block of the
// spectral-IP driver's files), the header, the iteration blocks (with the
// Cole-Cole model columns and the calculated spectral-IP components) and the
// sequential time-series sections. It stops where the closing sections begin and reports what it
// found, so that a test can check a file between the calls of a run (the
// driver tests run it on their runs' files).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/survey.h"
#include "data/textscan.h"

namespace resultsscan {

// One iteration block or sequential section as read. Values are kept per
// series of the block: all series of a simultaneous block, the first of any
// other block, the later ones of a sequential section.
struct Block {
  int number = 0;                            // the number after "ITERATION"
  bool ipmodel = false;                      // an IP block ("MODEL I.P."): chargeabilities x 1000 in
                                             // model and calc, 0 allowed
  std::vector<int> nblay;                    // blocks per layer
  std::vector<float> depth;                  // depth of the bottom of each layer but the last, file unit
  std::vector<float> boundary;               // boundary x of every block but the last of its layer, in order
  std::vector<std::vector<float>> model;     // [series][block]
  std::vector<std::vector<float>> modelip;   // [series][block], IP files only
  std::vector<std::vector<float>> calc;      // [series][datum]
  std::vector<std::vector<float>> calcip;    // [series][datum], IP files only
  std::vector<float> tau, cexp;              // spectral-IP files: the Cole-Cole time constant and exponent
                                             // of every block (the model IP value is 1000 m)
  std::vector<float> sipcalc1, sipcalc2;     // spectral-IP files: [frequency x mdata + datum] calculated
                                             // components
  std::vector<float> misfit;                 // per series, as read
  std::vector<float> ipmisfit;               // per series, IP files only
};

struct Scan {
  bool ok = false;         // true when everything up to the closing sections read cleanly
  std::string error;       // why it stopped otherwise
  // Data part.
  std::string title;
  float unitspac = 0;
  int earray = 0, array2 = 0;
  float eqdipole = 0;
  int remote = 0;
  float c2[3] = {}, p2[3] = {};
  std::string gfline;      // the geometric-factor line
  int mdata = 0, xloc = 0, ipflag = 0, iptype = 0;
  std::string ipline, ipunit;
  float ippar1 = 0, ippar2 = 0;
  int sipform = 0;         // spectral IP (ipflag 2): 2 amplitude and phase line, else 1
  std::vector<float> freqs;
  int cylflag = 0;         // a "Cylinder" block was read
  float cylradius = 0;
  int ncylelec = 0;        // electrodes on the cylinder (0 when the line is missing)
  int cyltype = -1;        // the measurement-type value (-1 when the line is missing)
  int ntimes = 1;
  std::string timeunit;
  std::vector<float> timeval;                  // [series], entry 0 = 0
  std::vector<float> x, a, nfac;               // standard arrays, per datum
  std::vector<int> nelec;                      // general array, per datum
  std::vector<std::vector<float>> electrodes;  // general array: x, z of C1, C2, P1, P2 as present
  std::vector<float> obs, obsip;               // [series x mdata + datum]
  std::vector<float> sip1, sip2;               // spectral IP: [frequency x mdata + datum] measured components
  bool half = false;
  // Header and iteration part.
  bool results = false;    // "INVERSION RESULTS" found after the data part
  int nlayers = 0, nblocks = 0, seqinv = 0, timecon = 0;
  std::vector<Block> iterations;   // in file order; IP blocks after the sequential sections come last
  std::vector<Block> sequential;
  size_t rest = 0;         // bytes after the iteration part, line ends not counted
  size_t restat = 0;       // offset of the first byte after the iteration part

  int nfreq() const { return static_cast<int>(freqs.size()); }
};

namespace detail {

class Cursor {
 public:
  explicit Cursor(const std::vector<unsigned char>& b) : b_(b), end_(static_cast<int>(b.size())) {}
  std::string line(int max = 199) {
    std::vector<char> out(static_cast<size_t>(max) + 1, '\0');
    readline(b_.data(), out.data(), pos, end_, max);
    return out.data();
  }
  float real() { return static_cast<float>(readfloat(b_.data(), pos, end_)); }
  int integer() { return readint(b_.data(), pos, end_); }
  bool atend() const { return pos >= end_; }
  // Reads a line; keeps it when keep(line) holds, else steps back over it.
  template <class Test>
  bool testline(Test keep, std::string* got = nullptr) {
    const int start = pos;
    const std::string l = line();
    if (keep(l)) {
      if (got) *got = l;
      return true;
    }
    pos = start;
    return false;
  }
  size_t restbytes() const {
    size_t n = 0;
    for (int i = pos; i < end_; ++i)
      if (b_[static_cast<size_t>(i)] != '\r' && b_[static_cast<size_t>(i)] != '\n') ++n;
    return n;
  }
  int pos = 0;

 private:
  const std::vector<unsigned char>& b_;
  int end_;
};

inline bool starts(const std::string& l, const char* key) { return l.compare(0, std::strlen(key), key) == 0; }
inline bool anyoffirst(const std::string& l, int from, int count, const char* chars) {
  for (int i = from; i < from + count && i < static_cast<int>(l.size()); ++i)
    if (std::strchr(chars, l[static_cast<size_t>(i)])) return true;
  return false;
}

// The model part of one block: rows carry `series` values (and as many IP
// values); the IP blocks of kalvrn7's IP stage hold the first data set alone.
inline bool readmodel(Cursor& c, Scan& s, Block& b, int series, std::string& error) {
  b.ipmodel = starts(c.line(), "MODEL I.P.");
  if (b.ipmodel) series = 1;
  b.model.assign(static_cast<size_t>(series), {});
  if (s.ipflag >= 1) b.modelip.assign(static_cast<size_t>(series), {});
  for (int l = 1; l <= s.nlayers; ++l) {
    c.line();  // layer label
    const int count = c.integer();
    if (count < 1) {
      error = "layer " + std::to_string(l) + " has no blocks";
      return false;
    }
    b.nblay.push_back(count);
    if (l < s.nlayers) b.depth.push_back(c.real());
    for (int k = 1; k <= count; ++k) {
      if (k < count) b.boundary.push_back(c.real());
      for (int t = 0; t < series; ++t) {
        const float v = c.real();
        if (!(v > 0) && !(b.ipmodel && v >= 0)) {
          error = "a model block in layer " + std::to_string(l) + " has a value of " + std::to_string(v);
          return false;
        }
        b.model[static_cast<size_t>(t)].push_back(v);
      }
      if (s.ipflag >= 1)
        for (int t = 0; t < series; ++t) b.modelip[static_cast<size_t>(t)].push_back(c.real());
      if (s.ipflag == 2) {
        b.tau.push_back(c.real());
        b.cexp.push_back(c.real());
      }
    }
  }
  return true;
}

// The calculated values and the misfit lines of one block.
inline void readcalc(Cursor& c, Scan& s, Block& b, int series) {
  b.calc.assign(static_cast<size_t>(series), {});
  if (s.ipflag == 1) b.calcip.assign(static_cast<size_t>(series), {});
  const size_t spectral = s.ipflag == 2 ? static_cast<size_t>(s.nfreq()) * static_cast<size_t>(s.mdata) : 0;
  b.sipcalc1.assign(spectral, 0.0f);
  b.sipcalc2.assign(spectral, 0.0f);
  c.line();  // calculated-values label
  for (int i = 0; i < s.mdata; ++i) {
    if (s.earray == kGeneralArray) {
      const int ne = c.integer();
      for (int k = 0; k < 2 * ne; ++k) c.real();
    } else {
      c.real();
      c.real();
      if (arrayhasnfac(s.earray)) c.integer();
    }
    for (int t = 0; t < series; ++t) b.calc[static_cast<size_t>(t)].push_back(c.real());
    if (s.ipflag == 1)
      for (int t = 0; t < series; ++t) b.calcip[static_cast<size_t>(t)].push_back(c.real());
    if (s.ipflag == 2)
      for (int f = 0; f < s.nfreq(); ++f) {
        const size_t at = static_cast<size_t>(f) * static_cast<size_t>(s.mdata) + static_cast<size_t>(i);
        b.sipcalc1[at] = c.real();
        b.sipcalc2[at] = c.real();
      }
  }
  for (int t = 0; t < series; ++t) b.misfit.push_back(c.real());
  if (s.ipflag >= 1)
    for (int t = 0; t < series; ++t) b.ipmisfit.push_back(c.real());
}

inline bool readdatapart(Cursor& c, Scan& s) {
  s.title = c.line(160);
  s.unitspac = c.real();
  if (!(s.unitspac > 0)) return (s.error = "unit spacing not positive", false);
  const int code = c.integer();
  s.earray = arrayfromfile(code);
  if (s.earray == 0 || s.earray == kCrossBorehole) return (s.error = "array code " + std::to_string(code), false);
  s.array2 = s.earray;
  if (s.earray == kEquatorialDipole) s.eqdipole = c.real();
  if (s.earray == kGeneralArray) {
    s.array2 = arrangefromfile(c.integer());
    if (s.array2 < 0) return (s.error = "equatorial arrangement", false);
    c.line();     // measurement-type label
    c.integer();  // measurement type
  }
  const bool pole = s.earray == kPolePole || s.earray == kPoleDipole || s.array2 == kPolePole ||
                    s.array2 == kPoleDipole;
  if (!pole) {
    if (c.testline([](const std::string& l) { return anyoffirst(l, 0, 4, "Ff"); }))
      return (s.error = "far electrodes for an array without them", false);
  } else if (c.testline([](const std::string& l) { return anyoffirst(l, 0, 4, "FfRr"); })) {
    s.remote = 1;
    c.line();
    for (float& v : s.c2) v = c.real();
    if (s.earray == kPolePole || s.array2 == kPolePole) {
      c.line();
      for (float& v : s.p2) v = c.real();
    }
    s.gfline = c.line();
  }
  s.mdata = c.integer();
  if (s.mdata < 1) return (s.error = "no datum points", false);
  s.xloc = c.integer();
  s.ipflag = c.integer();
  if (s.ipflag == 1) {
    s.ipline = c.line();
    s.ipunit = c.line();
    s.ippar1 = c.real();
    s.ippar2 = c.real();
    if (anyoffirst(s.ipline, 0, 3, "mM")) s.iptype = 2;
    else if (!anyoffirst(s.ipline, 0, 3, "pP")) s.iptype = 1;
    else s.iptype = anyoffirst(s.ipline, 1, 3, "hH") ? 4 : 3;
  } else if (s.ipflag == 2) {
    const std::string components = c.line();
    s.sipform = !components.empty() && (components[0] == 'a' || components[0] == 'A') ? 2 : 1;
    c.line();  // the count's label
    const int nfreq = c.integer();
    if (nfreq < 1 || nfreq > 32) return (s.error = "frequency count " + std::to_string(nfreq), false);
    for (int f = 0; f < nfreq; ++f) s.freqs.push_back(c.real());
  }
  const int peek = c.pos;
  const std::string timeline = c.line();
  c.pos = peek;
  s.timeval.assign(1, 0.0f);
  if (!timeline.empty() && (timeline[0] == 't' || timeline[0] == 'T')) {
    c.line();
    c.line();
    s.ntimes = c.integer();
    if (s.ntimes < 1) return (s.error = "time-series count", false);
    c.line();
    s.timeunit = c.line();
    for (int k = 1; k < s.ntimes; ++k) {
      c.line();
      s.timeval.push_back(c.real());
    }
  }
  if (c.testline([](const std::string& l) { return !l.empty() && (l[0] == 'C' || l[0] == 'c'); })) {
    s.cylflag = 1;
    s.cylradius = c.real();
    if (!(s.cylradius > 0)) return (s.error = "cylinder radius not positive", false);
    if (c.testline([](const std::string& l) { return !l.empty() && (l[0] == 'N' || l[0] == 'n'); })) {
      s.ncylelec = c.integer();
      if (s.ncylelec < 1 || s.ncylelec > 128) s.ncylelec = 0;
    }
    if (c.testline([](const std::string& l) { return !l.empty() && (l[0] == 'T' || l[0] == 't'); }))
      s.cyltype = c.integer();
  }
  const size_t n = static_cast<size_t>(s.mdata);
  s.obs.assign(static_cast<size_t>(s.ntimes) * n, 0.0f);
  if (s.ipflag == 2) {
    s.sip1.assign(static_cast<size_t>(s.nfreq()) * n, 0.0f);
    s.sip2.assign(static_cast<size_t>(s.nfreq()) * n, 0.0f);
  }
  if (s.ipflag == 1) s.obsip.assign(static_cast<size_t>(s.ntimes) * n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    if (s.earray == kGeneralArray) {
      const int ne = c.integer();
      if (ne < 2 || ne > 4) return (s.error = "datum " + std::to_string(i + 1) + " electrode count", false);
      s.nelec.push_back(ne);
      std::vector<float> e;
      for (int k = 0; k < 2 * ne; ++k) e.push_back(c.real());
      s.electrodes.push_back(e);
    } else {
      s.x.push_back(c.real());
      s.a.push_back(c.real());
      if (c.atend()) return (s.error = "datum " + std::to_string(i + 1) + " cut short", false);
      s.nfac.push_back(arrayhasnfac(s.earray) ? c.real() : 1.0f);
    }
    for (int t = 0; t < s.ntimes; ++t) s.obs[static_cast<size_t>(t) * n + i] = c.real();
    if (s.ipflag == 1)
      for (int t = 0; t < s.ntimes; ++t) s.obsip[static_cast<size_t>(t) * n + i] = c.real();
    if (s.ipflag == 2)
      for (int f = 0; f < s.nfreq(); ++f) {
        s.sip1[static_cast<size_t>(f) * n + i] = c.real();
        s.sip2[static_cast<size_t>(f) * n + i] = c.real();
      }
  }
  s.half = c.testline([](const std::string& l) { return starts(l, "Half"); });
  return true;
}

}  // namespace detail

inline Scan scan(const std::vector<unsigned char>& bytes) {
  using namespace detail;
  Scan s;
  Cursor c(bytes);
  if (!readdatapart(c, s)) return s;
  if (!starts(c.line(), "INVE")) {
    s.error = "no inversion results";
    return s;
  }
  s.results = true;
  c.line();
  c.line();
  c.line();
  s.nlayers = c.integer();
  c.line();
  s.nblocks = c.integer();
  if (s.ntimes >= 2) {
    c.line();
    s.seqinv = c.integer();
    c.line();
    s.timecon = c.integer();
  }
  if (s.nlayers < 1) {
    s.error = "no layers";
    return s;
  }
  const bool simultaneous = s.ntimes >= 2 && s.seqinv == 0;
  auto readblock = [&](const std::string& head, int series, std::vector<Block>& into) {
    Block b;
    b.number = std::atoi(head.c_str() + std::strlen("ITERATION"));
    if (!readmodel(c, s, b, series, s.error)) return false;
    readcalc(c, s, b, static_cast<int>(b.model.size()));
    if (c.atend()) {
      s.error = "iteration " + std::to_string(into.size() + 1) + " cut short";
      return false;
    }
    into.push_back(b);
    return true;
  };

  int mark = c.pos;
  std::string l = c.line();
  while (starts(l, "ITER")) {
    if (!readblock(l, simultaneous ? s.ntimes : 1, s.iterations)) return s;
    mark = c.pos;
    l = c.line();
  }
  c.pos = mark;
  if (s.ntimes >= 2 && s.seqinv == 1) {
    // Each section: its heading, then a block of the later series.
    while (starts(c.line(), "SEQU")) {
      l = c.line();
      if (!starts(l, "ITER")) {
        s.error = "sequential section " + std::to_string(s.sequential.size() + 1) + " without its block";
        return s;
      }
      if (!readblock(l, s.ntimes - 1, s.sequential)) return s;
      mark = c.pos;
    }
    c.pos = mark;
    // The IP blocks of an IP stage follow the sections.
    l = c.line();
    while (starts(l, "ITER")) {
      if (!readblock(l, 1, s.iterations)) return s;
      mark = c.pos;
      l = c.line();
    }
  }
  c.pos = mark;
  s.restat = static_cast<size_t>(c.pos);
  s.rest = c.restbytes();
  s.ok = true;
  return s;
}

// The same on the file at path (an empty scan with an error when it cannot be read).
inline Scan scanfile(const std::string& path) {
  std::vector<unsigned char> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    Scan s;
    s.error = "cannot open " + path;
    return s;
  }
  int ch;
  while ((ch = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(ch));
  std::fclose(f);
  return scan(bytes);
}

}  // namespace resultsscan
