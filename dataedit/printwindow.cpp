// Printing a window of the data editors: its client area saved as a temporary image and handed to the paint program.
#include "data/paths.h"
#include "dataedit/editwindow.h"
#include "draw/draw.h"

void printwindow(plat::Window w, plat::Dc dc, const std::string& folder) {
  const std::string image = joinpath(folder, "temp.bmp");
  if (savebmp(image.c_str(), w, dc) == 1 && screenprinter) screenprinter(w, image);
  plat::invalidaterect(w, nullptr, true);
}
