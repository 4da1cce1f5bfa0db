// The questions a running inversion asks: more iterations, a new convergence limit, a new RMS limit.
//
// Each question is a dialog of the settings table (IterDiaBox, RmsDiaBox,
// NewRmsDiaBox, with the procedures IterDiaProc, RmsDiaProc, NewRmsDiaProc)
// and a routine that asks it and clamps the answer. The drivers decide when
// to ask (and what else happens around a question: the flag that a question
// was asked, the redraw); the routines only ask and return whether the
// inversion goes on. Every routine is modal: it returns when the user has
// answered.
#pragma once

#include "platform/types.h"

// Template names.
inline constexpr const char* kIterDiaBox = "IterDiaBox";
inline constexpr const char* kRmsDiaBox = "RmsDiaBox";
inline constexpr const char* kNewRmsDiaBox = "NewRmsDiaBox";

// Control ids.
enum : int {
  kIterNumber = 721,      // IterDiaBox: edit, the number of additional iterations
  kRmsPresentLine = 750,  // RmsDiaBox: static, the present convergence limit (from msgline2)
  kRmsNewLimit = 751,     // RmsDiaBox: edit, returned in msgline1 (at most 14 characters)
  kNewRmsLimit = 1912,    // NewRmsDiaBox: edit, rmslimit
  kNewRmsPresent = 1913,  // NewRmsDiaBox: static, the present RMS error
};

// No run goes beyond this many iterations, however many the user adds.
constexpr int kMostIterations = 25;

// The present RMS error in percent that NewRmsDiaBox shows; asknewrmslimit
// writes it before the dialog opens.
extern float presentrms;

// IterDiaBox, when a run has reached its iteration limit: dlgvalue is set
// to 0 and the dialog asks for the number of additional iterations (OK
// leaves it in dlgvalue, read as an unsigned whole number, 0 when it is
// none; Cancel leaves 0). 0 stops the run: the result is false and limit
// stays. Otherwise limit grows by the number, to at most kMostIterations in
// all, and the result is true.
bool askmoreiterations(plat::Window owner, int& limit);

// The convergence question, when the RMS error changed by less than
// convlimit (change and convlimit in percent): a run that asks nothing
// (quiet: a batch job, or a stage that goes on by itself) stops at once.
// Otherwise the question of msgrmschange (caption "Convergence Warning",
// Yes/No, question icon); No stops. Yes opens RmsDiaBox with "Present
// convergence limit is %.2f percent." in msgline2 and "%.2f" of convlimit
// in msgline1; Cancel stops; OK makes the number typed the run's convlimit,
// raised to 0.1 and lowered to 20 (text that holds no number gives 0.1).
// True when the run goes on.
bool askconvergence(plat::Window owner, float change, float& convlimit, bool quiet);

// NewRmsDiaBox, when the RMS error rmspercent (percent) has fallen below
// rmslimit: presentrms = rmspercent; the dialog shows it and lets the user
// change rmslimit (OK: the number typed, raised to 0.1 and lowered to 30;
// Cancel: rmslimit as it was). True when the run goes on, that is when
// rmspercent is no longer below rmslimit.
bool asknewrmslimit(plat::Window owner, float rmspercent);
