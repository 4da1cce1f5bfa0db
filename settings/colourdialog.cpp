// The colour editor: ColDiaProc edits a work copy of the colour table with three scroll bars and writes it back on OK.
#include <algorithm>
#include <cstdint>
#include <string>

#include "data/progress.h"
#include "data/textscan.h"
#include "settings/dialogs.h"
#include "settings/displaysettings.h"

namespace {

constexpr int kSwatches = 17;  // colour-table entries 0..16 are edited
constexpr int kOutlinePen = 19;

// The state of the open dialog (one at a time).
struct ColourEdit {
  uint32_t work[kToolCount];  // copy of colour-table entries 0..31
  int current = 0;            // entry being edited, 0..16
  int rgb[3] = {};            // its red, green and blue, 0..255
  int firstpaint = 0;         // -1 until the first paint has drawn the swatches
};
ColourEdit edit;

uint32_t joined(const int rgb[3]) {
  return static_cast<uint32_t>(rgb[0]) + 256u * static_cast<uint32_t>(rgb[1]) + 65536u * static_cast<uint32_t>(rgb[2]);
}

void takecomponents(uint32_t colour) {
  edit.rgb[0] = static_cast<int>(colour & 0xFF);
  edit.rgb[1] = static_cast<int>((colour >> 8) & 0xFF);
  edit.rgb[2] = static_cast<int>((colour >> 16) & 0xFF);
}

// A rectangle drawn into a control with a brush of the display tools (by
// palette index of the colour table) or, with colour given, a temporary
// solid brush of that colour; outlined with pen 19 for a swatch.
void drawinto(plat::Window dlg, int id, int right, int bottom, int tool, const uint32_t* colour, bool outline) {
  plat::Window c = plat::getdlgitem(dlg, id);
  if (!c) return;
  plat::Dc dc = plat::getdc(c);
  plat::Palette palette = makepalette(dispset.colourtable);
  plat::Palette oldpalette = plat::selectpalette(dc, palette);
  plat::realizepalette(dc);
  plat::Brush temporary = colour || !dispset.brushes[tool] ? plat::createsolidbrush(colour ? *colour : dispset.colourtable[tool]) : nullptr;
  plat::Brush oldbrush = plat::selectobject(dc, temporary ? temporary : dispset.brushes[tool]);
  plat::Pen pen = outline ? dispset.pens[kOutlinePen] : nullptr;
  plat::Pen temporarypen = outline && !pen ? plat::createpen(plat::PenStyle::solid, 1, dispset.colourtable[kOutlinePen]) : nullptr;
  plat::Pen oldpen = pen || temporarypen ? plat::selectobject(dc, pen ? pen : temporarypen) : nullptr;
  plat::rectangle(dc, 0, 0, right, bottom);
  if (oldpen) plat::selectobject(dc, oldpen);
  plat::selectobject(dc, oldbrush);
  plat::selectpalette(dc, oldpalette);
  if (temporary) plat::deleteobject(temporary);
  if (temporarypen) plat::deleteobject(temporarypen);
  plat::deleteobject(palette);
  plat::releasedc(c, dc);
  plat::validaterect(c, nullptr);
}

void drawswatch(plat::Window dlg, int s, const uint32_t* colour) {
  drawinto(dlg, kColourSwatchFirst + s, 20, 14, s, colour, true);
}
void drawpreview(plat::Window dlg, const uint32_t* colour) {
  drawinto(dlg, kColourPreview, 30, 15, edit.current, colour, false);
}

void shownumbers(plat::Window dlg) {
  plat::setdlgitemtext(dlg, kColourTitle, strf("Colour %d", edit.current + 1).c_str());
  for (int c = 0; c < 3; ++c) plat::setdlgitemtext(dlg, kColourNumberFirst + c, strf("%d", edit.rgb[c]).c_str());
}

void setbars(plat::Window dlg) {
  for (int c = 0; c < 3; ++c) plat::setscrollpos(plat::getdlgitem(dlg, kColourBarFirst + c), plat::kBarControl, edit.rgb[c]);
}

// Another swatch chosen: its colour as the work copy holds it, with a beep
// when that is an edit not yet in the palette.
void choose(plat::Window dlg, int k) {
  edit.current = k;
  plat::checkradiobutton(dlg, kColourRadioFirst, kColourRadioFirst + kSwatches - 1, kColourRadioFirst + k);
  takecomponents(edit.work[k]);
  shownumbers(dlg);
  setbars(dlg);
  if (edit.work[k] == dispset.colourtable[k]) {
    drawpreview(dlg, nullptr);
  } else {
    msgbeep();
    drawpreview(dlg, &edit.work[k]);
  }
}

// A scroll request on bar c: the new component, the work colour and its drawings.
void scroll(plat::Window dlg, int c, unsigned code, int position) {
  int v = edit.rgb[c];
  switch (code) {
    case plat::kScrollLineUp: v -= 1; break;
    case plat::kScrollLineDown: v += 1; break;
    case plat::kScrollPageUp: v -= 16; break;
    case plat::kScrollPageDown: v += 16; break;
    case plat::kScrollTop: v = 0; break;
    case plat::kScrollBottom: v = 255; break;
    case plat::kScrollThumbPosition:
    case plat::kScrollThumbTrack: v = position; break;
    default: break;
  }
  edit.rgb[c] = std::clamp(v, 0, 255);
  plat::setscrollpos(plat::getdlgitem(dlg, kColourBarFirst + c), plat::kBarControl, edit.rgb[c]);
  shownumbers(dlg);
  edit.work[edit.current] = joined(edit.rgb);
  drawpreview(dlg, &edit.work[edit.current]);
  drawswatch(dlg, edit.current, &edit.work[edit.current]);
}

}  // namespace

intptr_t ColDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
  switch (msg) {
    case plat::kMsgInitDialog:
      std::copy(dispset.colourtable, dispset.colourtable + kToolCount, edit.work);
      edit.current = 0;
      takecomponents(edit.work[0]);
      for (int c = 0; c < 3; ++c) {
        plat::Window bar = plat::getdlgitem(dlg, kColourBarFirst + c);
        plat::setscrollrange(bar, plat::kBarControl, 0, 255, false);
        plat::setscrollpos(bar, plat::kBarControl, edit.rgb[c], true);
      }
      plat::checkradiobutton(dlg, kColourRadioFirst, kColourRadioFirst + kSwatches - 1, kColourRadioFirst);
      edit.firstpaint = -1;
      return 1;
    case plat::kMsgPaint:
      if (edit.firstpaint != -1) return 0;
      edit.firstpaint = 0;
      for (int s = 0; s < kSwatches; ++s) drawswatch(dlg, s, nullptr);
      shownumbers(dlg);
      drawpreview(dlg, nullptr);
      return 0;
    case plat::kMsgVScroll: {
      plat::Window bar = reinterpret_cast<plat::Window>(lp);
      const int c = bar ? plat::getdlgctrlid(bar) - kColourBarFirst : -1;
      if (c < 0 || c > 2) return 0;
      scroll(dlg, c, plat::loword(wp), static_cast<int>(plat::hiword(wp)));
      return 1;
    }
    case plat::kMsgCommand: {
      if (plat::hiword(wp) != plat::kNotifyClicked) return 0;
      const int id = static_cast<int>(plat::loword(wp));
      if (id >= kColourRadioFirst && id < kColourRadioFirst + kSwatches) {
        choose(dlg, id - kColourRadioFirst);
        return 1;
      }
      if (id == plat::kIdOk) {
        std::copy(edit.work, edit.work + kToolCount, dispset.colourtable);
        dlgresult = 1;
        plat::enddialog(dlg, 1);
        return 1;
      }
      if (id == plat::kIdCancel) {
        dlgresult = 2;
        plat::enddialog(dlg, 0);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}
