// The steps of a surface driver between its last iteration and the trailer:
// the final report on the main window and the block sensitivities of the
// final model.
#pragma once

#include <functional>

#include "invert/resultstrailer.h"
#include "lsq/flatfilter.h"
#include "platform/types.h"

// One call of finalreport.
struct FinalReportCall {
  TrailerVariant variant = TrailerVariant::kalvrn7;
  plat::Window mainwnd = nullptr;  // the main window
  plat::Dc dc = nullptr;           // its device context
  int questionasked = 0;   // 1 when the run's last iteration (or IP iteration) ended with a question
  int iter = 0;            // the iteration counter as the run left it
  int lastresiter = 0;     // kalvrn7: the last resistivity iteration (the counter is set back to it)
  float rmslog = 0;        // misfit of the final model, fraction
  float ipmisfit = 0;      // kalvrn8: IP misfit of the last results block, in the unit of the IP values
  int showsections = 0;    // 1 when the sections are drawn during the inversion
  int ipiterations = 0;    // kalvrn7: IP iterations the IP stage made (its sections are then redrawn)
  int* textrow = nullptr;  // in/out: y of the next text line on the main window
  int lineheight = 16;     // height of one text line, pixels
  // The redraw of the final model into the cleared main window: the driver's
  // drawing of its iterations (plotsections with the arguments, levels and
  // value conversions of its last display), asked for the IP sections when
  // ipsections is true (kalvrn8 always asks for the resistivity sections).
  // Empty: the window is only cleared.
  std::function<void(bool ipsections)> drawsections;
};

// Final report of a run: when a question was asked at its end, more than one
// iteration was made and the main window is in front, the main window shows
// the final model again: its sections redrawn (showsections 1) or its misfit
// as text lines at x = 8 from *textrow on; otherwise the misfit goes to the
// status line. kalvrn7 writes "Final Iteration %d : RMS Error %.2f%%";
// kalvrn8 its resistivity and IP lines and always the status line
// "Iteration %d RMS error : Res. %6.2f  IP %6.2f". deconsip writes kalvrn7's
// line but leaves the status line alone when nothing is shown again.
// Returns the iteration number the rest of the run reports (kalvrn7: the
// last resistivity iteration after a redraw or text lines, else iter).
int finalreport(const FinalReportCall& c);

// One call of finalblocksens.
struct FinalSensCall {
  TrailerVariant variant = TrailerVariant::kalvrn7;
  plat::Window mainwnd = nullptr;     // the main window ("Saving sensitivity information" when in front)
  int iter = 0;                       // iterations completed
  const char* jacfile = nullptr;      // the JacobianFile of the final model
  float fmarqlast = 0;                // damping factor of the last iteration
  const FlatFilter* filter = nullptr; // the roughness filter of the run
  int normsens = 0;                   // 1: normalise the sensitivities
  float rmslog = 0;                   // misfit of the final model, fraction
  int mdata = 0;
  int nblocks = 0;
  float* blocksens = nullptr;         // out: size 2 x nblocks, sensitivities then uncertainties (percent)
  float* avgsens = nullptr;           // out: their average
  int* senscomputed = nullptr;        // in/out: 1 once the sensitivities of the final model are saved
};

// Block sensitivities of the final model for the trailer: after more than
// one iteration senscomputed is cleared and, when the JacobianFile can be
// opened, calblocksens fills blocksens and avgsens and senscomputed becomes
// 1 on its success ("Saving sensitivity information" in the status line
// first, except for kalvrn8). With one iteration or none nothing changes. Returns the
// value of senscomputed.
int finalblocksens(const FinalSensCall& c);
