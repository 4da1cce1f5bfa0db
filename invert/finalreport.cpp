// The final report of a surface run on the main window, and the block
// sensitivities of the final model.
#include "invert/finalreport.h"

#include <cstdio>

#include "data/progress.h"
#include "lsq/blocksens.h"
#include "platform/platform.h"

namespace {

// A progress line on the main window at x = 8, one text line below the last.
void textline(const FinalReportCall& c, const char* text) {
  // Without a device context nothing is drawn, but the row still advances. Without textrow the
  // text goes to y = 0.
  if (c.dc) plat::textout(c.dc, 8, c.textrow ? *c.textrow : 0, text);
  if (c.textrow) *c.textrow += c.lineheight;
}

void redraw(const FinalReportCall& c, bool ipsections) {
  clearpaint(c.mainwnd);
  if (c.drawsections) c.drawsections(ipsections);
}

}  // namespace

int finalreport(const FinalReportCall& c) {
  // A null main window never counts as being in front, even if the system reports no foreground
  // window.
  const bool infront = c.mainwnd && plat::getforegroundwindow() == c.mainwnd;
  const bool again = c.questionasked && c.iter > 1 && infront;
  char line[160];

  if (c.variant == TrailerVariant::kalvrn8) {
    // rmslog is a fraction, so 0.052 prints as 5.20, while ipmisfit is printed as it comes.
    const float res = 100.0f * c.rmslog;
    if (again && c.showsections == 1) {
      redraw(c, false);
    } else if (again) {
      std::snprintf(line, sizeof line, "Iteration %d : Resistivity RMS Error %6.2f", c.iter, res);
      textline(c, line);
      std::snprintf(line, sizeof line, "Iteration %d : IP RMS Error %6.2f", c.iter, c.ipmisfit);
      textline(c, line);
    }
    std::snprintf(line, sizeof line, "Iteration %d RMS error : Res. %6.2f  IP %6.2f", c.iter, res, c.ipmisfit);
    showstatus(line);
    return c.iter;
  }

  const int iter = again ? c.lastresiter : c.iter;
  std::snprintf(line, sizeof line, "Final Iteration %d : RMS Error %.2f%%", iter, 100.0f * c.rmslog);
  // The IP sections are asked for only if the IP stage made at least one iteration; otherwise the
  // resistivity sections are redrawn.
  if (again && c.showsections == 1) redraw(c, c.ipiterations > 0);
  else if (again) textline(c, line);
  else if (c.variant != TrailerVariant::deconsip) showstatus(line);
  return iter;
}

int finalblocksens(const FinalSensCall& c) {
  // The flag is returned untouched here. Past this point it is cleared first, so a missing file or
  // a failed calculation can't leave an earlier 1 standing.
  if (c.iter <= 1) return *c.senscomputed;
  *c.senscomputed = 0;
  // Opened only to see whether the file can be read, and closed again before calblocksens receives
  // its path.
  plat::File probe;
  if (!c.jacfile || !probe.open(c.jacfile, plat::kFileRead, plat::Disposition::openexisting)) return 0;
  probe.close();
  if (c.variant != TrailerVariant::kalvrn8 && c.mainwnd && plat::getforegroundwindow() == c.mainwnd)
    showstatus("Saving sensitivity information");
  // filter is used without a null test, so it must be set whenever more than one iteration was
  // made and the file opens.
  const int code = calblocksens(c.fmarqlast, c.filter->fval.data(), c.filter->frow.data(), c.filter->fcol.data(),
                                c.normsens, 0, c.rmslog, c.avgsens, c.jacfile, c.blocksens, c.mdata, c.nblocks);
  if (code == 0) *c.senscomputed = 1;
  return *c.senscomputed;
}
