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
#include "settings/settings.h"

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

void draw(const SurveyData& s, const float* epos, const float* xdata, const float* psd, plat::Window w) {
  const plat::Dc dc = mainframe.maindc ? mainframe.maindc : plat::getdc(w);
  plotblocks(layoutplot(s), 0, 0.0f, modelgeom, modeldataset(s), epos, xdata, psd, w, dc, dispset.framebrushes,
             dispset.framepens);
  if (dc != mainframe.maindc) plat::releasedc(w, dc);
}

}  // namespace

int showblocklayout(plat::Window w) {
  SurveyData& s = survey;
  dataset.drawmode = 1;
  const size_t n = static_cast<size_t>(s.mdata > 0 ? s.mdata : 0);
  if (s.earray == kGeneralArray && s.earray2 == 0) {
    if (modelgeom.nblocks < 1) dataset.layoutstatus = setmodelgen(modelgeom, invset, s.iss, s.psdmax);
    if (dataset.layoutstatus != 0 || modelgeom.nblocks < 1) return dataset.layoutstatus;
    // The electrode table of a general array runs from the last electrode
    // to the first; the drawing wants the positions ascending.
    std::vector<float> epos(static_cast<size_t>(s.iss > 0 ? s.iss : 0));
    for (size_t i = 0; i < epos.size(); ++i) epos[i] = s.xelec[epos.size() - 1 - i];
    draw(s, epos.data(), s.xmid.data(), s.psdepth.data(), w);
    return 0;
  }
  // A new layout is drawn by the layout itself in this draw mode.
  if (modelgeom.nblocks < 1) return modelsetup(w);
  std::vector<float> xloc(n), psd(n);
  const int code = s.earray == kGeneralArray ? s.earray2 : s.earray;
  calpslocx(s.mdata, xloc.data(), psd.data(), s.firstelec.data(), s.spacunits.data(), s.nfac.data(), code,
            modeldataset(s).dipratio, s.nlevels);
  draw(s, nullptr, xloc.data(), psd.data(), w);
  return 0;
}

void forgetblocklayout() {
  modelgeom.nblocks = 0;
  dataset.senscomputed = 0;
}
