// The question of the display windows, when they close, whether the default output folder should go back to the one it had when they opened.
#pragma once

#include <string>

#include "platform/types.h"

// When mainframe.outputdir differs from startfolder: asks (Yes/No) whether
// to change it from outputdir to startfolder; Yes does.
void askoutputfolder(plat::Window hwnd, const std::string& startfolder);
