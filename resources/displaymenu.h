// The menu "DisplayWindow" of the Display Sections Window, shared with the cylindrical display window.
#pragma once

// Registers the menu "DisplayWindow"; calling it again does nothing more.
void registerdisplaymenu();
