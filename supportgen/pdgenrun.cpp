// vorandel's run over the eight support files: banner, progress lines, stop and restart, and the closing report.
//
// Sections: 1 drawing into the window and its off-screen copy, 2 banner and
// progress line, 3 the run.
#include <cstdio>
#include <string>
#include <vector>

#include "supportgen/pdgenprogram.h"

namespace vorandel {

namespace {

// ---- 1. drawing into the window and its off-screen copy ---------------------------------
// Everything the run draws goes into the off-screen copy, which the paint of
// the main window copies back after an erase, and into the window itself.
template <class Draw>
auto drawboth(plat::Window w, Draw draw) {
  draw(plat::surfacedc(pdgen.surface));
  plat::Dc dc = plat::getdc(w);
  auto result = draw(dc);
  plat::releasedc(w, dc);
  return result;
}

// Blanks the off-screen copy and the window.
void clearboth(plat::Window w) {
  const plat::Rect all{0, 0, plat::screenwidth(), plat::screenheight()};
  plat::fillrect(plat::surfacedc(pdgen.surface), all, plat::stockbrush(plat::StockBrush::white));
  plat::Dc dc = plat::getdc(w);
  plat::fillrect(dc, all, plat::stockbrush(plat::StockBrush::white));
  plat::releasedc(w, dc);
}

const char* const kStopQuestion =
    "You have stopped the calculations!\nClick Yes to abort the calculations,\nor No to continue calculating.";

// Why a file could not be written, for the closing report.
const char* failurereason(int result) {
  switch (result) {
    case kPdgenShortWrite: return "a write failed or the disk is full";
    case kPdgenCannotCreate: return "the file cannot be created";
    case kPdgenNoMemory: return "not enough memory";
    default: return "unknown failure";
  }
}

struct Failure {
  const PdgenFileSpec* spec;
  int result;
};

}  // namespace

// ---- 2. banner and progress line ----------------------------------------------------------------
void pdgenline(const char* label, int y, plat::Dc dc) {
  const std::string blank(102, ' ');
  const int cw = pdgen.charwidth;
  plat::settextcolor(dc, plat::kBlack);
  plat::textout(dc, 10, y, blank.c_str());
  plat::textout(dc, 10, y, "Calculating ");
  plat::settextcolor(dc, plat::rgb(255, 0, 255));
  plat::textout(dc, 6 + 12 * cw, y, label);
  plat::settextcolor(dc, plat::kBlack);
  plat::textout(dc, 8 + (12 + static_cast<int>(std::string(label).size())) * cw, y, " partial derivative file.");
}

int pdgenbanner(int x, int y, plat::Dc dc) {
  const int h = pdgen.lineheight;
  const char* const heading = " Creation of partial derivative files for KALVORIN program";
  plat::settextcolor(dc, plat::kBlack);
  plat::textout(dc, x, y, heading);
  const int width = plat::gettextextent(dc, heading).cx;
  plat::settextcolor(dc, plat::rgb(255, 0, 0));
  plat::textout(dc, x + (width - plat::gettextextent(dc, kTitle).cx) / 2, y + 2 * h, kTitle);
  plat::settextcolor(dc, plat::kBlack);
  plat::textout(dc, x, y + 4 * h, "Sensitivities of a homogeneous half-space for the first Jacobian matrix");
  plat::textout(dc, x, y + 6 * h, "of the Wenner, dipole-dipole, pole-pole and pole-dipole arrays.");
  plat::textout(dc, x, y + 8 * h, "On a Pentium microcomputer, this might take about 15 minutes.");
  plat::textout(dc, x, y + 9 * h, "So, please be patient.");
  const std::string where = "Files will be stored in the  " + pdgen.progdir + "  subdirectory.";
  plat::textout(dc, x, y + 11 * h, where.c_str());
  return y + 13 * h;
}

// ---- 3. the run ------------------------------------------------------------------------------------
void pdgenrun(plat::Window w) {
  clearboth(w);
  if (pdgen.statuswnd) plat::showwindow(pdgen.statuswnd, plat::kShowNoActivate);
  pdgen.busy = 1;
  pdgen.lastcmd = kCmdCalculate;
  pdgen.closeasked = 0;
  pdgen.quitseen = 0;
  const int h = pdgen.lineheight;

  const int y0 = drawboth(w, [](plat::Dc dc) { return pdgenbanner(10, 10, dc); });
  gausstab(pdgen.nodes.data(), pdgen.weights.data());
  drawboth(w, [&](plat::Dc dc) { return plat::textout(dc, 10, y0 + 5 * h, "Press ESC to stop calculations"); });
  const uint32_t start = plat::tickcount();

  std::vector<Failure> failures;
  bool stopped = false;
  for (const PdgenFileSpec& spec : pdgenfiles) {
    for (;;) {
      drawboth(w, [&](plat::Dc dc) {
        pdgenline(spec.label, y0, dc);
        return 0;
      });
      PdgenProgress progress;
      progress.layerstart = [&](double percent) {
        pdgenstatus(pdgenstatustext(spec.prefix, percent), pdgenbarlength(percent, pdgen.barwidth), w);
        return pdgenpump() != 0;
      };
      progress.afterrecord = [] {
        plat::setcursor(plat::Cursor::wait);
        return pdgenpump() != 0;
      };
      progress.computing = progress.afterrecord;
      plat::setcursor(plat::Cursor::wait);
      const int result = pdgenonefile(spec, pdgen.progdir, pdgen.maxelec, pdgen.nodes.data(), pdgen.weights.data(),
                                      progress);
      plat::messagebeep(0);
      plat::setcursor(plat::Cursor::arrow);

      if (result == kPdgenStopped) {
        // The partial file is already gone. A close of the window or a quit
        // message ends the run without asking; otherwise No computes the
        // same file again from its first layer.
        bool abort = true;
        if (!pdgen.closeasked && !pdgen.quitseen) {
          const int answer = plat::messagebox(w, kStopQuestion, "Message", plat::kMbYesNo | plat::kMbIconWarning);
          abort = answer != plat::kIdNo || pdgen.closeasked;  // closed while the question was open
        }
        if (!abort) continue;
        stopped = true;
      } else if (result != kPdgenOk) {
        failures.push_back({&spec, result});
        char text[48];
        std::snprintf(text, sizeof text, "Save Error %d.", result);
        drawboth(w, [&](plat::Dc dc) { return plat::textout(dc, 10, y0 + h, text); });
      }
      break;
    }
    if (stopped) break;
  }

  // The elapsed time in whole seconds, as the start time was noted.
  const uint32_t elapsed = (plat::tickcount() - start) / 1000;
  std::string report = stopped ? "VORANDEL calculations stopped.\n"
                               : failures.empty() ? "VORANDEL calculations completed.\n"
                                                  : "VORANDEL calculations failed.\n";
  if (!failures.empty()) {
    report += "These support files could not be written in\n" + pdgen.progdir + ":\n";
    for (const Failure& f : failures) {
      char line[160];
      std::snprintf(line, sizeof line, "%s: %s (Save Error %d).\n", f.spec->name, failurereason(f.result), f.result);
      report += line;
    }
  }
  char timeline[64];
  std::snprintf(timeline, sizeof timeline, "Time taken was %.1f seconds.", static_cast<double>(elapsed));
  report += timeline;

  if (pdgen.closeasked || pdgen.quitseen) {
    // The user is leaving: no box, but the end still shows in the status line.
    plat::notestatus(report.c_str());
  } else {
    plat::messagebeep(0);
    plat::messagebox(w, report.c_str(), "Message",
                     plat::kMbOk | (failures.empty() ? plat::kMbIconInformation : plat::kMbIconWarning));
  }

  if (pdgen.statuswnd && plat::iswindow(pdgen.statuswnd)) plat::showwindow(pdgen.statuswnd, plat::kShowHide);
  pdgen.busy = 0;
  if (plat::iswindow(w)) {
    clearboth(w);
    plat::invalidaterect(w, nullptr, true);
  }

  if (!plat::iswindow(w)) {
    // The window was destroyed during the run and left its clean-up to the
    // run: release everything and end the program.
    releaseprogram();
    plat::postquitmessage(pdgen.quitseen ? pdgen.quitcode : 0);
    return;
  }
  if (pdgen.quitseen) plat::postquitmessage(pdgen.quitcode);
  if (pdgen.closeasked) plat::destroywindow(w);
}

}  // namespace vorandel
