// The program-wide DisplaySettings instance and its defaults.
#include "draw/draw.h"

// The colour table is filled at construction, so it is usable before setdisplaydefaults runs.
DisplaySettings::DisplaySettings() { setcoltab(colourtable); }

DisplaySettings dispset;

// Fields not assigned here, such as filltype and linemode, keep their present values.
void setdisplaydefaults(DisplaySettings& ds) {
  ds.colourmode = kColourMode;
  ds.blankcolour = 0xFFFFFF;
  ds.bordercol1 = 0x000000;
  ds.modeldisplay = 0;
  ds.showohm = 0;
  ds.fontchoice = 0;
  ds.fontbold = 0;
  ds.contourtype = 0;
  ds.fillprobe = 0;
  ds.omegachar = 'W';
  ds.omegashift = 0;
  setcoltab(ds.colourtable);
}
