// The start notices of the first paint: memory, disk and screen figures, the warnings, the missing support file.
#include <string>
#include <utility>
#include <vector>

#include "data/paths.h"
#include "data/textscan.h"
#include "frame/mainframe.h"
#include "platform/platform.h"
#include "settings/dialogs.h"

namespace {

// Free space below this many megabytes is too little for the work files.
constexpr double kLeastDiskMB = 16.0;
// Client areas narrower than this need a larger screen mode.
constexpr int kLeastClientWidth = 700;
// Displays with fewer colours than this draw the sections in odd colours.
constexpr int kLeastColours = 255;

// Makes the message-box form of a notice. The caption must not be empty, because showstartnotices
// picks the form by it; the three lines are left unset here.
StartNotice box(const char* caption, std::string text, unsigned icon) {
  StartNotice n;
  n.caption = caption;
  n.text = std::move(text);
  n.icon = icon;
  return n;
}

// Makes the three-line form. It sets no caption, and that alone sends the notice to
// showmessagedialog instead of a message box.
StartNotice lines(std::string a, std::string b, std::string c) {
  StartNotice n;
  n.lines[0] = std::move(a);
  n.lines[1] = std::move(b);
  n.lines[2] = std::move(c);
  return n;
}

}  // namespace

// Works from the figures in f alone and shows nothing itself. The order of the pushes is the order
// of display, and the list is never empty, since either branch of the first test adds a resources
// notice.
std::vector<StartNotice> startnotices(const StartFigures& f) {
  std::vector<StartNotice> out;

  // What the system offers.
  if (!f.commandline) {
    std::string text = strf("Total Physical Memory %.1f Megabytes\nFree Physical Memory %.1f Megabytes\n",
                              f.totalmb, f.limitmb);
    text += strf("Free Disk Space %.1f Megabytes\nin drive %s.\nScreen view area %d by %d\n", f.diskmb,
                   f.bufferdir.c_str(), f.clientwidth, f.clientheight);
    // The limit itself passes: a width of 699 adds this line, 700 does not. Only the boxed form
    // gives this advice.
    if (f.clientwidth < kLeastClientWidth) text += "!!Change to the 800x600 graphics mode!!\n";
    text += strf(
        "The maximum number of data points\nyou can process at a single time is %d.\n"
        "Maximum number of electrodes is %d.\n",
        f.maxdatamem, f.maxelec);
    text += f.winversion + "\n\n";
    out.push_back(box("System Resources", std::move(text), plat::kMbIconInformation));
  } else {
    // The command-line form has room for three lines, so the disk, screen and electrode figures
    // are left out.
    out.push_back(lines(strf("Free physical memory is %.1f MB.", f.limitmb), "Maximum number of data points you",
                        strf("can process at a single time is %d.", f.maxdatamem)));
  }

  // What is missing.
  if (f.diskmb < kLeastDiskMB) {
    // Reached below 16.0 MB: 15.9 warns, 16.0 does not.
    if (!f.commandline)
      out.push_back(box("Disk space warning",
                        strf("The amount of free hard disk space is\nonly %.1f megabytes. This is not sufficient!\n"
                               "Please quit and clear some hard disk space.",
                               f.diskmb),
                        plat::kMbIconWarning));
    else
      out.push_back(lines(strf("Free disk space is only %.1f MB!", f.diskmb), "You might run out of disk space.",
                          "Please clear some disk space."));
  }
  // Tested apart from the disk limit, so both notices can appear: 10 MB of disk with 4000 MB of
  // memory gives two, 20 MB with 4000 MB gives this one only.
  if (f.limitmb > f.diskmb) {
    if (!f.commandline)
      out.push_back(box("Memory Warning",
                        "The amount of free hard disk space is\nless than the amount of available memory.\n"
                        " You might run out of disk space for\nmemory swapping for large data sets!",
                        plat::kMbIconWarning));
    else
      out.push_back(lines("Free disk space is less than memory.", "You might run out of disk space.",
                          "Please clear some disk space."));
  }
  // There is no three-line form here: a command-line run gets no notice about colours. 16 colours
  // warn, 255 or more do not.
  if (f.numcolours < kLeastColours && !f.commandline)
    out.push_back(box("Graphics Mode Warning",
                      "If you are using Windows in the 16 colour\nstandard VGA graphics mode, please change\n"
                      "to the 256 colour SVGA graphics mode.\nOtherwise, the colours used in drawing the\n"
                      "sections might look a bit odd!",
                      plat::kMbIconWarning));
  if (!f.supportfound) {
    // The file is looked for in the data folder, where vorandel writes the
    // support files: the notice names that folder.
    const PathParts parts = splitpath(f.supportfile);
    // Refers into parts, which lives to the end of this block; the notice takes its own copy of
    // the text.
    const std::string& folder = parts.folder;
    // Used by the three-line form, which puts file and folder on separate lines; the box prints
    // the whole path.
    const std::string name = parts.name + parts.ext;
    if (!f.commandline)
      out.push_back(box("Warning",
                        "Hello, I cannot find the file\n" + f.supportfile +
                            "!\nPlease run vorandel from the File menu\nto generate the support files in the\n"
                            "data folder " + folder,
                        plat::kMbIconWarning));
    else
      out.push_back(lines("Cannot find the file " + name + " in", folder,
                          "Please run vorandel to create the support files."));
  }
  return out;
}

void showstartnotices(plat::Window w, const std::vector<StartNotice>& notices) {
  for (const StartNotice& n : notices) {
    if (!n.caption.empty()) {
      // OK is the only button and the result is ignored, so no notice can stop the ones after it.
      plat::messagebox(w, n.text.c_str(), n.caption.c_str(), plat::kMbOk | n.icon);
    } else {
      // The dialog is handed only the window, so its text goes through these shared strings and
      // must be set before the call. All three are assigned each time, so nothing of an earlier
      // notice remains.
      msgline1 = n.lines[0];
      msgline2 = n.lines[1];
      msgline3 = n.lines[2];
      showmessagedialog(w);
    }
  }
}
