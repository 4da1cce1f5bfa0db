// The sensitivity displays of the Inversion menu: block sensitivities (509), the sensitivity of a fine subsurface model (1460), blocks generated from it (1461), the model uncertainty (1350) and the choice of relative or absolute values (1670).
//
// Sections: 1 the saved layer settings, 2 the common body, 3 the commands.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/capacities.h"
#include "data/progress.h"
#include "data/survey.h"
#include "data/tracelog.h"
#include "draw/plotblocks.h"
#include "forward/modelgeometry.h"
#include "forward/setmodel.h"
#include "frame/blocklayout.h"
#include "frame/boreholeblocks.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "frame/modelblocks.h"
#include "frame/readdata.h"
#include "lsq/blocksens.h"
#include "platform/platform.h"
#include "settings/dialogtable.h"
#include "state/inversionsettings.h"

namespace {

InversionSettings& s = invset;

void warn(plat::Window w, const char* text) {
  plat::messagebox(w, text, "Message", plat::kMbOk | plat::kMbIconWarning);
}

bool hasdata() { return mainframe.dataok != 0 && mainframe.datacount != 0; }

bool generalnoarrangement() { return survey.earray == kGeneralArray && survey.earray2 == 0; }

// ---- 1. the saved layer settings -------------------------------------------------------------

// The layer settings 1460 and 1461 change for their fine model.
struct LayerSettings {
  float firstlayer = 0, layerfactor = 0;
  int incrm = 0, reduceside = 0, extmod = 0, allowmore = 0, nlayers = 0;
  std::vector<float> zd;

  static LayerSettings save() {
    LayerSettings k;
    k.firstlayer = s.firstlayer;
    k.layerfactor = s.layerfactor;
    k.incrm = s.incrm;
    k.reduceside = s.reduceside;
    k.extmod = s.extmod;
    k.allowmore = s.allowmore;
    k.nlayers = modelgeom.nlayers;
    k.zd = modelgeom.zd;
    return k;
  }
  void restore() const {
    s.firstlayer = firstlayer;
    s.layerfactor = layerfactor;
    s.incrm = incrm;
    s.reduceside = reduceside;
    s.extmod = extmod;
    s.allowmore = allowmore;
    modelgeom.nlayers = nlayers;
    modelgeom.zd = zd;
  }
};

// The depths of nlayersmax layers: the first of firstlayer, each next one
// layerfactor times as thick as the one above.
void rebuilddepths() {
  std::vector<float>& zd = modelgeom.zd;
  const size_t last = static_cast<size_t>(std::max(modelgeom.nlayersmax, 1));
  if (zd.size() < last + 1) zd.resize(last + 1, 0.0f);
  zd[0] = 0;
  zd[1] = s.firstlayer;
  for (size_t k = 2; k <= last; ++k) zd[k] = zd[k - 1] + (zd[k - 1] - zd[k - 2]) * s.layerfactor;
}

// ---- 2. the common body -----------------------------------------------------------------------

// The stored sensitivities when they belong to the present layout, else nullptr.
float* storedsensitivities() {
  std::vector<float>& v = storedblocksens();
  if (dataset.senscomputed != 1 || modelgeom.nblocks < 1 || v.size() < 2 * static_cast<size_t>(modelgeom.nblocks))
    return nullptr;
  return v.data();
}

void boreholesensitivity(plat::Window w) {
  if (layoutborehole(w, 0) != 0 || dataset.senscomputed != 1) return;
  const float* sens = storedsensitivities();
  if (!sens) return;
  clearpaint(w);
  showboreholeblocks(w, BoreholeDisplay::sensitivity, sens);
}

// Lays out a surface data set without a layout; false (with the status line
// "No suitable model") when there is still none.
bool surfacelayout(plat::Window w, bool anygeneral) {
  if (modelgeom.nblocks < 1) {
    dataset.drawmode = 0;
    if (anygeneral && survey.earray == kGeneralArray)
      dataset.layoutstatus = setmodelgen(modelgeom, invset, survey.iss, survey.psdmax);
    else
      modelsetup(w);
  }
  if (modelgeom.nblocks < 1 || dataset.layoutstatus != 0) {
    setstatus("No suitable model", 0);
    return false;
  }
  return true;
}

void surfacesensitivity(plat::Window w) {
  if (!hasdata()) {
    warn(w, "You must first read in a data file.");
    return;
  }
  if (!surfacelayout(w, false)) return;
  if (dataset.senscomputed == 0) rundisplaydriver(w, DriverChoice::kalvrn7, 0);
  float* sens = storedsensitivities();
  if (!sens) return;
  clearpaint(w);
  if (!generalnoarrangement()) {
    tracelogf(traceflag, "enter calpslocx\n");
    setstatus("", 0);
  }
  if (mainframe.lastcmd == 1461) return;
  dataset.drawmode = kBlockSensitivity;
  tracelogf(traceflag, "enter plotblocks\n");
  showblockvalues(w, kBlockSensitivity, sens, s.normsens == 1 ? 1 : 0, storedavgsens());
  tracelogf(traceflag, "exit plotblocks\n");
}

void sensitivitybody(plat::Window w) {
  if (dataset.boreflag != 0)
    boreholesensitivity(w);
  else
    surfacesensitivity(w);
}

// ---- 3. the commands --------------------------------------------------------------------------

// 509.
void blocksensitivitycommand(plat::Window w) {
  sensitivitybody(w);
  plat::setcursor(plat::Cursor::arrow);
}

// 1460: the sensitivity of a fine model of equal layers; everything as it was afterwards.
void subsurfacesensitivitycommand(plat::Window w) {
  const LayerSettings saved = LayerSettings::save();
  s.incrm = 2;
  s.reduceside = 2;
  s.extmod = 1;
  s.allowmore = 1;
  s.layerfactor = 1.0f;
  rebuilddepths();
  const int64_t cells = int64_t{modelgeom.nlayersmax} * survey.iss;
  if (saved.nlayers >= 1 && int64_t{capacities.maxdatamem} < cells) {
    msgbeep();
    plat::messagebox(w,
                     "Due to the very large range of electrode spacings,\nthe program will use a subsurface model "
                     "where the\nthickness of each deeper layer increases by 10% after\nthe first 2 layers instead "
                     "of the default model with\nlayers of equal thickness.",
                     "Message", plat::kMbOk | plat::kMbIconInformation);
    s.layerfactor = 1.1f;
    rebuilddepths();
    s.incrm = 2;
  }
  forgetblocklayout();
  sensitivitybody(w);
  // The ordinary model is laid out again by the next command that needs one.
  saved.restore();
  forgetblocklayout();
  plat::setcursor(plat::Cursor::arrow);
}

// 1461: a block layout generated from the sensitivity of a fine model; it stays.
void generateblockscommand(plat::Window w) {
  const LayerSettings saved = LayerSettings::save();
  s.reduceside = 2;
  s.incrm = 2;
  s.extmod = 1;
  s.allowmore = 1;
  rebuilddepths();
  forgetblocklayout();
  sensitivitybody(w);
  if (dataset.boreflag != 0) {
    // Blocks are generated for surface data only: the borehole model keeps its settings.
    saved.restore();
    forgetblocklayout();
  } else {
    float* sens = storedsensitivities();
    if (sens) {
      tracelogf(traceflag, "enter setmodelsens\n");
      dataset.layoutstatus = rebuildfromsensitivities(w, sens);
      tracelogf(traceflag, "exit setmodelsens\n");
      // The stored values were those of the fine model's cells.
      if (dataset.layoutstatus == 0) dataset.senscomputed = 0;
    }
    s.allowmore = 1;
    s.extmod = 0;
    s.reduceside = saved.reduceside;
  }
  plat::setcursor(plat::Cursor::arrow);
}

// Block sensitivities and uncertainties from the Jacobian file into the
// store; false after the error box.
bool sensitivitiesfromjacobian(plat::Window w) {
  setstatus("Calculating sensitivities", 0);
  const int nb = modelgeom.nblocks;
  std::vector<float>& v = storedblocksens();
  if (v.size() < 2 * static_cast<size_t>(nb)) v.assign(2 * static_cast<size_t>(nb), 0.0f);
  float avg = 0;
  // Without the run's misfit the uncertainties are relative ones (unit misfit).
  if (calblocksens(0.0f, nullptr, nullptr, nullptr, s.normsens, 0, 1.0f, &avg, mainframe.workfiles.jacfile.c_str(),
                   v.data(), survey.mdata, nb) != 0) {
    msgbeep();
    plat::messagebox(w, "Error in calculating sensitivity values!", "Error Message",
                     plat::kMbOk | plat::kMbIconWarning);
    return false;
  }
  return true;
}

int64_t jacobianbytes() { return int64_t{survey.mdata} * modelgeom.nblocks * 4; }
int64_t hessianbytes() { return int64_t{modelgeom.nblocks} * (int64_t{modelgeom.nblocks} + 1) * 4; }
int64_t filebytes(const std::string& path) { return plat::filesize(path.c_str()); }

// 1350: the percentage uncertainty of the model resistivities.
void uncertaintycommand(plat::Window w) {
  const std::string& jac = mainframe.workfiles.jacfile;
  if (dataset.boreflag != 0) {
    if (boreholelayout(w) != 0) return;
    if (filebytes(jac) != jacobianbytes()) rundisplaydriver(w, boreholedriver(), 0);
    if (filebytes(jac) != jacobianbytes()) {
      setstatus("Disk error", 0);
      return;
    }
    if (!sensitivitiesfromjacobian(w)) return;
    clearpaint(w);
    showboreholeblocks(w, BoreholeDisplay::sensitivity, storedblocksens().data());
    return;
  }
  if (!hasdata()) {
    warn(w, "You must first read in a data file.");
    return;
  }
  if (modelgeom.nblocks < 1) {
    if (!surfacelayout(w, true)) return;
    // A Jacobian file of another layout must not pass for this one.
    if (std::FILE* f = std::fopen(jac.c_str(), "wb")) std::fclose(f);
  }
  if (filebytes(jac) != jacobianbytes()) rundisplaydriver(w, DriverChoice::kalvrn7, 0);
  const int64_t hess = filebytes(mainframe.workfiles.hessfile);
  if (hess < 0) {
    setstatus("Disk error", 0);
    return;
  }
  if (hess != hessianbytes()) {
    forgetblocklayout();
    return;
  }
  const float* values = storedsensitivities();
  if (!values) {
    if (filebytes(jac) != jacobianbytes() || !sensitivitiesfromjacobian(w)) return;
    values = storedblocksens().data();
  }
  clearpaint(w);
  setstatus("", 0);
  dataset.drawmode = kBlockUncertainty;
  showblockvalues(w, kBlockUncertainty, values + modelgeom.nblocks, 0, 0.0f);
}

// 1670.
void normalisecommand(plat::Window w) {
  const int before = s.normsens;
  opensettingsdialog(w, "NormSensDiaBox");
  if (s.normsens != before && dataset.senscomputed != 0) dataset.senscomputed = 0;
}

}  // namespace

void installsensitivitycommands() {
  setcommandhandler(509, &blocksensitivitycommand);
  setcommandhandler(1460, &subsurfacesensitivitycommand);
  setcommandhandler(1461, &generateblockscommand);
  setcommandhandler(1350, &uncertaintycommand);
  setcommandhandler(1670, &normalisecommand);
}
