// Commands 1360, 1361 and 1362 of the Display Sections Window: the model of
// the last iteration with the block sensitivities or uncertainties that the
// results file holds, or the minimum and maximum models they imply.
#pragma once

#include "display/displaystate.h"
#include "platform/types.h"

enum : int { kCmdSensitivity = 1360, kCmdUncertainty = 1361, kCmdMinMaxModels = 1362 };

// Runs command 1360, 1361 or 1362 (cmd). Result: 0.
int reliabilitycommand(DisplayWindowState& w, plat::Window hwnd, int cmd);
