// The screen-image commands' common part: the client area written to a work file, then moved to the name the user chooses.
#include <functional>
#include <string>

#include "data/filedialogs.h"
#include "draw/draw.h"

namespace {

constexpr int kBmpFilter = 2;  // "BMP Files (*.bmp)" in the file-type table
constexpr int kPcxFilter = 3;  // "PCX Files (*.pcx)"

}  // namespace

// The image replaces an existing file only once it is complete under the
// new name: the move is a rename, or a copy beside the target renamed over
// it, so a failure leaves the old file as it was.
bool placeimage(plat::Window w, const std::string& temp, const std::string& file, const std::string& saved) {
  const bool placed = plat::renamefile(temp.c_str(), file.c_str());
  if (placed) {
    if (!saved.empty()) plat::messagebox(w, saved.c_str(), "Message", plat::kMbOk | plat::kMbIconInformation);
  } else {
    const std::string text = "Error in writing file " + file + "!";
    plat::messagebox(w, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
  }
  if (plat::fileexists(temp.c_str())) plat::deletefile(temp.c_str());
  return placed;
}

int savescreen(plat::Window w, plat::Dc dc, bool bmp, const std::string& temp, const std::string& folder) {
  const int written = bmp ? savebmp(temp.c_str(), w, dc) : savepcx(w, dc, temp.c_str());
  if (written != 1) return 1;
  std::string file = bmp ? "*.bmp" : "*.pcx";
  std::string title = bmp ? "Output BMP File" : "Output PCX File";
  if (savefiledlg(w, file, title, folder, bmp ? kBmpFilter : kPcxFilter))
    placeimage(w, temp, file, "Screen image save in file\n" + file + ".");
  if (plat::fileexists(temp.c_str())) plat::deletefile(temp.c_str());
  return 0;
}

void saveimageasked(plat::Window w, bool bmp, const std::string& folder, const std::string& temp,
                    const std::string& saved, const std::function<void(plat::Dc)>& drawimage) {
  std::string file = bmp ? "*.bmp" : "*.pcx";
  std::string title = bmp ? "Output BMP File" : "Output PCX File";
  if (!savefiledlg(w, file, title, folder, bmp ? kBmpFilter : kPcxFilter)) return;
  plat::Dc dc = plat::getdc(w);
  drawimage(dc);
  const int written = bmp ? savebmp(temp.c_str(), w, dc) : savepcx(w, dc, temp.c_str());
  plat::releasedc(w, dc);
  if (written == 1) {
    placeimage(w, temp, file, saved.empty() ? saved : saved + file + ".");
    return;
  }
  const std::string text = "Error in writing file " + temp + "!";
  plat::messagebox(w, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
  if (plat::fileexists(temp.c_str())) plat::deletefile(temp.c_str());
}
