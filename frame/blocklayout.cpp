// The block arrangement of the current surface data set drawn in the main window, laid out first when there is none.
#include "frame/blocklayout.h"

#include <vector>

#include "data/pseudodepth.h"
#include "data/survey.h"
#include "draw/draw.h"
#include "draw/plotblocks.h"
#include "forward/modelgeometry.h"
#include "forward/setmodel.h"
#include "frame/invertcommand.h"
#include "frame/mainframe.h"
#include "frame/readdata.h"
#include "state/inversionsettings.h"

namespace {

SetmodelPlot layoutplot(const SurveyData& s) {
  SetmodelPlot p;
  p.plotflag = kBlockLayout;
  p.title = s.title;
  p.xfirst = s.xfirst;
  p.unitspac = s.unitspac;
  p.nbounds = s.nbounds;
  p.bndtype = s.bndtype.data();
  p.bndnpts = s.bndnpts.data();
  p.bndx = s.bndx.data();
  p.bndz = s.bndz.data();
  p.bndweight = s.bndweight.data();
  p.nregions = s.nregions;
  p.regnvert = s.regnvert.data();
  p.regx = s.regx.data();
  p.regz = s.regz.data();
  return p;
}

void draw(const SetmodelPlot& p, int relative, float avgsens, const SurveyData& s, const float* epos,
          const float* xdata, const float* psd, plat::Window w) {
  const plat::Dc dc = mainframe.maindc ? mainframe.maindc : plat::getdc(w);
  plotblocks(p, relative, avgsens, modelgeom, modeldataset(s), epos, xdata, psd, w, dc, dispset.framebrushes,
             dispset.framepens);
  if (dc != mainframe.maindc) plat::releasedc(w, dc);
}

// The layout drawn with the plot p: a general array without a stated
// arrangement with its electrodes where they stand, other data sets with
// the datum points calpslocx places.
void drawlayout(const SetmodelPlot& p, int relative, float avgsens, plat::Window w) {
  const SurveyData& s = survey;
  if (s.earray == kGeneralArray && s.earray2 == 0) {
    // The electrode table of a general array runs from the last electrode
    // to the first; the drawing wants the positions ascending.
    std::vector<float> epos(static_cast<size_t>(s.iss > 0 ? s.iss : 0));
    for (size_t i = 0; i < epos.size(); ++i) epos[i] = s.xelec[epos.size() - 1 - i];
    draw(p, relative, avgsens, s, epos.data(), s.xmid.data(), s.psdepth.data(), w);
    return;
  }
  const size_t n = static_cast<size_t>(s.mdata > 0 ? s.mdata : 0);
  std::vector<float> xloc(n), psd(n);
  const int code = s.earray == kGeneralArray ? s.earray2 : s.earray;
  calpslocx(s.mdata, xloc.data(), psd.data(), s.firstelec.data(), s.spacunits.data(), s.nfac.data(), code,
            modeldataset(s).dipratio, s.nlevels);
  draw(p, relative, avgsens, s, nullptr, xloc.data(), psd.data(), w);
}

}  // namespace

int showblocklayout(plat::Window w) {
  SurveyData& s = survey;
  dataset.drawmode = 1;
  if (s.earray == kGeneralArray && s.earray2 == 0) {
    if (modelgeom.nblocks < 1) dataset.layoutstatus = setmodelgen(modelgeom, invset, s.iss, s.psdmax);
    if (dataset.layoutstatus != 0 || modelgeom.nblocks < 1) return dataset.layoutstatus;
  } else if (modelgeom.nblocks < 1) {
    // A new surface layout is drawn by the layout itself in this draw mode;
    // a cylinder's rings are drawn below, as after its read.
    const int result = modelsetup(w);
    if (result != 0 || s.cylflag == 0) return result;
  }
  drawlayout(layoutplot(s), 0, 0.0f, w);
  return 0;
}

int showblockvalues(plat::Window w, int type, const float* values, int relative, float avgsens) {
  if (modelgeom.nblocks < 1) return 1;
  SetmodelPlot p = layoutplot(survey);
  p.plotflag = type;
  p.values = values;
  drawlayout(p, relative, avgsens, w);
  return 0;
}

int rebuildfromsensitivities(plat::Window w, float* sens) {
  const SurveyData& s = survey;
  const bool general = s.earray == kGeneralArray && s.earray2 == 0;
  std::vector<float> epos, gendata;
  if (general) {
    const size_t iss = static_cast<size_t>(s.iss > 0 ? s.iss : 0), n = static_cast<size_t>(s.mdata > 0 ? s.mdata : 0);
    epos.resize(iss);
    for (size_t i = 0; i < iss; ++i) epos[i] = s.xelec[iss - 1 - i];
    // The pseudodepths, then the datum positions.
    gendata.assign(s.psdepth.begin(), s.psdepth.begin() + static_cast<std::ptrdiff_t>(n));
    gendata.insert(gendata.end(), s.xmid.begin(), s.xmid.begin() + static_cast<std::ptrdiff_t>(n));
  }
  const plat::Dc dc = mainframe.maindc ? mainframe.maindc : plat::getdc(w);
  const int result = setmodelsens(modelgeom, sens, 0.25f, modeldataset(s), layoutplot(s),
                                  general ? epos.data() : nullptr, general ? gendata.data() : nullptr, w, dc,
                                  dispset.framebrushes, dispset.framepens);
  if (dc != mainframe.maindc) plat::releasedc(w, dc);
  return result;
}

void forgetblocklayout() {
  modelgeom.nblocks = 0;
  dataset.senscomputed = 0;
}
