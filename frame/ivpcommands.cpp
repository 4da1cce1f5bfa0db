// The inversion-parameter file commands (416 save, 417 read) and the trace switch (1240).
#include <algorithm>
#include <string>

#include "data/filedialogs.h"
#include "data/membudget.h"
#include "data/survey.h"
#include "forward/modelgeometry.h"
#include "frame/askincgn.h"
#include "frame/blocklayout.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "frame/readdata.h"
#include "platform/platform.h"
#include "settings/dialogtable.h"
#include "settings/ivpfile.h"
#include "state/inversionsettings.h"

namespace {

constexpr int kIvpFilters = 14;  // "Inversion Parameters Files (*.ivp)" and the pairs after it

// The file dialogs start in the input folder; the command leaves the current
// folder as it found it.
class InputFolder {
 public:
  InputFolder() : before_(plat::currentfolder()) {
    if (!mainframe.inputdir.empty()) plat::setcurrentfolder(mainframe.inputdir.c_str());
  }
  ~InputFolder() { plat::setcurrentfolder(before_.c_str()); }
  InputFolder(const InputFolder&) = delete;
  InputFolder& operator=(const InputFolder&) = delete;

 private:
  std::string before_;
};

// ---- 416 ---------------------------------------------------------------------------------------------

// A file the user names is his own, so the dialog starts in the data folder.
// A file that cannot be written is reported: the settings are not in it.
void saveparameters(plat::Window w) {
  InputFolder folder;
  std::string file = "kalvorin.ivp";
  std::string title = "Save inversion parameters file";
  if (!savefiledlg(w, file, title, plat::datafolder(), kIvpFilters)) return;
  if (saveivp(file.c_str(), invset) == 0) return;
  const std::string text = "Error in writing file " + file + "!\nThe inversion parameters were not saved.";
  plat::messagebox(w, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
}

// ---- 417 ---------------------------------------------------------------------------------------------

// The depths of the layer series the file chose, from its first layer on:
// each layer thicker than the one above by layerfactor; with the 10 % and
// 25 % series the second layer is as thick as the first.
void rebuilddepths(ModelGeometry& g, const InversionSettings& s) {
  const int last = std::min<int>(g.nlayersmax, static_cast<int>(g.zd.size()) - 1);
  if (last < 1) return;
  g.zd[0] = 0.0f;
  g.zd[1] = s.firstlayer;
  int k = 2;
  if (s.incrm != 2 && last >= 2) {
    g.zd[2] = 2.0f * s.firstlayer;
    k = 3;
  }
  for (; k <= last; ++k) {
    const size_t j = static_cast<size_t>(k);
    g.zd[j] = g.zd[j - 1] + (g.zd[j - 1] - g.zd[j - 2]) * s.layerfactor;
  }
}

// The settings of the file take effect on the data set in memory at once:
// topographic modelling, layer depths, the support-file shortcut and the
// layout. A file that could not be read changed nothing, so none of that is
// redone then.
void readparameters(plat::Window w) {
  MainFrame& mf = mainframe;
  SurveyData& s = survey;
  if (s.cylflag != 0) return;
  std::string file = "*.ivp";
  std::string title = "Read inversion parameters file";
  {
    InputFolder folder;
    if (!openfiledlg(w, file, title, kIvpFilters)) return;
  }
  const int incrmbefore = invset.incrm;
  const int lineheight = mf.lineheight > 0 ? mf.lineheight : 16;
  if (readivp(file.c_str(), invset, s.tflag, lineheight, w, mf.maindc) == 0) {
    if (invset.tcal == 0) invset.tcal = 2;
    if (s.tflag == 0) invset.tcal = 0;
    if (s.earray2 != 0 && s.earray != kCrossBorehole) rebuilddepths(modelgeom, invset);
    dataset.usesupport = invset.incrm == 0 || invset.incrm == 1 ? 1 : 0;
    if (mf.dataok != 0 && mf.datacount != 0 && s.earray != kCrossBorehole && dataset.boreflag == 0) {
      // The layout is made anew with the new settings and drawn; the
      // sensitivities of the old one no longer hold.
      forgetblocklayout();
      showblocklayout(w);
      // A Jacobian of another layer series cannot serve the next inversion.
      if (invset.incrm >= 2 || invset.incrm != incrmbefore) plat::deletefile(mf.workfiles.jacfile.c_str());
    }
  }
  invset.incomplete_solve = askincgn(s.mdata, modelgeom.nblocks, invset.incomplete_solve, memlimit, invset.cgflag, w);
}

// ---- 1240 --------------------------------------------------------------------------------------------

// The dialog's row starts a new trace log whenever tracing is left on.
void tracecommand(plat::Window w) { opensettingsdialog(w, "TraceDiaBox"); }

}  // namespace

void installparametercommands() {
  setcommandhandler(416, &saveparameters);
  setcommandhandler(417, &readparameters);
  setcommandhandler(1240, &tracecommand);
}
