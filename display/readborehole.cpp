// readifilei, cross-borehole files: after the IP block the surface and
// borehole electrodes, the datum rows with their electrode positions, the
// block corners, the iteration blocks and the short closing part.
//
// Positions end in unit spacings, x from the first surface electrode.
// Sections: 1 electrodes, 2 datum rows and tops, 3 results, 4 the stage.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/progress.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "display/resultsreader.h"
#include "forward/topoprep.h"
#include "platform/dialogs.h"
#include "platform/draw.h"

namespace {

// Reads a cross-borehole results file front to back through one shared cursor, r.cur, so each step
// relies on the one before having consumed exactly its own text. Electrodes and datum rows come
// first and are converted to unit spacings together; the borehole tops are then matched to surface
// electrodes, and the model and its iterations follow. Steps pass a code upwards, and anything but
// kReadGoOn ends the read, except that a file cut inside its results keeps what was read whole.
// Tables belong to the window state, and counts are checked before the loops that fill them.
constexpr unsigned kWarn = plat::kMbIconWarning;

int dataerror(ResultsReader& r, bool beep, const std::string& text) {
  return r.refuse(0, beep, text, "Data Error", kWarn);
}

// ---- 1. electrodes -------------------------------------------------------------------------------

void readtopoblock(ResultsReader& r) {
  // The section is optional, so its first line is only peeked at: the cursor goes back to the
  // start, and without a leading T it stays there for readsurface to read that line as its own
  // heading.
  DisplayWindowState& w = r.w;
  const int start = r.cur;
  const std::string l = r.line(kResultsLine);
  r.cur = start;
  if (l.empty() || (l[0] != 't' && l[0] != 'T')) {
    w.tflag = 0;
    w.ntopo = 0;
    return;
  }
  // The peeked line is read a second time here, now to move past it, and the next call skips the
  // line after it.
  r.line(kResultsLine);
  r.line(kResultsLine);
  w.btopotype = r.integer();
  r.line(kResultsLine);
  w.tflag = r.integer();
  w.topomethod = 2;
  r.show("Borehole topographical data present.");
}

int readsurface(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  r.line(kResultsLine);
  w.nsurf = r.integer();
  r.show(strf("Number of surface electrodes is %d.", w.nsurf));
  // Checked before the loop because the count bounds the writes into xsurf and zsurf. At least one
  // electrode is needed as well: nearest and the setting of xfirst read entry 0 unconditionally.
  if (w.nsurf > w.cap.maxbelec || w.nsurf < 1)
    return dataerror(r, true,
                     strf("Maximum number of surface\nelectrodes for borehole measurements\nis %d.", w.cap.maxbelec));
  tracelogf(traceflag, "Surface electrodes\n");
  for (int j = 0; j < w.nsurf; ++j) {
    const size_t e = static_cast<size_t>(j);
    w.xsurf[e] = r.real();
    w.zsurf[e] = r.real();
    tracelogf(traceflag, "%3d %9.4f %9.4f\n", j + 1, w.xsurf[e], w.zsurf[e]);
  }
  // With topography the surface electrodes themselves are the topography points, so no separate
  // list is read. This needs tflag, which readtopoblock has set before.
  if (w.tflag != 0) w.ntopo = w.nsurf;
  return kReadGoOn;
}

// Three or more boreholes, each checked as it is read.
int readmanyboreholes(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  const int maxb = w.cap.maxbelec;
  // Runs on across the boreholes, so their electrodes lie end to end in xbh and zbh: with 10 in
  // each, borehole 3 starts at index 20.
  int at = 0;
  for (int b = 1; b <= w.nbore; ++b) {
    r.line(kResultsLine);
    const int n = w.nbe[static_cast<size_t>(b - 1)] = r.integer();
    r.show(strf("Number of electrodes in borehole %d is %d.", b, n));
    if (n > maxb || n < 1)
      return dataerror(r, true,
                       strf("Number of electrodes in first borehole is %d.\nMaxmum number of boreholes electrodes is %d.",
                            n, maxb));
    // Equal counts are more than a file rule: boreholetops finds borehole b at b * nbe[0], and the
    // left-to-right check below steps back by n to reach the previous borehole.
    if (n != w.nbe[0])
      return dataerror(r, true,
                       strf("The number of electrodes in\nall boreholes must be the same!\nPlease adjust the number of "
                            "electrodes in\nborehole %d so that it\nis the same as the first borehole.",
                            b));
    const int first = at;
    for (int e = 1; e <= n; ++e, ++at) {
      const size_t k = static_cast<size_t>(at);
      w.xbh[k] = r.real();
      w.zbh[k] = r.real();
      if (e > 1) {
        if (w.xbh[k] != w.xbh[k - 1])
          return dataerror(r, true,
                           strf("The x-locations of electrodes %d and\n%d in borehole %d are not the same!\nSorry, this "
                                "program presently only\nsupports vertical boreholes.",
                                e - 1, e, b));
        if (w.zbh[k] < w.zbh[k - 1])
          return dataerror(r, false,
                           strf("The z-location of borehole %d electrode\nnumber %d is less than that of the\nprevious "
                                "electrode. The borehole electrodes\nin the data file must be arranged\nin ascending "
                                "order for the z-locations.",
                                b, e));
        if (w.zbh[k] == w.zbh[k - 1])
          return dataerror(r, false,
                           strf("The z-location of borehole %d electrode\nnumber %d is the same as that of the\nprevious "
                                "electrode! The borehole electrodes\ncannot have the same z-locations.",
                                b, e));
      }
      if (w.zbh[k] < 0)
        return dataerror(r, true,
                         strf("Depth of borehole %d electrode %d is %.2f.\nThe depth to a borehole electrode cannot\nbe "
                              "zero or negative!",
                              b, e, w.zbh[k]));
    }
    // Compares the first electrodes of neighbouring boreholes, which stand for the whole borehole
    // since x was just found constant down each one. The negated form refuses equal positions too.
    if (b > 1 && !(w.xbh[static_cast<size_t>(first)] > w.xbh[static_cast<size_t>(first - n)]))
      return dataerror(r, true,
                       strf("The x-locations of borehole %d must be greater\nthan the x-location for borehole %d.", b,
                            b - 1));
  }
  return kReadGoOn;
}

// The two-borehole layout: the second borehole is also kept apart.
int readtwoboreholes(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  const int maxb = w.cap.maxbelec;
  w.nbh1 = r.integer();
  r.show(strf("Number of electrodes in first borehole is %d.", w.nbh1));
  if (w.nbh1 > maxb || w.nbh1 < 1)
    return dataerror(r, true, strf("Maximum number of electrodes\nin first borehole is %d.", maxb));
  for (size_t k = 0; k < static_cast<size_t>(w.nbh1); ++k) {
    w.xbh[k] = r.real();
    w.zbh[k] = r.real();
  }
  r.line(kResultsLine);
  w.nbh2 = r.integer();
  r.show(strf("Number of electrodes in second borehole is %d.", w.nbh2));
  if (w.nbh2 > maxb || w.nbh2 < 1)
    return dataerror(r, true, strf("Maximum number of electrodes\nin second borehole is %d.", maxb));
  for (size_t k = 0; k < static_cast<size_t>(w.nbh2); ++k) {
    w.xbh2[k] = r.real();
    w.zbh2[k] = r.real();
    // The second borehole is also appended to the common table, so that code walking all boreholes
    // sees the same end-to-end layout as with three or more. With nbh1 = 12 its first electrode
    // goes to index 12.
    w.xbh[static_cast<size_t>(w.nbh1) + k] = w.xbh2[k];
    w.zbh[static_cast<size_t>(w.nbh1) + k] = w.zbh2[k];
  }
  // boreholeelectrodes sums nbe, so the two-borehole layout has to fill it too.
  w.nbe[0] = w.nbh1;
  w.nbe[1] = w.nbh2;
  return kReadGoOn;
}

int readboreholes(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  const std::string l = r.line(kResultsLine);
  // A line starting with N announces a borehole count. Any other line was already the heading of
  // the first borehole, now consumed, so readtwoboreholes can go straight to the electrode count.
  if (l.empty() || (l[0] != 'N' && l[0] != 'n')) {
    w.nbore = 2;
    return readtwoboreholes(r);
  }
  w.nbore = r.integer();
  if (w.nbore < 2)
    return dataerror(r, false, strf("Number of boreholes is %d.There must be at least 2 boreholes.", w.nbore));
  if (w.nbore > w.cap.maxbore)
    return dataerror(r, false,
                     strf("Number of boreholes is %d.Maximum number of boreholes is %d.", w.nbore, w.cap.maxbore));
  r.show(strf("Number of boreholes is %d.", w.nbore));
  if (w.nbore == 2) {
    // Skips the first borehole's heading, which brings the cursor to the same place as in the
    // layout without a borehole count.
    r.line(kResultsLine);
    return readtwoboreholes(r);
  }
  return readmanyboreholes(r);
}

// ---- 2. datum rows and tops ----------------------------------------------------------------------

int readrows(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  r.line(kResultsLine);
  for (int i = 0; i < w.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    // The electrode count decides how many positions the row holds: 2 gives C1 and P1, 3 adds P2,
    // and 4 adds C2, which stands between C1 and P1. A wrong order here would shift every later
    // number of the file.
    const int ne = w.nelecd[d] = r.integer();
    auto pair = [&](std::vector<float>& x, std::vector<float>& z) {
      x[d] = r.real();
      z[d] = r.real();
    };
    pair(w.dc1x, w.dc1z);
    if (ne == 4) pair(w.dc2x, w.dc2z);
    pair(w.dp1x, w.dp1z);
    if (ne >= 3) pair(w.dp2x, w.dp2z);
    w.obsres[d] = r.real();
    if (r.ctx.hdc) plat::textout(r.ctx.hdc, 8, w.texty, strf("%d  %.2f", i + 1, w.obsres[d]).c_str());
    if (w.ipflag == 1) w.obsip[d] = r.real();
    // A row the text ends inside is not data: the data part is not whole.
    if (r.reachedend) return cutdatum(r, i);
  }
  r.newline();
  return kReadGoOn;
}

// Needs nbore and nbe set, so it can be called only after readboreholes.
int boreholeelectrodes(const DisplayWindowState& w) {
  int n = 0;
  for (int b = 0; b < w.nbore; ++b) n += w.nbe[static_cast<size_t>(b)];
  return n;
}

// Every position into unit spacings from the first surface electrode.
void tounits(DisplayWindowState& w) {
  const float x0 = w.xfirst, us = w.unitspac;
  // x is shifted and scaled, z is scaled only: with x0 = 10 and a spacing of 5, the point (25, 10)
  // becomes (3, 2). Running it twice on a table would scale it twice.
  auto conv = [&](std::vector<float>& x, std::vector<float>& z, int n) {
    for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
      x[k] = (x[k] - x0) / us;
      z[k] /= us;
    }
  };
  conv(w.xsurf, w.zsurf, w.nsurf);
  conv(w.xbh, w.zbh, boreholeelectrodes(w));
  // xbh2 and zbh2 are copies of their own, not views into xbh, and need their own conversion.
  if (w.nbore == 2) conv(w.xbh2, w.zbh2, w.nbh2);
  conv(w.dc1x, w.dc1z, w.mdata);
  conv(w.dc2x, w.dc2z, w.mdata);
  conv(w.dp1x, w.dp1z, w.mdata);
  conv(w.dp2x, w.dp2z, w.mdata);
}

// The surface electrode nearest to x (the first on ties), and its distance.
int nearest(const DisplayWindowState& w, float x, float& dist) {
  int j = 0;
  dist = std::fabs(x - w.xsurf[0]);
  for (int k = 1; k < w.nsurf; ++k) {
    const float d = std::fabs(x - w.xsurf[static_cast<size_t>(k)]);
    if (d < dist) dist = d, j = k;
  }
  return j;
}

// A dummy surface electrode at x, after the last one left of it. Result:
// its 0-based index.
int insertdummy(DisplayWindowState& w, float x) {
  // Takes the last electrode left of x, or -1 when there is none. For electrodes at 0, 1, 2, 3 and
  // x = 1.4, left is 1 and the dummy goes to index 2.
  int left = -1;
  for (int k = 0; k < w.nsurf; ++k)
    if (w.xsurf[static_cast<size_t>(k)] < x) left = k;
  const int at = left + 1;
  float z;
  // Outside the line the dummy takes the end electrode's z; between two electrodes it takes the
  // mean of theirs, wherever x lies between them.
  if (left < 0) z = w.zsurf[0];
  else if (left == w.nsurf - 1) z = w.zsurf[static_cast<size_t>(left)];
  else z = 0.5f * (w.zsurf[static_cast<size_t>(left)] + w.zsurf[static_cast<size_t>(left + 1)]);
  // Each insert is paired with a pop_back, so the tables keep their length and give up their last
  // slot; nsurf alone tells how many entries count.
  w.xsurf.insert(w.xsurf.begin() + at, x);
  w.xsurf.pop_back();
  w.zsurf.insert(w.zsurf.begin() + at, z);
  w.zsurf.pop_back();
  ++w.nsurf;
  return at;
}

// The surface electrode at the top of every borehole: one closer than 0.05
// unit spacings is moved onto it, else a dummy electrode is put there.
int boreholetops(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  // With two boreholes the nearest electrode is taken at any distance: d is not looked at, nothing
  // is moved and no dummy is inserted. top1 and top2 are 0-based, bhtop is 1-based.
  if (w.nbore == 2) {
    float d;
    w.top1 = nearest(w, w.xbh[0], d);
    w.top2 = nearest(w, w.xbh2[0], d);
    w.bhtop[0] = w.top1 + 1;
    w.bhtop[1] = w.top2 + 1;
    return kReadGoOn;
  }
  for (int b = 0; b < w.nbore; ++b) {
    const float top = w.xbh[static_cast<size_t>(b) * static_cast<size_t>(w.nbe[0])];
    float d;
    const int j = nearest(w, top, d);
    // The limit works because tounits has already run: at a spacing of 2 m it means 0.1 m. The
    // electrode takes the borehole's exact x.
    if (d < 0.05f) {
      w.xsurf[static_cast<size_t>(j)] = top;
      w.bhtop[static_cast<size_t>(b)] = j + 1;
      continue;
    }
    msgbeep();
    plat::messagebox(r.ctx.window,
                     strf("The location of borehole %d must\ncoincide with one of the surface\nelectrodes. The program "
                          "will insert a\ndummy surface electrode at the\nx-location of this borehole.",
                          b + 1)
                         .c_str(),
                     "Message", plat::kMbOk | kWarn);
    if (w.nsurf + 1 > w.cap.maxbelec + 1)
      return r.toomany("Number of surface electrodes", w.nsurf + 1, w.cap.maxbelec + 1);
    const int at = insertdummy(w, top);
    // The insertion moved every electrode from index at onwards up by one, so tops already stored
    // must follow. With at = 3, a 1-based top of 4 becomes 5, while 3 stays.
    for (int e = 0; e < b; ++e)
      if (w.bhtop[static_cast<size_t>(e)] > at) ++w.bhtop[static_cast<size_t>(e)];
    w.bhtop[static_cast<size_t>(b)] = at + 1;
  }
  return kReadGoOn;
}

// ---- 3. results ----------------------------------------------------------------------------------

// The resistivity or IP model of one block (its label line included) into
// slot kept (0: dropped). kReadBadValue when a kept value cannot be shown.
int readmodelpart(ResultsReader& r, bool ip, int kept) {
  DisplayWindowState& w = r.w;
  ModelGeometry& g = w.geom;
  r.line(kResultsLine);
  int block = 0;
  for (int l = 1; l <= g.nlayers; ++l) {
    // The layer's own number is read past; layers are counted by l.
    r.integer();
    const int nb = r.integer();
    if (r.reachedend) return kReadCut;
    // The layers together may not hold more than the announced blocks: with 100 announced and 90
    // read, a layer of 12 is refused as 102.
    if (nb < 0 || nb > g.nblocks - block) return r.toomany("Number of blocks in the layers", block + nb, g.nblocks);
    g.nblay[static_cast<size_t>(l - 1)] = nb;
    for (int k = 0; k < nb; ++k, ++block) {
      const float v = r.real();
      if (r.reachedend) return kReadCut;
      // Values of a dropped iteration are still read, to keep the cursor in step, but are neither
      // checked nor stored.
      if (!kept) continue;
      // Written as a negation so that a NaN is refused along with zero and negative values. The IP
      // check below lets zero pass.
      if (!ip && !(v > 0)) {
        r.badtext = strf("A model block in layer %d has resistivity value of %.2f.\n", l, v) +
                    "You cannot have a zero or negative resistivity value.\n" +
                    "The inversion output file might have been accidently altered.\n";
        return kReadBadValue;
      }
      if (ip && v < 0) {
        r.badtext = strf("A model block in layer %d has an I.P. value of %.2f.\n", l, v) +
                    "You cannot have a negative I.P. value.\n" +
                    "The inversion output file might have been accidently altered.\n";
        return kReadBadValue;
      }
      (ip ? w.modelipiter : w.modeliter)[iterstore(w, block + 1, kept, 0)] = v;
    }
  }
  return kReadGoOn;
}

// The misfit of series 1 recomputed from the file's values (percent).
bool recomputed(const DisplayWindowState& w, int k, double& rms) {
  double sum = 0;
  for (int i = 0; i < w.mdata; ++i) {
    const double m = w.obsres[static_cast<size_t>(i)], c = w.caliter[iterstore(w, i + 1, k, 0)];
    double d;
    // Two positive values give a log ratio: 110 against 100 gives 0.0953, or about 9.5 percent.
    // Other pairs use the difference over the mean magnitude, so -10 against -12 gives 0.182; two
    // zeros are caught first, as they would divide zero by zero.
    if (m > 0 && c > 0) d = std::log(m / c);
    else if (m == 0 && c == 0) d = 0;
    else d = 2 * (m - c) / (std::fabs(m) + std::fabs(c));
    sum += d * d;
  }
  rms = 100.0 * std::sqrt(sum / w.mdata);
  return std::isfinite(rms);
}

int readblocks(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  const bool ip = w.ipflag == 1;
  w.niter = 0;
  int blocks = 0;  // blocks read whole
  int back = r.cur;
  std::string l = r.line(kResultsLine);
  while (startswith(l, "ITER")) {
    const int number = blocks + 1;
    // Iterations beyond the available slots get slot 0: they are read through but not kept.
    const int kept = number <= w.itslots ? number : 0;
    // readmodelpart writes the layer counts as it goes, so a block that breaks off halfway would
    // leave a mix of old and new ones. The copy restores those of the last whole block.
    const std::vector<int> nblay(w.geom.nblay);
    int rc = readmodelpart(r, false, kept);
    if (rc == kReadGoOn && ip) rc = readmodelpart(r, true, kept);
    if (rc == kReadGoOn) {
      r.line(kResultsLine);
      for (int i = 0; i < w.mdata; ++i) {
        r.integer();
        const float c = r.real();
        const float cip = ip ? r.real() : 0.0f;
        if (!kept) continue;
        w.caliter[iterstore(w, i + 1, kept, 0)] = c;
        if (ip) w.calipiter[iterstore(w, i + 1, kept, 0)] = cip;
      }
    }
    const float misfit = rc == kReadGoOn ? r.real() : 0.0f;
    const float ipmisfit = rc == kReadGoOn && ip ? r.real() : 0.0f;
    // The last number of a complete block is followed by its line end.
    if (rc == kReadCut || rc == kReadBadValue || (rc == kReadGoOn && r.reachedend)) {
      w.geom.nblay = nblay;
      // Only whole blocks count: a file cut inside iteration 4 still leaves 3 to show, slots
      // permitting.
      w.niter = std::min(blocks, w.itslots);
      return rc == kReadBadValue ? r.badinside(number) : r.cutinside(number);
    }
    if (rc != kReadGoOn) return rc;
    w.niter = ++blocks;
    if (kept) {
      w.rmsiter[static_cast<size_t>(kept - 1)] = misfit;
      if (ip) w.rmsipiter[static_cast<size_t>(kept - 1)] = ipmisfit;
      double rms = 0;
      // The stored misfit is compared with an RMS recomputed from the data; a gap above 0.01, say
      // 4.10 stored against 5.20 computed, marks the file's figure as an absolute error. The mark
      // is not taken back by later iterations.
      if (r.resvalues == 1 || !recomputed(w, kept, rms) || std::fabs(rms - misfit) > 0.01) r.abserror = 1;
    }
    const char* kind = r.abserror == 1 ? "Abs. error" : "RMS error";
    r.show(ip ? strf("Iteration %2d : %s %6.2f  %6.2f.    ", w.niter, kind, misfit, ipmisfit)
              : strf("Iteration %2d : %s %6.2f.  ", w.niter, kind, misfit));
    back = r.cur;
    l = r.line(kResultsLine);
  }
  // The loop has already read one line too many to learn that no iteration follows; going back
  // leaves it to the closing part.
  r.cur = back;
  r.newline();
  // Taken before the cap, so the closing message can name the last iteration in the file even when
  // fewer are kept.
  r.lastiteration = w.niter;
  w.niter = std::min(w.niter, w.itslots);
  return kReadGoOn;
}

int readresults(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  ModelGeometry& g = w.geom;
  for (int k = 0; k < 5; ++k) r.integer();
  // The line of five numbers closes the data part.
  if (r.reachedend) return cutdatum(r, w.mdata - 1);
  r.datapart = false;
  std::string l = r.line(kResultsLine);
  if (!startswith(l, "INVE")) {
    msgbeep();
    r.show("No inversion results.");
    g.nblocks = 0;
    return kReadGoOn;
  }
  std::vector<char> copy(l.begin(), l.end());
  copy.push_back('\0');
  // The line starts with INVE, so the test for R can succeed only on what colonvalue leaves in the
  // buffer. That is why it gets a writable copy and must run first.
  if (colonvalue(copy.data()) >= 2 && copy[0] == 'R') r.resvalues = 1;
  r.show("Reading inversion results.");
  w.niter = 0;
  for (int k = 0; k < 3; ++k) r.line(kResultsLine);
  g.nlayers = r.integer();
  r.line(kResultsLine);
  g.nblocks = r.integer();
  r.show(strf("The model has %d layers and %d blocks.", g.nlayers, g.nblocks));
  // Tested before the ranges, so a text that stops here is reported as cut and not as a bad count.
  if (r.reachedend) return r.cutinside(0);
  if (g.nlayers < 1 || g.nlayers > g.nlayersmax) return r.toomany("Number of layers", g.nlayers, g.nlayersmax);
  if (g.nblocks < 1 || g.nblocks > w.maxdata) return r.toomany("Number of blocks", g.nblocks, w.maxdata);
  r.line(kResultsLine);
  r.line(kResultsLine);
  for (int b = 0; b < g.nblocks; ++b) {
    r.integer();
    for (int c = 0; c < 4; ++c) {
      // Each block has four corners in a row: block index 2 fills entries 8 to 11.
      const size_t at = static_cast<size_t>(4 * b + c);
      w.xcorn4[at] = (r.real() - w.xfirst) / w.unitspac;
      w.zcorn4[at] = r.real() / w.unitspac;
    }
  }
  // Corners read past the end would draw blocks of nothing.
  if (r.reachedend) return r.cutinside(0);
  int rc = readblocks(r);
  if (rc != kReadGoOn) return rc;
  // A run that ended without it (an error, a kill) leaves no closing part.
  if (r.endsafter()) {
    r.unfinished = true;
  } else {
    if (w.tflag >= 1) {
      for (int k = 0; k < 3; ++k) r.line(kResultsLine);
      w.topoc1 = r.real();
      w.topoc2 = r.real();
      w.topoc3 = r.real();
      r.show(strf("Average elevation is %.2fm.", w.topoc2));
    }
    if (!r.reachedend) readsensitivitytable(r);
    if (r.reachedend) {
      // The text ends inside the closing part: none of it is shown.
      w.topoc1 = w.topoc2 = w.topoc3 = 0;
      w.senspresent = 0;
    }
    if (r.reachedend || r.endsinline()) r.unfinished = true;
  }
  if (r.resvalues == 1) {
    r.show("Resistance values used in inversion.");
    r.abserror = 1;
  }
  return kReadGoOn;
}

}  // namespace

// ---- 4. the stage --------------------------------------------------------------------------------
int readborehole(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  readtopoblock(r);
  int rc = readsurface(r);
  if (rc == kReadGoOn) rc = readboreholes(r);
  if (rc != kReadGoOn) return rc;
  rc = readrows(r);
  if (rc != kReadGoOn) return rc;
  w.nelec = w.nsurf + boreholeelectrodes(w);
  w.wkflag = 0;
  // Must come before tounits, which subtracts it; afterwards xsurf[0] is 0 and the original
  // position survives only in xfirst.
  w.xfirst = w.xsurf[0];
  tounits(w);
  rc = boreholetops(r);
  if (rc != kReadGoOn) return rc;
  r.show(strf("Total number of electrodes is %d.", w.nelec));
  rc = readresults(r);
  // A cut file goes on to the steps below, so that its whole iterations can be shown; other
  // failures end here.
  if (rc != kReadGoOn && !r.cut) return rc;
  // A file cut inside an iteration block said so in its message box.
  if (!r.cut) {
    const char* done = "Reading of borehole data file completed";
    finishread(r, r.unfinished ? unfinishedtext(done, r.lastiteration).c_str() : done);
  }
  w.xborehole = 1;
  // Copied after boreholetops, so that moved and dummy electrodes are included and both sets have
  // nsurf entries.
  std::copy(w.xsurf.begin(), w.xsurf.begin() + w.nsurf, w.xsurf0.begin());
  std::copy(w.zsurf.begin(), w.zsurf.begin() + w.nsurf, w.zsurf0.begin());
  if (w.tflag != 0) {
    int zeroout = 0;
    // Replaces the topoc2 that readresults took from the closing part.
    w.topoc2 = settopodist(w.tflag, w.nsurf, w.xsurf0.data(), w.zsurf0.data(), w.xsurf.data(), w.zsurf.data(),
                           zeroout, boreholeelectrodes(w), w.xbh.data(), w.ybh.data());
  }
  return 0;
}
