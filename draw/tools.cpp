// The drawing tools of the windows: fonts, the palette of the colour table, brushes and pens by palette index, pattern brushes and the flood-fill probe.
//
// Sections: 1 fonts and screen colours, 2 palette and solid tools, 3 pattern
// brushes and the probe, 4 the main window's set, 5 the display windows' set.
#include <algorithm>

#include "data/progress.h"
#include "draw/draw.h"
#include "draw/fontheights.h"

// ---- 1. fonts and screen colours ----------------------------------------------------

int makefonts(plat::Dc hdc, int height, DisplaySettings& ds) {
  const int weight = ds.fontbold ? 700 : 500;
  return makefontset(hdc, FontSpec{height, height, weight, weight}, ds);
}

// Both new fonts are created before the old ones are released, so a failure returns 1 with ds and
// its fonts unchanged. On success hdc is left with the fixed font selected, while charheight and
// charwidth describe the text font.
int makefontset(plat::Dc hdc, const FontSpec& spec, DisplaySettings& ds) {
  static const char* const kFaces[] = {"Arial", nullptr, "Courier New", "Times New Roman"};
  // A choice outside 0 to 3 falls back to Arial. Choice 1 has no face name because it takes the
  // stock font and ignores the requested height and weight.
  const int choice = ds.fontchoice >= 0 && ds.fontchoice <= 3 ? ds.fontchoice : 0;
  plat::Font text = choice == 1 ? plat::stockfont(plat::StockFont::systemfixed)
                                : plat::createfont(kFaces[choice], spec.textheight, spec.textweight);
  plat::Font symbol = plat::createfont("Symbol", spec.symbolheight, spec.symbolweight);
  if (!text || !symbol) {
    if (text) plat::deleteobject(text);
    if (symbol) plat::deleteobject(symbol);
    return 1;
  }
  // This has to precede the assignments below: it deletes whatever ds holds and sets both handles
  // to null, so run later it would destroy the new fonts.
  deletefonts(hdc, ds);
  ds.textfont = text;
  ds.symbolfont = symbol;
  ds.fixedfont = plat::stockfont(plat::StockFont::systemfixed);
  plat::selectobject(hdc, ds.textfont);
  plat::TextMetrics tm;
  plat::gettextmetrics(hdc, &tm);
  ds.charheight = tm.height;
  ds.charwidth = tm.avecharwidth;
  plat::selectobject(hdc, ds.fixedfont);
  return 0;
}

// Steps the height up to an even size between 16 and 22: 17 gives 18, 18 and 19 give 20, and
// anything from 20 on gives 22.
int systemsymbolheight(int t) { return t <= 16 ? 16 : t == 17 ? 18 : t <= 19 ? 20 : 22; }

// Heights by the client height; Courier New's Symbol font one step smaller;
// the system font's Symbol font by that font's own height.
void remakefonts(plat::Window w, plat::Dc dc) {
  DisplaySettings& ds = dispset;
  plat::Rect client;
  plat::getclientrect(w, &client);
  const int clientheight = client.height();
  const int height = clientheight > 780 ? 18 : clientheight > 520 ? 16 : 14;
  const int weight = ds.fontbold == 1 ? 700 : 500;
  // Both omega settings are reset on each call, so that a change away from the system font also
  // drops its shift of 1.
  ds.omegachar = 'W';
  ds.omegashift = 0;
  FontSpec spec{height, height, weight, weight};
  if (ds.fontchoice == 1) {
    // Text metrics describe the font selected at that moment, so the system font goes in first;
    // its height, not the window's, then sizes the Symbol font.
    plat::selectobject(dc, plat::stockfont(plat::StockFont::systemfixed));
    plat::TextMetrics tm;
    plat::gettextmetrics(dc, &tm);
    spec.symbolheight = systemsymbolheight(tm.height);
    spec.symbolweight = 700;
    ds.omegashift = 1;
  } else if (ds.fontchoice == 2) {
    // Height 18 becomes 16 and 16 becomes 14, but 14 stays 14, the smallest size used here.
    spec.symbolheight = height == 18 ? 16 : 14;
  }
  makefontset(dc, spec, ds);
}

// The stock font is selected first because a font should not be deleted while a device context
// holds it. With a null hdc that step is skipped, so the caller must know the fonts are not in
// use. The cleared handles make a second call harmless.
void deletefonts(plat::Dc hdc, DisplaySettings& ds) {
  if (hdc) plat::selectobject(hdc, plat::stockfont(plat::StockFont::systemfixed));
  // Stock fonts (the system font of choice 1) are never deleted by the layer.
  if (ds.textfont) plat::deleteobject(ds.textfont);
  if (ds.symbolfont) plat::deleteobject(ds.symbolfont);
  ds.textfont = nullptr;
  ds.symbolfont = nullptr;
}

// Takes the larger of the two device figures; when neither is positive, for example 0 and -1, the
// count is set to 4096.
int screencolours(plat::Dc hdc) {
  const int n = std::max(plat::getdevicecaps(hdc, plat::DeviceCap::palettesize),
                         plat::getdevicecaps(hdc, plat::DeviceCap::colours));
  return n > 0 ? n : 4096;
}

// ---- 2. palette and solid tools -------------------------------------------------------

void selectownpalette(plat::Dc hdc, plat::Palette palette, DisplaySettings& ds) {
  plat::Palette old = plat::selectpalette(hdc, palette);
  // Only the first palette replaced is remembered, since later calls get back one of the program's
  // own. deletetools reselects this one before it deletes a palette.
  if (!ds.hpalette) ds.hpalette = old;
  plat::realizepalette(hdc);
}

// Overwrites the handles without releasing them, so callers run deletetools first. A failed
// creation does not stop the loop: the remaining entries are still made and 1 is returned.
int makesolidtools(plat::Brush* brushes, plat::Pen* pens) {
  int failed = 0;
  for (int i = 0; i < kToolCount; ++i) {
    brushes[i] = plat::createsolidbrush(plat::paletteindex(i));
    pens[i] = plat::createpen(plat::PenStyle::solid, 1, plat::paletteindex(i));
    if (!brushes[i] || !pens[i]) failed = 1;
  }
  return failed;
}

// Releases one set of brushes, pens and palette; each of the three pointers may be null. Entries
// are set to null as they go, so the function can run before the first creation and again after a
// deletion.
void deletetools(plat::Dc hdc, const DisplaySettings& ds, plat::Brush* brushes, plat::Pen* pens,
                 plat::Palette* palette) {
  // Nothing of the program may stay selected while it is deleted.
  if (hdc) {
    plat::selectobject(hdc, plat::stockpen(plat::StockPen::black));
    plat::selectobject(hdc, plat::stockbrush(plat::StockBrush::white));
    if (ds.hpalette) plat::selectpalette(hdc, ds.hpalette);
  }
  for (int i = 0; i < kToolCount; ++i) {
    if (brushes && brushes[i]) plat::deleteobject(brushes[i]);
    if (pens && pens[i]) plat::deleteobject(pens[i]);
    if (brushes) brushes[i] = nullptr;
    if (pens) pens[i] = nullptr;
  }
  if (palette && *palette) {
    plat::deleteobject(*palette);
    *palette = nullptr;
  }
}

// ---- 3. pattern brushes and the probe ----------------------------------------------------

int setpatternbrushes(const uint16_t (*patterns)[8], int n, plat::Brush* brushes) {
  // Replaces just the first n brushes, at most kToolCount; those after them stay solid. An old
  // brush is deleted here, so it must not be selected in a device context.
  int failed = 0;
  for (int i = 0; i < n && i < kToolCount; ++i) {
    if (brushes[i]) plat::deleteobject(brushes[i]);
    brushes[i] = plat::createpatternbrush(patterns[i]);
    if (!brushes[i]) failed = 1;
  }
  return failed;
}

// In other colour modes nothing changes: the brushes stay solid, ds.npatterns keeps its earlier
// value and the result is 0.
int usepatterns(int colourmode, DisplaySettings& ds, plat::Brush* brushes) {
  if (colourmode == kBlackWhiteMode) ds.npatterns = bwpatterns(ds.patterns);
  else if (colourmode == kHalftoneMode) ds.npatterns = bwpatterns2(ds.patterns);
  else return 0;
  return setpatternbrushes(ds.patterns, ds.npatterns, brushes);
}

// Returns 1 when the flood fill did not leave black, and 0 when it did or when the mode uses no
// patterns. It draws on hdc itself, so it belongs before the real drawing.
int fillprobetest(plat::Window w, plat::Dc hdc, const plat::Brush* brushes, int npatterns, int colourmode) {
  if ((colourmode != kBlackWhiteMode && colourmode != kHalftoneMode) || npatterns < 1) return 0;
  // The last pattern is solid black: a flood fill with it must leave black
  // where it started, or the fills of the sections use the fill brushes.
  plat::rectangle(hdc, 10, 10, 20, 20);
  // A surface fill spreads over the colour it is given, so the colour is read from the middle of
  // the test square rather than assumed.
  const plat::Colour inside = plat::getpixel(hdc, 15, 15);
  plat::Brush old = plat::selectobject(hdc, brushes[npatterns - 1]);
  plat::floodfill(hdc, 15, 15, inside, plat::FloodType::surface);
  const int probe = plat::getpixel(hdc, 15, 15) != plat::kBlack ? 1 : 0;
  if (old) plat::selectobject(hdc, old);
  if (w) clearpaint(w);
  return probe;
}

// ---- 4. the main window's set ------------------------------------------------------------

int makeframecolours(plat::Dc hdc, DisplaySettings& ds) {
  deletetools(hdc, ds, ds.framebrushes, ds.framepens, &ds.framepalette);
  if (ds.dashpen) plat::deleteobject(ds.dashpen);
  ds.framepalette = makepalette(ds.colourtable);
  if (!ds.framepalette) return 1;
  selectownpalette(hdc, ds.framepalette, ds);
  int failed = makesolidtools(ds.framebrushes, ds.framepens);
  ds.dashpen = plat::createpen(plat::PenStyle::dash, 1, plat::paletteindex(kBlackPenIndex));
  if (!ds.dashpen) failed = 1;
  return failed;
}

// A font failure does not keep the colours from being made; the result is 1 if either part failed.
int makeframetools(plat::Dc hdc, int fontheight, DisplaySettings& ds) {
  int failed = makefonts(hdc, fontheight, ds);
  ds.numcolours = screencolours(hdc);
  if (makeframecolours(hdc, ds)) failed = 1;
  return failed;
}

void deleteframetools(plat::Dc hdc, DisplaySettings& ds) {
  // Comes first because it selects the stock black pen, which also takes the dash pen out of hdc
  // before that is deleted.
  deletetools(hdc, ds, ds.framebrushes, ds.framepens, &ds.framepalette);
  if (ds.dashpen) plat::deleteobject(ds.dashpen);
  ds.dashpen = nullptr;
  deletefonts(hdc, ds);
}

// ---- 5. the display windows' set -----------------------------------------------------------

int makedisplaytools(plat::Window w, plat::Dc hdc, DisplaySettings& ds, plat::Palette* palette) {
  // The old set goes first, since the steps below overwrite its handles. The order after that
  // matters too: solid brushes fill the whole array, patterns replace the first of them, and the
  // probe needs the last pattern brush and the new npatterns.
  deletetools(hdc, ds, ds.brushes, ds.pens, palette);
  *palette = makepalette(ds.colourtable);
  if (!*palette) return 1;
  selectownpalette(hdc, *palette, ds);
  int failed = makesolidtools(ds.brushes, ds.pens);
  if (usepatterns(ds.colourmode, ds, ds.brushes)) failed = 1;
  ds.fillprobe = fillprobetest(w, hdc, ds.brushes, ds.npatterns, ds.colourmode);
  return failed;
}

void deletedisplaytools(plat::Dc hdc, DisplaySettings& ds, plat::Palette* palette) {
  deletetools(hdc, ds, ds.brushes, ds.pens, palette);
  // The fill brushes are a separate array that deletetools does not receive, so they are released
  // here, after it has put a stock brush into hdc.
  for (plat::Brush& b : ds.fillbrushes) {
    if (b) plat::deleteobject(b);
    b = nullptr;
  }
}
