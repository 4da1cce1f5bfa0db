// The menus of the Edit Data, Splice Data and RMS error statistics windows, registered under their menu names.
#pragma once

// Registers the menus "EditWindow", "SpliceWindow" and "StatRmsWind"; calling it again does nothing more.
void registereditmenus();
