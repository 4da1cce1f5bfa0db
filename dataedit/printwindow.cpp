// Printing a window: its client area saved as a temporary image and handed to the paint program.
#include "data/paths.h"
#include "dataedit/editwindow.h"
#include "draw/draw.h"

bool printscreen(plat::Window w, plat::Dc dc, const std::string& image) {
  if (savebmp(image.c_str(), w, dc) != 1) return false;
  if (screenprinter) screenprinter(w, image);
  return true;
}

void printwindow(plat::Window w, plat::Dc dc, const std::string& folder) {
  printscreen(w, dc, joinpath(folder, "temp.bmp"));
  plat::invalidaterect(w, nullptr, true);
}
