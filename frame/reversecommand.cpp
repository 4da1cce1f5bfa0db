// Command 303 of the Edit menu: the data set turned end for end (the last electrode becomes the first), saved as a new data file and dropped, so that it is read again.
//
// Sections: 1 the part of a longer line, 2 the command.
#include <string>

#include "data/levelresort.h"
#include "data/numeric.h"
#include "data/reader.h"
#include "data/survey.h"
#include "dataedit/reverseline.h"
#include "dataedit/savemoddata.h"
#include "dataedit/sortedfile.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "frame/readdata.h"
#include "frame/reversecommand.h"
#include "platform/platform.h"
#include "state/inversionsettings.h"

namespace {

void box(plat::Window w, const std::string& text, const char* caption) {
  plat::messagebox(w, text.c_str(), caption, plat::kMbOk | plat::kMbIconWarning);
}

// ---- 1. the part of a longer line --------------------------------------------------------------

// A data set cut from a longer line (by the reader's trimming or the splice
// window): the sorted work file of the whole line is reversed too, and the
// part moves to its mirrored place in the line. Returns the whole line's
// number of electrode positions.
int reversewholeline(SurveyData& s, plat::Window w) {
  int nline = s.ntotelec;
  switch (reversesortedfile(sorteddatapath, s, &nline)) {
    case kSortedReversed: break;
    case kSortedUnreadable:
      box(w,
          "Cannot find temporary data file\n" + sorteddatapath +
              "!\nThis problem could be caused by starting\nthe program from a floppy drive. Make sure\nyou start "
              "the program from the hard-disk.",
          "Error Message");
      break;
    case kSortedUnwritable:
      box(w,
          "Cannot save temporary data file\n" + sorteddatapath +
              "!This problem could be caused by bad sectors\nin your hard-disk. Use SCANDISK or another\ndisk utility "
              "to check for unmarked bad sectors.",
          "Error Message");
      break;
  }
  // Electrodes o .. o + e - 1 of a line of E become E + 2 - o - e .. E + 1 - o;
  // o follows from the x of the two first electrodes, which every move of
  // the line (304, the splice window) keeps whole unit spacings apart.
  const int o = iround((s.xfirst - s.xfirstsav) / s.unitspac) + 1;
  const int offset = nline - s.iss - o + 2;
  if (offset >= 1) s.xfirst = s.xfirstsav + static_cast<float>(offset - 1) * s.unitspac;
  return nline;
}

// ---- 2. the command ------------------------------------------------------------------------------

void reversepseudosection(plat::Window w) {
  SurveyData& s = survey;
  MainFrame& mf = mainframe;
  const char* refusal = nullptr;
  if (s.ntime >= 2) refusal = "Sorry, this option has not yet been\nimplemented for time-lapse data sets!";
  else if (s.earray == kCrossBorehole) refusal = "Hello, this option is not relevant\nfor cross-borehole data.";
  else if (s.mdata == 0) refusal = "You need to first read a data file !\nPlease use the Read option to read\na data file.";
  if (refusal) {
    plat::messagebox(w, refusal, "Message", plat::kMbOk | plat::kMbIconWarning);
    return;
  }

  const float xfirstold = s.xfirst;
  if (s.earray == kGeneralArray) {
    mirrorgeneral(s);
  } else {
    reversestandard(s);
    const int nline = s.sortsaved && s.ntotelec > s.iss ? reversewholeline(s, w) : s.iss;
    mirrorremote(s, static_cast<float>(s.iss - 1), xfirstold);
    if (s.tflag > 0 && s.ntopo >= 2) {
      mirrortopography(s, nline);
      topographysetup(s, invset, topostate);
      const bool water = s.wkflag != 0;
      invset.toptrend = water ? 0 : 1;
      invset.tcal = water ? 3 : 2;
    }
    LevelReport rep;
    rep.owner = w;
    rep.dc = mf.maindc;
    rep.lineheight = mf.lineheight > 0 ? mf.lineheight : 16;
    resortlevels(s, rep);
  }

  savemoddata(s, w);
  plat::messagebox(w,
                   "To invert the reversed data set, you need\nto read in the new file where you have saved\nthe "
                   "reversed data using the 'File' option.",
                   "Message", plat::kMbOk | plat::kMbIconInformation);
  mf.dataok = 0;
  mf.datacount = 0;
  s.mdata = 0;
}

}  // namespace

void installreversecommand() { setcommandhandler(303, &reversepseudosection); }
