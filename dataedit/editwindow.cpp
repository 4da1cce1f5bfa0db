// The Edit Data Window's procedure: creation with copies of the data set, paint, menu commands, clicks that mark datum points, leaving with the reduced data set saved, destruction.
//
// Sections: 1 state and drawing, 2 creation and destruction, 3 commands,
// 4 clicks, 5 leaving, 6 the procedure.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "data/filedialogs.h"
#include "data/ipconvert.h"
#include "data/progress.h"
#include "dataedit/editwindow.h"
#include "dataedit/savemoddata.h"
#include "draw/draw.h"
#include "state/mainframe.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"

// The choices for the electrode axis and for rescaling outlive the window and apply again when it
// is next opened; create resets editshow to resistivity.
int showelec = 0;
int rescaleprof = 0;
int editshow = 0;
ScreenPrinter screenprinter = nullptr;

namespace {

// ---- 1. state and drawing ----------------------------------------------------------------

std::unique_ptr<EditWindowState> g_state;

// Copies the first n elements, or all of them if the vector is shorter, so a column that was never
// filled gives a short copy instead of a read past its end.
template <class T>
std::vector<T> head(const std::vector<T>& v, size_t n) {
  return std::vector<T>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size())));
}

std::string edittitle(const SurveyData& s) {
  std::string t = s.title;
  if (s.iptype > 0) t += editshow == 1 ? " - I.P." : " - Resistivity";
  return t;
}

// Gathers the input of one drawing. The pointers lead into the window state and survey, so the
// result must be used before either changes its vectors. The client size is read afresh, which
// lets each drawing follow the window.
EditPlot plotinput(plat::Window w, EditWindowState& st) {
  const SurveyData& s = survey;
  plat::Rect r;
  plat::getclientrect(w, &r);
  EditPlot p;
  p.showelec = showelec;
  p.firstx = s.xfirst;
  p.iss = static_cast<int>(st.edelecx.size());
  p.elecx = st.edelecx.data();
  p.zoom = st.edzoom;
  p.autorescale = rescaleprof;
  p.ipunits = s.ipunit;
  p.ipdisplay = editshow;
  p.ipshow = st.edipshow.data();
  p.title = edittitle(s);
  p.unitspac = s.unitspac;
  p.nfac = st.nfac.data();
  p.spac = st.spacunits.data();
  p.psdepth = st.psdepth.data();
  p.ndata = st.edndata0;
  p.removed = st.edremoved.data();
  p.ares = st.ares.data();
  p.earray = s.earray;
  p.earray2 = s.earray2;
  p.nlevels = s.nlevels;
  p.levcount = s.levcount.data();
  p.datx = st.eddatx.data();
  p.pixx = st.edpixx.data();
  p.pixy = st.edpixy.data();
  p.charwidth = st.charwidth;
  p.charheight = st.charheight;
  p.clientwidth = r.width();
  p.clientheight = r.height();
  // Of the 20 character widths left free, ten are the left margin set in layout; the rest is room
  // for the labels right of the plot.
  p.plotwidth = r.width() - 20 * st.charwidth;
  p.pens = st.pens;
  return p;
}

void draw(plat::Window w, plat::Dc dc, EditWindowState& st) { plotedit(plotinput(w, st), dc); }

// Draws at once, outside a paint message, so it has to fetch and release its own device context.
void drawnow(plat::Window w, EditWindowState& st) {
  plat::Dc dc = plat::getdc(w);
  draw(w, dc, st);
  plat::releasedc(w, dc);
}

void box(plat::Window w, const std::string& text, unsigned icon) {
  plat::messagebox(w, text.c_str(), "Message", plat::kMbOk | icon);
}

// ---- 2. creation and destruction ------------------------------------------------------------

void create(plat::Window w) {
  const SurveyData& s = survey;
  g_state = std::make_unique<EditWindowState>();
  EditWindowState& st = *g_state;
  const size_t n = static_cast<size_t>(s.mdata);
  // The count at opening stays fixed while the window lives. leave and destroy compare
  // survey.mdata with it to learn whether data were removed.
  st.edndata0 = s.mdata;
  // The columns are copied because removedata packs the kept data into the survey's own vectors,
  // reading from these copies, while drawing uses the full set.
  st.firstelec = head(s.firstelec, n);
  st.spacunits = head(s.spacunits, n);
  st.nelec = head(s.nelec, n);
  st.elecidx = head(s.elecidx, 4 * n);
  st.nfac = head(s.nfac, n);
  st.ares = head(s.ares, n);
  st.ipdata = head(s.ipdata, n);
  st.psdepth = head(s.psdepth, n);
  st.xmid = head(s.xmid, n);
  // The geometric factors come in two halves of n values each, the second starting at index n, so
  // 2n values are taken.
  st.gfactor = head(s.gfactor, 2 * n);
  st.valflag = head(s.valflag, n);
  if (s.earray == kGeneralArray) {
    using Copy = std::pair<const std::vector<float>*, std::vector<float>*>;
    const Copy copies[] = {{&s.xc1, &st.xc1}, {&s.zc1, &st.zc1}, {&s.xc2, &st.xc2}, {&s.zc2, &st.zc2},
                           {&s.xp1, &st.xp1}, {&s.zp1, &st.zp1}, {&s.xp2, &st.xp2}, {&s.zp2, &st.zp2}};
    for (const Copy& c : copies) *c.second = head(*c.first, n);
  }
  st.edremoved.assign(n, 0);
  st.edipshow.resize(n);
  st.eddatx.resize(n);
  st.edpixx.assign(n, 0);
  st.edpixy.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    // The converted IP values serve the display; the stored ones stay in ipdata, from which
    // removedata restores the kept data.
    st.edipshow[i] = chgtoip(s.ipdata[i], s.ares[i], s.iptype, s.ipparam1, s.ipparam2);
    st.eddatx[i] = editplotx(s, static_cast<int>(i));
  }
  // A general array keeps its electrodes last first, in unit spacings from the first one.
  const size_t iss = static_cast<size_t>(std::max(s.iss, 0));
  st.edelecx.resize(iss);
  // Both cases give positions that start at the first electrode: a stored 7, 3, 0 is turned into
  // 0, 3, 7, and other arrays simply count 0, 1, 2.
  for (size_t i = 0; i < iss; ++i)
    st.edelecx[i] = s.earray == kGeneralArray ? s.xelec[iss - 1 - i] : static_cast<float>(i);
  editshow = 0;
  // The value -1 means that the first paint is still to come: until then there are no pens or
  // character sizes, and click ignores the mouse.
  st.edcmd = -1;
  st.edzoom = 1.0f;
  mainframe.modeactive = 1;
  mainframe.splicekept = 0;
  plat::setfocus(w);
  plat::invalidaterect(w, nullptr, true);
}

void destroy() {
  MainFrame& mf = mainframe;
  // The counts must be compared before the state is released, since edndata0 goes with it.
  if (g_state && survey.mdata != g_state->edndata0) {
    mf.splicekept = 1;
    // The reduced general array is read again from the file saved.
    if (survey.earray == kGeneralArray) {
      survey.mdata = 0;
      mf.dataok = 0;
      mf.datacount = 0;
    }
  }
  if (g_state)
    for (plat::Pen& p : g_state->pens)
      if (p) plat::deleteobject(p), p = nullptr;
  g_state.reset();
  mf.modeactive = 0;
}

// Runs once, before the first drawing, because plotedit needs the character sizes and the pens
// prepared here. Setting edcmd to 0 at the end keeps later paints from repeating it.
void firstpaint(plat::Window w, plat::Dc dc, EditWindowState& st) {
  plat::Rect r;
  plat::getclientrect(w, &r);
  plat::fillrect(dc, r, plat::stockbrush(plat::StockBrush::white));
  plat::TextMetrics tm;
  plat::gettextmetrics(dc, &tm);
  st.charwidth = tm.avecharwidth;
  st.charheight = tm.height;
  box(w, "Welcome to Edit Data Window.\nAfter completing your job, please click\nExit to return to the Main Menu.",
      plat::kMbIconInformation);
  for (int i = 0; i < kColourTableSize; ++i)
    st.pens[i] = plat::createpen(plat::PenStyle::solid, 1, dispset.colourtable[i]);
  st.edcmd = 0;
}

// ---- 3. commands ----------------------------------------------------------------------------

void clearandinvalidate(plat::Window w) {
  clearpaint(w);
  plat::invalidaterect(w, nullptr, true);
}

void zoom(plat::Window w, EditWindowState& st, bool up) {
  clearpaint(w);
  // Each step is added in double precision and kept in single precision.
  if (up && st.edzoom < 4.0f) st.edzoom = static_cast<float>(static_cast<double>(st.edzoom) + 0.2);
  if (!up && st.edzoom > 0.2f) st.edzoom = static_cast<float>(static_cast<double>(st.edzoom) - 0.2);
  drawnow(w, st);
  plat::invalidaterect(w, nullptr, true);
}

void chooseip(plat::Window w, EditWindowState& st) {
  if (survey.iptype < 1) {
    msgbeep();
    box(w, "There is no IP data to edit!", plat::kMbIconWarning);
    return;
  }
  // The dialog shows the present choice from msgline1.
  msgline1 = editshow == 1 ? "IP data is displayed" : "Resistivity data is displayed";
  const int before = editshow;
  windowdialogbox("EIPChoiceBox", w, &editshow);
  // A zoom chosen for one quantity does not suit the range of the other, so it returns to 1 when
  // the choice really changed.
  if (editshow != before) st.edzoom = 1.0f;
  clearandinvalidate(w);
}

// The image goes to the work file first and replaces the chosen file only
// once complete, so a full disk or a folder that refuses it keeps the old
// image; the user is told either way.
void saveimage(plat::Window w, EditWindowState& st, bool bmp) {
  // The image is drawn anew by the same drawing routine into the device context handed to the
  // lambda, not copied from the window.
  saveimageasked(w, bmp, mainframe.inputdir, mainframe.workfiles.pcxfile,
                 "The screen image has been saved in the file\n", [&](plat::Dc dc) { draw(w, dc, st); });
  plat::invalidaterect(w, nullptr, true);
}

void leave(plat::Window w);

void command(plat::Window w, unsigned id) {
  EditWindowState& st = *g_state;
  switch (id) {
    case 950: st.edcmd = 950; clearandinvalidate(w); break;
    case 956:
      st.edcmd = 956;
      // The dialog writes the choice straight into the variable passed, so the window is cleared
      // and repainted afterwards to show it.
      windowdialogbox("RescaleDiaBox", w, &rescaleprof);
      clearandinvalidate(w);
      break;
    case 958: st.edcmd = 958; chooseip(w, st); break;
    case 1700:
      st.edcmd = 1700;
      windowdialogbox("DispElecDiaBox", w, &showelec);
      clearandinvalidate(w);
      break;
    case 959: st.edcmd = 959; zoom(w, st, true); break;
    case 957: st.edcmd = 957; zoom(w, st, false); break;
    case 951: st.edcmd = 951; saveimage(w, st, true); break;
    case 952: st.edcmd = 952; saveimage(w, st, false); break;
    case 953: {
      st.edcmd = 953;
      plat::Dc dc = plat::getdc(w);
      printwindow(w, dc, mainframe.bufferdir);
      plat::releasedc(w, dc);
      break;
    }
    case 954:
      st.edcmd = 954;
      box(w,
          "Move the cursor by using the mouse.\nTo remove a datum point, move the cursor\nto the point and click a "
          "mouse button\nTo restore a point, click it again.\n",
          plat::kMbIconInformation);
      break;
    // The command is recorded before leaving starts. Paints that arrive while its messages are
    // open then skip the drawing, which would otherwise combine the survey's reduced levels with
    // the full copies.
    case 955: st.edcmd = 955; leave(w); break;
    default: break;
  }
}

// ---- 4. clicks ------------------------------------------------------------------------------

void click(plat::Window w, int x, int y) {
  EditWindowState& st = *g_state;
  if (st.edcmd == -1) return;  // nothing drawn yet
  for (int i = 0; i < st.edndata0; ++i) {
    const size_t d = static_cast<size_t>(i);
    // A mark answers within 2 pixels each way: one at x = 100 takes clicks from 98 to 102.
    if (std::abs(st.edpixx[d] - x) > 2 || std::abs(st.edpixy[d] - y) > 2) continue;
    msgbeep();
    st.edremoved[d] = st.edremoved[d] ? 0 : 1;
    // With rescaling on, a changed mark can change the scale of all levels, so everything is drawn
    // again. Otherwise recolouring the one mark is enough.
    if (rescaleprof == 1) {
      clearpaint(w);
      drawnow(w, st);
    } else {
      plat::Dc dc = plat::getdc(w);
      // These pens must match those of plotedit, or a mark would change colour at the next paint.
      plat::selectobject(dc, st.pens[st.edremoved[d] ? 26 : 24]);
      markdatum(st.edpixx[d], st.edpixy[d], dc);
      plat::releasedc(w, dc);
    }
    // Stopping at the first match means that one click switches a single datum even where marks
    // overlap.
    return;
  }
}

// ---- 5. leaving -----------------------------------------------------------------------------

void leave(plat::Window w) {
  SurveyData& s = survey;
  MainFrame& mf = mainframe;
  EditWindowState& st = *g_state;
  // removedata asks the user and returns the new count. If nothing is marked or the user declines,
  // the count is unchanged, nothing is saved and the window still closes.
  s.mdata = removedata(s, st, &mf.splicekept, w);
  if (s.mdata != st.edndata0) {
    mf.datacount = s.mdata;
    plat::setcurrentfolder(mf.inputdir.c_str());
    savemoddata(s, w);
    mf.splicekept = 1;
  }
  // Closing destroys the window during this call, and destroy frees the state, so st must not be
  // used after it.
  plat::sendmessage(w, plat::kMsgClose, 0, 0);
}

}  // namespace

// Gives null while no Edit Data Window is open; the pointer becomes invalid when the window is
// destroyed.
EditWindowState* editwindowstate() { return g_state.get(); }

// ---- 6. the procedure ---------------------------------------------------------------------------

plat::LResult EditWndProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  switch (msg) {
    case plat::kMsgCreate:
      create(w);
      return 0;
    case plat::kMsgPaint: {
      plat::PaintInfo pi;
      // The paint is begun and ended even without a state, because Windows keeps sending paint
      // messages until the invalid region has been validated.
      plat::Dc dc = plat::beginpaint(w, &pi);
      if (g_state) {
        if (g_state->edcmd == -1) firstpaint(w, dc, *g_state);
        if (g_state->edcmd != 955) draw(w, dc, *g_state);
      }
      plat::endpaint(w, &pi);
      return 0;
    }
    case plat::kMsgSize:
      // Every paint draws the whole picture, laid out for the client size:
      // at a new size it is drawn again on a clear window, not over the
      // picture of the old size.
      plat::invalidaterect(w, nullptr, true);
      return 0;
    case plat::kMsgKeyDown:
      // The key code is a virtual key, so 'Q' matches with or without Shift.
      if (g_state && (wp == plat::kKeyEscape || wp == 'Q')) leave(w);
      return 0;
    case plat::kMsgCommand:
      if (g_state) command(w, plat::loword(wp));
      return 0;
    case plat::kMsgLButtonDown:
    case plat::kMsgRButtonDown:
      // Either button marks a datum. The coordinates are client pixels, the same as those plotedit
      // stored.
      if (g_state) click(w, plat::lparamx(lp), plat::lparamy(lp));
      return 0;
    case plat::kMsgDestroy:
      destroy();
      return 0;
    default:
      return plat::defwindowproc(w, msg, wp, lp);
  }
}
