// The Splice Data Window's procedure: the full data set read from the reader's work file, keys that move the limits and mark levels, the subset taken into the data set in memory and saved.
//
// Sections: 1 state, 2 the work file, 3 retainsplice, 4 keys and commands,
// 5 the procedure.
#include <algorithm>
#include <memory>
#include <string>

#include "data/electroderoles.h"
#include "data/filedialogs.h"
#include "data/progress.h"
#include "data/reader.h"
#include "dataedit/editwindow.h"
#include "dataedit/savemoddata.h"
#include "dataedit/sortedfile.h"
#include "dataedit/splicewindow.h"
#include "draw/draw.h"
#include "state/mainframe.h"
#include "settings/dialogs.h"

namespace {

// ---- 1. state ---------------------------------------------------------------------------

std::unique_ptr<SpliceWindowState> g_state;

// Goes straight to a device context instead of through a paint, so the picture stays and
// plotsplice can touch up just the changed points. plotsplice also works out the selection, so
// moved limits or marks count in spselcount and spkeep only after this call.
void redraw(plat::Window w, SpliceWindowState& st, bool changedonly) {
  const SurveyData& s = survey;
  plat::Dc dc = plat::getdc(w);
  plotsplice(st, s.unitspac, s.xfirstsav, s.cap.maxelec, s.cap.maxdatamem, changedonly, dc);
  plat::releasedc(w, dc);
}

// ---- 2. the work file ----------------------------------------------------------------------

// The whole sorted data set; false when the file is missing or does not fit
// the data set in memory.
bool readfull(SpliceWindowState& st, const SurveyData& s) {
  SortedCopy c;
  // Returning before st is touched leaves st.n at 0, the value by which key and leave tell that
  // there is no data.
  if (!readsortedcopy(sorteddatapath, s, c)) return false;
  const size_t n = static_cast<size_t>(s.nsorted);
  st.n = s.nsorted;
  st.sppos = std::move(c.first);
  st.spspac = std::move(c.spac);
  st.spnfac = std::move(c.nfac);
  st.spnlev = c.nlevels;
  st.spnelec = c.nelec;
  st.splevcnt = std::move(c.counts);
  // The values stand in two runs of n, resistivities first and IP values second: with n = 3,
  // indexes 0 to 2 go to spares and 3 to 5 to spip. Without IP, spip stays empty, and retainsplice
  // tests for that.
  st.spares.assign(c.values.begin(), c.values.begin() + static_cast<std::ptrdiff_t>(n));
  if (s.ipflag == 1) st.spip.assign(c.values.begin() + static_cast<std::ptrdiff_t>(n), c.values.begin() + static_cast<std::ptrdiff_t>(2 * n));
  st.splast.resize(n);
  st.spmid.resize(n);
  for (size_t i = 0; i < n; ++i) {
    // A datum at electrode 4 with span 3 ends at electrode 7 and has its middle at 5.5; the float
    // division keeps the half.
    const int span = splicespan(s.earray2, st.spspac[i], st.spnfac[i]);
    st.splast[i] = st.sppos[i] + span;
    st.spmid[i] = static_cast<float>(st.sppos[i]) + static_cast<float>(span) / 2;
  }
  // On a line of 50 electrodes the left limit stops at 30, which leaves room for the 20 intervals
  // that key keeps between the limits. A line of 20 gives 10.
  st.spmaxleft = st.spnelec <= 20 ? st.spnelec / 2 : st.spnelec - 20;
  return true;
}

// State -2 makes paint post the close message and makes leave skip the question about keeping
// changes.
void missingfile(plat::Window w, SpliceWindowState& st) {
  msgbeep();
  const std::string text = "Cannot find temporary data file\n" + sorteddatapath +
                           ".\nThis problem could be caused by starting the\nthe program from a floppy drive. Make "
                           "sure\nyou start the program from the hard-disk.";
  plat::messagebox(w, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
  st.spstate = -2;
}

}  // namespace

// ---- 3. retainsplice ------------------------------------------------------------------------

int retainsplice(SpliceWindowState& st, SurveyData& s, plat::Window w) {
  int levels = 0;
  // The points of a level lie together, so start is the index of its first point. It must grow by
  // the count of level l before l advances, which the order in the comma expression ensures.
  for (size_t l = 0, start = 0; l < static_cast<size_t>(st.spnlev); start += static_cast<size_t>(st.splevcnt[l]), ++l) {
    int kept = 0;
    for (size_t q = 0; q < static_cast<size_t>(st.splevcnt[l]); ++q) kept += st.spkeep[start + q];
    // A level adds one however many of its points are selected, and nothing when none are.
    levels += kept > 0;
  }
  // The question is asked only if the level count, point count, left limit or electrode count
  // differs from its value at opening. On every path that returns 0, s is unchanged.
  if (levels == st.nlevels0 && st.spselcount == st.mdata0 && st.spleft == st.firstelec0 && st.spselelec == st.iss0)
    return 0;
  if (plat::messagebox(w, "Do you want to retain the changes to the data set?\nPlease click Yes or No.",
                       "Retain Data Changes Choice", plat::kMbYesNo | plat::kMbIconWarning) != plat::kIdYes)
    return 0;
  // The subset is empty when everything was marked away: nothing to keep.
  if (st.spselcount < 1 || st.spselcount > s.cap.maxdatamem || st.spselelec > s.cap.maxelec) return 0;

  // Taken while s still describes the old part: the next lines overwrite it, and splicetopography
  // needs the old position.
  const int oldfirst = partfirstelec(s);
  s.mdata = st.spselcount;
  s.iss = st.spselelec;
  // With spleft 5, a spacing of 2 and a line starting at 10, the part starts at 18.
  s.xfirst = static_cast<float>(st.spleft - 1) * s.unitspac + s.xfirstsav;
  // Clears the old counts first, since the subset may have fewer levels and would leave stale
  // entries behind the new ones.
  std::fill(s.levcount.begin(), s.levcount.end(), 0);
  s.nlevels = 0;
  size_t j = 0;
  for (size_t l = 0, start = 0; l < static_cast<size_t>(st.spnlev); start += static_cast<size_t>(st.splevcnt[l]), ++l) {
    int kept = 0;
    for (size_t q = 0; q < static_cast<size_t>(st.splevcnt[l]); ++q) {
      const size_t i = start + q;
      if (!st.spkeep[i]) continue;
      // Renumbers electrodes from the left limit: with spleft 5, electrode 5 of the line becomes 1
      // and electrode 8 becomes 4.
      s.firstelec[j] = st.sppos[i] - st.spleft + 1;
      s.spacunits[j] = st.spspac[i];
      s.nfac[j] = st.spnfac[i];
      s.ares[j] = st.spares[i];
      s.ipdata[j] = st.spip.empty() ? 0.0f : st.spip[i];
      ++j;
      ++kept;
    }
    // Levels without a kept point are dropped and later ones close up: kept counts 4, 0, 3 give
    // levcount 4, 3 and nlevels 2.
    if (kept > 0) s.levcount[static_cast<size_t>(s.nlevels++)] = kept;
  }

  // What the reader derives from the datum points, for the subset.
  s.nvalid[0] = 0;
  for (size_t d = 0; d < j; ++d) {
    const DatumElectrodes e = standardelectrodes(s.earray, s.firstelec[d], s.spacunits[d], s.nfac[d]);
    // Each datum owns four consecutive entries, so datum 2 starts at index 8.
    int* idx = s.elecidx.data() + 4 * d;
    idx[0] = e.c1;
    idx[1] = e.c2;
    idx[2] = e.p1;
    idx[3] = e.p2;
    s.nelec[d] = e.count;
    // A resistivity of exactly zero marks the point as not valid and leaves it out of nvalid.
    s.valflag[d] = s.ares[d] != 0;
    s.nvalid[0] += s.valflag[d];
  }
  // These helpers read mdata, iss and the point arrays from s, so they run after the subset has
  // been written there.
  splicefactors(s);
  splicetopography(s, oldfirst, st.spleft);
  for (int k = 0; k < s.iss; ++k) s.xelec[static_cast<size_t>(k)] = s.xfirst + static_cast<float>(k) * s.unitspac;
  s.nsurfelec = s.iss;
  s.halfspac = markelec(s.iss, s.elecused.data(), s.elecidx.data(), s.mdata, s.firstelec.data(), s.spacunits.data(),
                        s.nfac.data(), s.earray, s.nelec.data());
  return 1;
}

namespace {

// ---- 4. keys and commands --------------------------------------------------------------------

void leave(plat::Window w) {
  SpliceWindowState& st = *g_state;
  MainFrame& mf = mainframe;
  // The data set is saved only if retainsplice replaced it. The close message is posted, not sent,
  // so the window goes after this handler has finished with st, which the destroy message frees.
  if (st.spstate != -2 && st.n > 0) {
    mf.splicekept = retainsplice(st, survey, w);
    if (mf.splicekept == 1) {
      mf.datacount = survey.mdata;
      plat::setcurrentfolder(mf.inputdir.c_str());
      savemoddata(survey, w);
    }
  }
  plat::postmessage(w, plat::kMsgClose, 0, 0);
}

void key(plat::Window w, unsigned k) {
  SpliceWindowState& st = *g_state;
  // Tested before the guard below, so the window can be left even when no data was read.
  if (k == plat::kKeyEscape || k == 'Q') return leave(w);
  if (st.spstate < 0 || st.n == 0) return;
  const int left = st.spleft, right = st.spright, level = st.splevel;
  bool moved = true, marked = false;
  switch (k) {
    case plat::kKeyRight: st.spleft += 1; break;
    case plat::kKeyLeft: st.spleft -= 1; break;
    case plat::kKeyPageUp: st.spleft += 3; break;
    case plat::kKeyHome: st.spleft -= 3; break;
    // The right limit moves from its last drawn position, sprightold, while the left one moves
    // from spleft itself.
    case plat::kKeyPageDown: st.spright = st.sprightold + 1; break;
    case plat::kKeyEnd: st.spright = st.sprightold - 1; break;
    case ']': st.spright = st.sprightold + 3; break;
    case '[': st.spright = st.sprightold - 3; break;
    case '=': st.spleft += 3, st.spright = st.sprightold + 3; break;
    case '-': st.spleft -= 3, st.spright = st.sprightold - 3; break;
    case plat::kKeyUp: st.splevel -= 1; break;
    case plat::kKeyDown: st.splevel += 1; break;
    case 'D': {
      int& m = st.splevmark[static_cast<size_t>(st.splevel - 1)];
      // Steps 0, 1, 2 and back to 0; an eliminated level (3) also goes to 0.
      m = m == 0 ? 1 : m == 1 ? 2 : 0;
      moved = false;
      marked = true;
      break;
    }
    case 'E': {
      int& m = st.splevmark[static_cast<size_t>(st.splevel - 1)];
      // Replaces a decimation mark outright, so a second press gives 0 and not the earlier mark.
      m = m == 3 ? 0 : 3;
      moved = false;
      marked = true;
      break;
    }
    default: return;
  }
  if (moved) {
    // The left limit is clamped first because the right one depends on it. On 50 electrodes, a
    // left limit of 31 becomes 30 and the right one 50. The outer min lets the end of a short line
    // win over the 20-interval distance.
    st.spleft = std::clamp(st.spleft, 1, std::max(st.spmaxleft, 1));
    st.splevel = std::clamp(st.splevel, 1, std::max(st.spnlev, 1));
    st.spright = std::min(std::max(st.spright, st.spleft + 20), st.spnelec);
    if (st.splevel != level) st.splevelold = level;
  }
  // A move undone by the clamping, such as Left at electrode 1, draws nothing.
  if (marked || st.spleft != left || st.spright != right || st.splevel != level) {
    redraw(w, st, true);
    // Copied after the drawing, because plotsplice may itself change spright.
    st.sprightold = st.spright;
  }
}

void command(plat::Window w, unsigned id) {
  SpliceWindowState& st = *g_state;
  const SurveyData& s = survey;
  switch (id) {
    case 960:
      // The drawing is left to the paint that follows, which runs splicelayout again and so starts
      // a fresh selection.
      st.spstate = 960;
      clearpaint(w);
      plat::invalidaterect(w, nullptr, true);
      break;
    case 961:
    case 962: {
      st.spstate = static_cast<int>(id);
      // No confirmation when the image is saved; a failure is told and
      // leaves an existing file of the chosen name as it was.
      saveimageasked(w, id == 961, mainframe.inputdir, mainframe.workfiles.pcxfile, "", [&](plat::Dc dc) {
        // Draws everything, as the image's context does not hold the earlier picture that a
        // partial drawing builds on.
        plotsplice(st, s.unitspac, s.xfirstsav, s.cap.maxelec, s.cap.maxdatamem, false, dc);
      });
      break;
    }
    case 963: {
      st.spstate = 963;
      plat::Dc dc = plat::getdc(w);
      printwindow(w, dc, mainframe.bufferdir);
      plat::releasedc(w, dc);
      break;
    }
    case 964:
      st.spstate = 964;
      registermessagetemplates();
      plat::dialogbox(kSpliceHelpDiaBox, w, &SpliceHelpDiaProc);
      if (st.n > 0) redraw(w, st, true);
      break;
    case 965:
      // This replaces even state -2, but leave still skips the question after a failed read,
      // because st.n is 0.
      st.spstate = 965;
      leave(w);
      break;
    default: break;
  }
}

void paint(plat::Window w) {
  SpliceWindowState& st = *g_state;
  const SurveyData& s = survey;
  plat::PaintInfo pi;
  plat::Dc dc = plat::beginpaint(w, &pi);
  plat::Rect r;
  plat::getclientrect(w, &r);
  if (st.spstate == -1) {
    // Leaves -1 before the message box opens: a paint arriving while the box is up would otherwise
    // repeat this setup and create the pens again.
    st.spstate = 15;
    plat::fillrect(dc, r, plat::stockbrush(plat::StockBrush::white));
    plat::TextMetrics tm;
    plat::gettextmetrics(dc, &tm);
    st.charwidth = tm.avecharwidth;
    st.charheight = tm.height;
    for (int i = 0; i < kColourTableSize; ++i)
      st.pens[i] = plat::createpen(plat::PenStyle::solid, 1, dispset.colourtable[i]);
    plat::messagebox(w,
                     "Welcome to Splice Data Window.\nAfter completing your job, please click\nExit to return to the "
                     "Main Menu.",
                     "Message", plat::kMbOk | plat::kMbIconInformation);
    if (readfull(st, s)) st.spstate = 0;
    else missingfile(w, st);
  }
  // Reached in the same paint that failed to read the file. This early exit has to end the paint
  // itself, and no layout is attempted on empty arrays.
  if (st.spstate == -2) {
    plat::endpaint(w, &pi);
    plat::postmessage(w, plat::kMsgClose, 0, 0);
    return;
  }
  splicelayout(st, s, r.width(), r.height());
  plotsplice(st, s.unitspac, s.xfirstsav, s.cap.maxelec, s.cap.maxdatamem, false, dc);
  // Gives key its starting point for the first move of the right limit.
  st.sprightold = st.spright;
  plat::endpaint(w, &pi);
}

}  // namespace

// The pointer is only lent: g_state keeps ownership, and the destroy message ends its validity.
SpliceWindowState* splicewindowstate() { return g_state.get(); }

// ---- 5. the procedure -----------------------------------------------------------------------------

plat::LResult SpliceWndProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  switch (msg) {
    case plat::kMsgCreate: {
      const SurveyData& s = survey;
      g_state = std::make_unique<SpliceWindowState>();
      SpliceWindowState& st = *g_state;
      // These four opening values are what retainsplice compares the final selection with.
      st.nlevels0 = s.nlevels;
      st.mdata0 = s.mdata;
      st.firstelec0 = partfirstelec(s);
      st.iss0 = s.iss;
      st.spleft = st.firstelec0;
      // Makes the first paint read the work file and create the pens.
      st.spstate = -1;
      mainframe.modeactive = 1;
      mainframe.splicekept = 0;
      plat::setfocus(w);
      plat::invalidaterect(w, nullptr, true);
      return 0;
    }
    case plat::kMsgPaint:
      if (g_state) paint(w);
      else plat::validaterect(w, nullptr);
      return 0;
    case plat::kMsgSize:
      // Every paint lays the window out for its client size and draws it
      // whole: at a new size on a clear window, not over the old picture.
      plat::invalidaterect(w, nullptr, true);
      return 0;
    case plat::kMsgKeyDown:
      if (g_state) key(w, static_cast<unsigned>(wp));
      return 0;
    case plat::kMsgCommand:
      if (g_state) command(w, plat::loword(wp));
      return 0;
    case plat::kMsgDestroy:
      // The pens go before the state that holds their handles. Unset ones are skipped, as when the
      // window closes before its first paint.
      if (g_state)
        for (plat::Pen& p : g_state->pens)
          if (p) plat::deleteobject(p), p = nullptr;
      g_state.reset();
      mainframe.modeactive = 0;
      return 0;
    default:
      return plat::defwindowproc(w, msg, wp, lp);
  }
}
