// The menus of the Edit Data and Splice Data windows, registered under their window class names.
#pragma once

// Registers the menus "EditWindow" and "SpliceWindow"; calling it again does nothing more.
void registereditmenus();
