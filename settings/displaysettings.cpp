// The program-wide DisplaySettings instance, its defaults and the palette of its colour table.
#include "settings/displaysettings.h"

#include "platform/platform.h"

DisplaySettings::DisplaySettings() { setcoltab(colourtable); }

DisplaySettings dispset;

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

plat::Palette makepalette(const uint32_t* colourtable) { return plat::createpalette(colourtable, kToolCount); }
