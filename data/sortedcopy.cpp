// The last stage of a read: the sorted work file, saving sorted and trimmed copies, trimming a set to the capacities, the final copy and the common exit; and interptab.
//
// Sections: 1 interptab, 2 the sorted work file, 3 saving copies, 4 the
// trimmed general-array file, 5 trimming standard arrays, 6 the stage,
// 7 the common exit.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>

#include "data/electroderoles.h"
#include "data/fixedvalue.h"
#include "data/readstate.h"
#include "data/tracelog.h"
#include "platform/dialogs.h"
#include "platform/system.h"

// Brings a read to its end: it saves the sorted data, fits the set to the capacities and lines
// topography up with the electrodes. finishread writes the binary work file and offers a text copy
// before it trims anything, so both hold the full set. It then accepts the set, hands a standard
// one to autotrim, or empties it; mdata = 0 is the sign of a set that cannot be used. commonexit
// reads the electrode positions finishread stored, so it has to run later. All stages work on one
// ReadState and its SurveyData. The work file is a raw memory dump, which is why byte order
// matters here.
static_assert(std::endian::native == std::endian::little, "the sorted work file is written in the machine's order");

// ---- 1. interptab -------------------------------------------------------------------------
float interptab(const float* xs, const float* ys, float x, int n) {
  // s is the left end of the segment used for the line. An x outside the table takes the first or
  // last segment, so the result is extrapolated, not held at the end value: with points (0, 5) and
  // (10, 7), x = 15 gives 5 + 2 * 15 / 10 = 8. The table needs at least two points.
  int s = 0;
  if (x <= xs[0]) s = 0;
  else if (x >= xs[n - 1]) s = n - 2;
  else
    for (int k = 0; k <= n - 2; ++k)
      if (xs[k] <= x && x <= xs[k + 1]) s = k;
  // The differences are formed in double, so that close positions far from zero do not lose digits
  // before the division.
  const double dx = double{xs[s + 1]} - xs[s];
  return static_cast<float>(ys[s] + (double{ys[s + 1]} - ys[s]) * (double{x} - xs[s]) / dx);
}

namespace {

// ---- 2. the sorted work file ---------------------------------------------------------------
template <class T>
bool put(std::FILE* f, const T* v, size_t n) {
  // An empty array counts as written without a call, because fwrite returns 0 for it and data() of
  // an empty vector may be null.
  return n == 0 || std::fwrite(v, sizeof(T), n, f) == n;
}

// Writes SortedDataFile; true when every value was written.
bool writesorted(const ReadState& r, const char* path) {
  const SurveyData& s = r.s;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  // The file does not record mdata, ntime or nfreq, yet each block length depends on them. Whoever
  // loads it must know these numbers already; finishread keeps nsorted for that.
  const size_t n = static_cast<size_t>(s.mdata);
  const size_t nt = static_cast<size_t>(s.ntime) * n, nf = static_cast<size_t>(s.nfreq) * n;
  const int counts[2] = {s.nlevels, s.iss};
  // Spectral IP (ipflag 2) sets both flags, so such a file holds ipdata and then the two spectral
  // components.
  const bool ip = r.ipflag != 0, sip = r.ipflag == 2;
  bool ok = true;
  if (s.earray != kGeneralArray) {
    // The blocks have no tags, so their order is the format. The && chain stops at the first
    // failed write. levcount comes after counts because its length is nlevels, the first of the
    // two.
    ok = put(f, s.firstelec.data(), n) && put(f, s.spacunits.data(), n) && put(f, s.nfac.data(), n) &&
         put(f, counts, 2) && put(f, s.levcount.data(), static_cast<size_t>(std::max(s.nlevels, 0))) &&
         put(f, s.ares.data(), nt) && (!ip || put(f, s.ipdata.data(), nt)) && (!sip || put(f, s.sipre.data(), nf)) &&
         (!sip || put(f, s.sipim.data(), nf));
  } else {
    for (const std::vector<float>* v : {&s.psdepth, &s.xc1, &s.xp1, &s.xc2, &s.xp2, &s.zc1, &s.zp1, &s.zc2, &s.zp2})
      ok = ok && put(f, v->data(), n);
    ok = ok && put(f, counts, 2) && put(f, s.ares.data(), nt) && (!ip || put(f, s.ipdata.data(), nt)) &&
         (!sip || put(f, s.sipre.data(), nf)) && (!sip || put(f, s.sipim.data(), nf)) &&
         put(f, s.gfactor.data(), n) && put(f, s.nelec.data(), n) && put(f, s.elecidx.data(), 4 * n);
  }
  // The flush and the close stand left of && so that they run even after a failed write. Data
  // still in the buffer may fail to reach a full disk only at this point.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  // A part-written file is removed, since without tags it could not be told from a whole one.
  if (!ok) std::remove(path);
  return ok;
}

// ---- 3. saving copies ---------------------------------------------------------------------------
// Writes a text file through a temporary file beside it, so that a file
// that is replaced stays intact when the writing fails. True when written.
bool writetextfile(const std::string& path, const std::function<bool(std::FILE*)>& body) {
  // The temporary file lies in the same directory, so the rename stays within one file system and
  // swaps the finished file in as a single step.
  const std::string tmp = path + ".tmp~";
  std::FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return false;
  bool ok = body(f);
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  // The rename waits for a successful close; if the rename itself fails, the temporary file is
  // removed just as after a failed write.
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

bool writeset(const ReadState& r, std::FILE* f) {
  if (r.ipflag == 2) writedatsip(f, r.s);
  else writedatfile(f, r.s);
  // The error mark of a stream stays set once a write fails, so one test at the end covers every
  // write made before it.
  return std::ferror(f) == 0;
}

// The save dialog until a file is written or the user gives up; true when saved.
bool savecopy(ReadState& r, const char* title, const char* tryagain) {
  // Only a written file returns true. Cancelling the file dialog and refusing another try both
  // return false, and nothing in the data set changes either way.
  for (;;) {
    std::string path;
    if (!r.ui.savefile(title, r.ctx.inputdir, path)) return false;
    if (writetextfile(path, [&](std::FILE* f) { return writeset(r, f); })) {
      readerbox(r, strf("Data has been save in the file\n%s.", path.c_str()), "Message",
                plat::kMbOk | plat::kMbIconInformation);
      return true;
    }
    r.ui.beep();
    if (readerbox(r, tryagain, "Try again", plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes) return false;
  }
}

constexpr const char* kTryAgainSorted =
    "Cannot create this file. Either you\nhave used an invalid file name, or\nthe disk drive is not available.\nDo you "
    "want to try again with a different file name?\n";
constexpr const char* kTryAgainTrimmed =
    "Cannot create this file. Either you\nhave used an invalid file name, or\nthe disk drive is not available.\nDo you "
    "want to try again with a different name?";

// ---- 4. the trimmed general-array file -----------------------------------------------------------
// A datum lies in the trim range when every electrode it has is one of the
// electrodes first .. last (1-based, left to right).
bool intrim(const SurveyData& s, size_t d, int first, int last) {
  const int ne = s.nelec[d];
  const int* idx = s.elecidx.data() + 4 * d;
  for (int e = 0; e < 4; ++e) {
    // The slots are C1, C2, P1, P2. C1 and P1 are present in every datum, P2 needs three
    // electrodes and C2 four. Absent ones hold 0 and must be skipped, or they would fail the test
    // against first: three electrodes with {5, 0, 7, 8} lie within 5 to 8.
    const bool has = e == 0 || e == 2 || (e == 3 && ne >= 3) || (e == 1 && ne == 4);
    if (has && (idx[e] < first || idx[e] > last)) return false;
  }
  return true;
}

// count goes into the header before any row is written, so it must equal the number of data that
// intrim accepts for the same first and last. trimgeneral counts with the same test.
bool writetrimmed(const ReadState& r, std::FILE* f, int first, int last, int count) {
  const SurveyData& s = r.s;
  const float us = s.unitspac, xf = s.xfirst;
  std::fprintf(f, "%s - electrodes %d to %d\n", s.title, first, last);
  fputfixed(f, "%.4f\n", us);
  std::fprintf(f, "11\n0\nType of measurement (0=app. resistivity,1=resistance)\n%d\n%d\n%d\n0\n", r.meastype, count,
               s.xloctype);
  // Coordinates keep four decimals so that positions below a decimetre
  // survive; elevations get back the water level taken off them. Values go
  // out through fputfixed, so that a tiny positive one reads back as itself.
  const float zback = elevationbase(s);
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    if (!intrim(s, d, first, last)) continue;
    const int ne = s.nelec[d];
    std::fprintf(f, "%1d ", ne);
    auto pt = [&](float x, float z) {
      // Turns stored unit spacings back into file units. With us = 2 and xf = 10, a stored x of 3
      // gives 16; with zback = 1.5, a stored z of -0.5 gives 2 * 1.0 = 2.
      fputfixed(f, " %10.4f", xf + us * x);
      fputfixed(f, " %10.4f", us * (z + zback));
    };
    // The points go out as C1, C2, P1, P2, and the conditions match those of intrim, so each row
    // has as many points as the electrode count at its start.
    pt(s.xc1[d], s.zc1[d]);
    if (ne == 4) pt(s.xc2[d], s.zc2[d]);
    pt(s.xp1[d], s.zp1[d]);
    if (ne >= 3) pt(s.xp2[d], s.zp2[d]);
    fputfixed(f, " %9.4f\n", s.ares[d]);
  }
  std::fprintf(f, "0\n0\n");
  if (s.wkflag > 0) {
    std::fprintf(f, "1\n");
    // The water resistivity goes out as it is; the three lengths are held in unit spacings and are
    // scaled back to file units.
    for (const float v : {s.rwater, us * s.wposa, us * s.wposb, us * s.welev}) fputfixed(f, "%.4f,", v);
    std::fprintf(f, "%d\n", s.wkflag == 2 ? 0 : 1);
  }
  std::fprintf(f, "0\n0\n");
  return std::ferror(f) == 0;
}

// The trim dialog and the trimmed file of a general-array set; the set is
// rejected whatever the user does (the trimmed file is read next).
void trimgeneral(ReadState& r) {
  SurveyData& s = r.s;
  r.ui.status("Trimming general array");
  // The dialog starts with the widest range that fits the capacity, counted from the left end. It
  // gets pointers to these two fields, so the range used below is read from them after it closes.
  s.trimfirst = 1;
  s.trimlast = s.cap.maxelec;
  for (;;) {
    TrimDialogState st;
    st.first = &s.trimfirst;
    st.last = &s.trimlast;
    st.ntotelec = s.ntotelec;
    st.maxelec = s.cap.maxelec;
    if (r.ui.dialog(kTrimdataDiaBox, &TrimdataDiaProc, reinterpret_cast<plat::LParam>(&st)) != 1) return;
    int count = 0;
    for (int i = 0; i < s.mdata; ++i) count += intrim(s, static_cast<size_t>(i), s.trimfirst, s.trimlast) ? 1 : 0;
    // A range that holds no whole datum ends the trim without a file.
    if (count == 0) return;
    // Asks for a name until the file is written. Cancelling the file dialog ends the trim, while
    // refusing another try goes back to the range dialog, with the last range still set.
    for (;;) {
      std::string path;
      if (!r.ui.savefile("File Name for Trimmed Data Set", r.ctx.inputdir, path)) return;
      if (writetextfile(path, [&](std::FILE* f) { return writetrimmed(r, f, s.trimfirst, s.trimlast, count); }))
        return;
      r.ui.beep();
      if (readerbox(r, kTryAgainSorted, "Try again", plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes) break;
    }
  }
}

}  // namespace

// ---- 5. trimming standard arrays -------------------------------------------------------------------
void autotrim(ReadState& r) {
  SurveyData& s = r.s;
  const int n = s.mdata;
  const int maxelec = s.cap.maxelec, maxdatamem = s.cap.maxdatamem;
  if (s.iss > maxelec && !r.batch)
    readerbox(r, strf("Your data set has %d electrode positions.\nThe maximum number allowed is %d.\nTo increase the "
                      "maximum number of electrodes\nallowed, run the Vorandel program again.\nWithin this program, "
                      "select a larger number\nof electrodes.",
                      s.iss, maxelec),
              "Error Message", plat::kMbOk | plat::kMbIconWarning);
  drawline(r, "Triming data set.");
  // For each datum, the number of its rightmost electrode. Both cuts below compare against it, so
  // the line is always shortened from its right end.
  std::vector<int64_t> last(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const size_t d = static_cast<size_t>(i);
    int pos[4];
    standardelectrodes(s.earray, s.firstelec[d], s.spacunits[d], s.nfac[d], pos, last[d]);
    r.keep[d] = 1;
  }
  // First cut: the electrode limit. A datum goes when its last electrode lies beyond maxelec, even
  // if its other electrodes are within the limit.
  if (s.iss > maxelec) {
    r.ui.beep();
    drawline(r, strf("Your original data set has %d electrodes and %d data points.", s.iss, n));
    drawline(r, strf("This is more than the maximum limit of %d electrodes and %d datum points.", maxelec, maxdatamem));
    for (int i = 0; i < n; ++i)
      if (last[static_cast<size_t>(i)] > maxelec) r.keep[static_cast<size_t>(i)] = 0;
    s.iss = maxelec;
  }
  auto keptcount = [&] {
    int k = 0;
    for (int i = 0; i < n; ++i) k += r.keep[static_cast<size_t>(i)];
    return k;
  };
  bool beeped = false;
  // Second cut: the datum limit. The last electrode is taken off with the data that end on it
  // until the rest fits. With a limit of 100, 120 data, 12 ending at electrode 50 and 10 at 49,
  // the count goes 120, 108, 98 and iss ends at 48.
  while (keptcount() > maxdatamem && s.iss > 0) {
    if (!beeped) r.ui.beep();
    beeped = true;
    for (int i = 0; i < n; ++i)
      if (last[static_cast<size_t>(i)] == s.iss) r.keep[static_cast<size_t>(i)] = 0;
    --s.iss;
  }
  // The line ends at the last electrode that a kept datum uses, as the
  // reader counts it: the trim never models electrodes beyond every datum.
  int64_t used = 0;
  for (int i = 0; i < n; ++i)
    if (r.keep[static_cast<size_t>(i)]) used = std::max(used, last[static_cast<size_t>(i)]);
  // This can be lower than the loop left it, when no kept datum reaches the new end of the line.
  // It is 0 when no datum was kept.
  s.iss = static_cast<int>(used);
  recountlevels(r);
  compactdata(r);
  drawline(r, strf("Your data set now has %d electrodes and %d datum points.", s.iss, s.mdata));
  // No copy is offered in a batch run, nor for a set left with fewer than kMinDatumPoints.
  if (!r.batch && s.mdata >= kMinDatumPoints) {
    r.ui.beep();
    if (readerbox(r, "The original data set has been trimmed.\nDo you want to save a copy of the\nreduced data set "
                     "into a disk file?",
                  "Save trimmed data set", plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes)
      savecopy(r, "File Name for Trimmed Data", kTryAgainTrimmed);
  }
}

// ---- 6. the stage ------------------------------------------------------------------------------------
void finishread(ReadState& r) {
  SurveyData& s = r.s;
  const bool general = s.earray == kGeneralArray;
  // Standard arrays hold only a first electrode, a spacing and an n factor, so the electrode
  // numbers and the electrode count of each datum are worked out here. markelec is given both
  // further down.
  if (!general)
    for (int i = 0; i < s.mdata; ++i) {
      const size_t d = static_cast<size_t>(i);
      int64_t last = 0;
      standardelectrodes(s.earray, s.firstelec[d], s.spacunits[d], s.nfac[d], s.elecidx.data() + 4 * d, last);
      s.nelec[d] = s.earray == kPoleDipole ? 3 : (s.earray == kPolePole || s.earray == kEquatorialDipole) ? 2 : 4;
    }

  const std::string& sorted = r.ctx.sortedpath.empty() ? sorteddatapath : r.ctx.sortedpath;
  s.sortsaved = 0;
  // A failed write is not reported; it only leaves sortsaved at 0. nsorted and xfirstsav hold
  // values that the file itself lacks, and later trimming does not change them.
  if (!sorted.empty() && writesorted(r, sorted.c_str())) {
    s.nsorted = s.mdata;
    s.sortsaved = 1;
    s.xfirstsav = s.xfirst;
  }

  if (!r.batch) {
    if (s.cylflag)
      readerbox(r, "Reading of data file completed\n", "Message", plat::kMbOk | plat::kMbIconInformation);
    else if (readerbox(r, "The data points have been sorted.\nDo you want to save a copy of the sorted data?\n",
                       "Save sorted data", plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes)
      savecopy(r, "File Name for Sorted Data", kTryAgainSorted);
  }
  // The user chose to keep repeated points, so the set cannot be inverted. The test comes after
  // the save dialog, so the sorted data can still be saved.
  if (s.repstate == 1) {
    s.mdata = 0;
    r.result = 0;
    return;
  }
  s.ntotelec = s.iss;
  const bool over = s.mdata > s.cap.maxdatamem || s.iss > s.cap.maxelec;
  // autotrim is used only for standard arrays with a single time series. Every other set that is
  // too large is emptied here, and a general array without spectral IP is first offered a trimmed
  // file.
  if ((general || s.ntime > 1) && over) {
    if (r.ipflag == 2) {
      readerbox(r, strf("Your data set has %d data points and %d electrodes.\nToo many data points or electrodes.\nYou "
                        "need to trim this data set manually.",
                        s.mdata, s.iss),
                "Message", plat::kMbOk | plat::kMbIconInformation);
    } else if (general) {
      trimgeneral(r);
    } else {
      readerbox(r, strf("Data set too large.\nNumber of data points is %d.\nNumber of electrodes is %d.", s.mdata, s.iss),
                "Error Message", plat::kMbOk | plat::kMbIconInformation);
    }
    s.mdata = 0;
    return;
  }
  if (over) {
    autotrim(r);
    // A trim that leaves too few data refuses the set as a short file is.
    if (!enoughdata(r)) {
      s.mdata = 0;
      r.result = 0;
      return;
    }
  }
  // Must follow autotrim, which may have lowered iss. The electrode positions below depend on the
  // new value as well.
  s.nsurfelec = s.iss;
  if (!general) {
    // Each position is computed from its index instead of by repeated adding, so rounding errors
    // do not build up along the line: xfirst = 5 and unitspac = 2 put i = 3 at 11.
    for (int i = 0; i < s.iss; ++i) s.xelec[static_cast<size_t>(i)] = s.xfirst + static_cast<float>(i) * s.unitspac;
    s.halfspac = markelec(s.iss, s.elecused.data(), s.elecidx.data(), s.mdata, s.firstelec.data(), s.spacunits.data(),
                          s.nfac.data(), s.earray, s.nelec.data());
  } else {
    if (s.wkflag != 3) s.ntopo = r.topotype == 0 ? 0 : s.iss;
  }
  r.ui.focusowner();
}

// ---- 7. the common exit -------------------------------------------------------------------------------
void commonexit(ReadState& r) {
  SurveyData& s = r.s;
  tracelogf(traceflag, "sorted data %d\n", s.c1sorted);
  tracelogf(traceflag, "skipread\n");
  const bool standard = s.earray != kGeneralArray && s.earray != kCrossBorehole;
  // interptab needs two topography points for a segment, and the loop below writes iss entries
  // into the topography arrays, so iss must not exceed their size.
  if (s.gcoord == 1 && standard && s.mdata > 0 && s.ntopo >= 2 && s.iss >= 1 &&
      static_cast<int64_t>(s.iss) <= static_cast<int64_t>(s.xtopo.size())) {
    // Exact equality is meant: one differing x, or a different number of points, is enough to move
    // the topography onto the electrodes.
    bool coincide = s.ntopo == s.iss;
    for (int k = 0; coincide && k < s.iss; ++k) coincide = s.xtopo[static_cast<size_t>(k)] == s.xelec[static_cast<size_t>(k)];
    if (!coincide) {
      tracelogf(traceflag, "ntopo %d\n", s.ntopo);
      const int old = s.ntopo;
      // The old points are copied because the loop overwrites the same arrays while it
      // interpolates. Without copies, later electrodes would be computed from values already
      // replaced.
      std::vector<float> ox(s.xtopo.begin(), s.xtopo.begin() + old), oz(s.ztopo.begin(), s.ztopo.begin() + old);
      std::vector<float> og(s.xglobal.begin(), s.xglobal.begin() + old), oh(s.yglobal.begin(), s.yglobal.begin() + old);
      for (int k = 0; k < old; ++k)
        tracelogf(traceflag, "%3d %10.2f %10.2f %10.2f %10.2f\n", k + 1, ox[k], oz[k], og[k], oh[k]);
      tracelogf(traceflag, "iss %d\n", s.iss);
      for (int k = 0; k < s.iss; ++k) {
        const size_t p = static_cast<size_t>(k);
        const float xe = s.xelec[p];
        s.xtopo[p] = xe;
        // Elevation and both global coordinates are interpolated over the old x. Points (0, 100)
        // and (10, 104) give 101 at x = 2.5; an electrode beyond the last point continues the
        // slope of the last segment.
        s.ztopo[p] = interptab(ox.data(), oz.data(), xe, old);
        s.xglobal[p] = interptab(ox.data(), og.data(), xe, old);
        s.yglobal[p] = interptab(ox.data(), oh.data(), xe, old);
        tracelogf(traceflag, "%3d %10.2f %10.2f %10.2f %10.2f\n", k + 1, s.xtopo[p], s.ztopo[p], s.xglobal[p],
                  s.yglobal[p]);
      }
      s.ntopo = s.iss;
      // Every electrode now stands on its own point, the first on point 1.
      s.xtelec1 = 1;
      readerbox(r,
                old != s.iss ? strf("The number of topography data points has been\nchanged from %d to %d so that each "
                                    "electrode\nis located at a topography data point.\n",
                                    old, s.iss)
                             : std::string("The position of the topography data points has\nbeen changed from so that "
                                           "each electrode\nis located at a topography data point.\n"),
                "Message", plat::kMbOk | plat::kMbIconWarning);
    }
  }
  setcolour(r, 0);
  r.ui.blacktext();
  s.meastype = r.meastype;
  // Comes after the topography step, which therefore still covers every electrode of the line and
  // not just those on the cylinder.
  if (s.ncylelec > 0 && s.ncylelec < s.iss) s.iss = s.ncylelec;
  // Turns a failed read into an empty set, so that a caller looking only at mdata sees the failure
  // too.
  if (r.result == 0) s.mdata = 0;
  tracelogf(traceflag, "start vf\n");
  r.ui.beep();
  tracelogf(traceflag, "end vf\n");
}
