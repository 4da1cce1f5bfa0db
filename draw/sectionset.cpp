// plotsections: the sections of one display stacked in a window, each with its title, unit text and legend.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/numeric.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "draw/sectiontexts.h"
#include "state/inversionsettings.h"

namespace {

// Titles of one section: resistivity, conductivity, and IP types 1 to 4.
struct Titles {
  const char* res;
  const char* cond;
  const char* ip[4];
};

// An IP type from 1 to 4 wins over the conductivity flag, and type 3 for example takes ip[2]; a
// type outside that range falls back to the conductivity or resistivity title.
const char* pick(const SectionSet& s, const Titles& t) {
  if (s.iptype >= 1 && s.iptype <= 4) return t.ip[s.iptype - 1];
  return s.conductivity == 1 ? t.cond : t.res;
}

// The long titles are taken when the model section is shown as well, the short ones otherwise. The
// IP titles are the same in both sets.
const Titles kMeasuredLong = {"Measured Apparent Resistivity Pseudosection", "Measured Apparent Conductivity Pseudosection",
                              {"Measured Chargeability", "Measured Metal Factor", "Measured PFE", "Measured Phase Angle"}};
const Titles kMeasuredShort = {"Meas. App. Resistivity Pseudosection", "Meas. App. Conduct. Pseudosection",
                               {"Measured Chargeability", "Measured Metal Factor", "Measured PFE", "Measured Phase Angle"}};
const Titles kCalculatedLong = {
    "Calculated Apparent Resistivity Pseudosection", "Calculated Apparent Conductivity Pseudosection",
    {"Calculated Chargeability", "Calculated Metal Factor", "Calculated PFE", "Calculated Phase Angle"}};
const Titles kCalculatedShort = {
    "Cal. App. Resistivity Pseudosection", "Cal. App. Conduct. Pseudosection",
    {"Calculated Chargeability", "Calculated Metal Factor", "Calculated PFE", "Calculated Phase Angle"}};
const Titles kModel = {"Inverse Model Resistivity Section", "Inverse Model Conductivity Section",
                       {"Inverse Model Chargeability Section", "Inverse Model Metal Factor Section",
                        "Inverse Model PFE Section", "Inverse Model Phase Angle Section"}};
const Titles kFirstModel = {"First data set Model Resistivity Section", "First data set Model Conductivity Section",
                            {"First data set Model Chargeability", "First data set Model Metal Factor",
                             "First data set Model PFE", "First data set Model Phase Angle"}};
const Titles kSecondModel = {"Second data set Model Resistivity Section", "Second data set Model Conductivity Section",
                             {"Second data set Model Chargeability", "Second data set Model Metal Factor",
                              "Second data set Model PFE", "Second data set Model Phase Angle"}};

// One section of the set: the common values, and who draws it.
class SetDrawer {
 public:
  // measure: find where each section's texts end without drawing.
  SetDrawer(const SectionSet& s, bool measure) : s_(s), measure_(measure) {
    // Pixels per unit of depth: the horizontal scale divided by vexag, or the horizontal scale
    // itself when vexag is 0 or below. With xspac 40, vexag 2 and depthextent 5 this is 20, so a2_
    // becomes 100 pixels.
    const float a1 = s.vexag > 0 ? s.xspac / s.vexag : s.xspac;
    a2_ = a1 * s.depthextent;
    float deepest = 0;
    // Depths count by magnitude, so their sign does not matter. Without datdepth, or with no data,
    // deepest stays 0 and so does maxdepth_.
    for (int k = 0; k < s.ndata && s.datdepth; ++k) deepest = std::max(deepest, std::fabs(s.datdepth[k]));
    maxdepth_ = a1 * deepest;
  }

  bool blocks() const { return dispset.modeldisplay != 0; }
  float a2() const { return a2_; }
  float maxdepth() const { return maxdepth_; }

  // A pseudosection at the datum points.
  int pseudo(int top, const char* title, const char* unit, const float* values, float* levels, int legend) {
    // The values base() sets are common to pseudosections and contoured models; what follows is
    // the datum geometry. The mode is fixed at 0 here, while model() passes on that of the set,
    // and rows are labelled by n only when nfactor is given.
    ContourSection c = base(top, title, unit, levels, legend);
    c.kind = s_.pseudokind;
    c.mode = 0;
    c.ndata = s_.ndata;
    c.datx = s_.datx;
    c.datdepth = s_.datdepth;
    c.values = values;
    c.nrows = s_.nrows;
    c.rowcount = s_.rowcount;
    c.nfactor = s_.nfactor;
    c.afactor = s_.afactor;
    c.labeln = s_.nfactor ? 1 : 0;
    return draw(c);
  }

  // A model section: blocks or contoured, with or without the title line.
  int model(int top, const char* title, const char* unit, const float* values, float* levels, int legend,
            bool titleline, float misfit) {
    // The same model arrays go into one of two structures, depending on the display setting. A
    // field added for one kind of drawing has to be filled in the other branch too if both are to
    // show it.
    if (blocks()) {
      BlockSection b;
      b.titleline = titleline ? 1 : 0;
      b.legend = legend;
      b.conductivity = s_.conductivity;
      b.mode = s_.mode;
      b.iptype = s_.iptype;
      b.iteration = s_.iteration;
      b.rms = misfit;
      b.title = title;
      b.unittext = unit;
      b.xelec = s_.xelec;
      b.nelectrodes = s_.nelectrodes;
      b.xfirst = s_.xfirst;
      b.spacing = s_.spacing;
      b.arraytype = s_.arraytype;
      b.xspac = s_.xspac;
      b.vexag = s_.vexag;
      b.left = s_.left;
      b.top = top;
      b.clientwidth = s_.clientwidth;
      b.nlayers = s_.nlayers;
      b.blocksperlayer = s_.blocksperlayer;
      b.nblocks = s_.nmodel;
      b.cornerx = s_.modelx;
      b.cornerz = s_.modeldepth;
      b.values = values;
      b.nlevels = s_.nlevels;
      b.levels = levels;
      b.colourmode = s_.colourmode;
      b.hdc = s_.hdc;
      b.brushes = s_.brushes;
      b.pens = s_.pens;
      // The structure is filled before the two passes part, so measuring and drawing start from
      // identical input.
      if (measure_) return plotlegendbottom(b);
      // Starts at top, so that is the row returned if the drawer leaves y as it is.
      int y = top;
      plotlegend(b, &y);
      return y;
    }
    ContourSection c = base(top, title, unit, levels, legend);
    c.kind = titleline ? kModelTitled : kModelPlain;
    c.model = 1;
    c.mode = s_.mode;
    // Replaces the errvalue that base() copied from the set, because the first of two time-lapse
    // models has a misfit of its own (errvalue1).
    c.errvalue = misfit;
    c.ndata = s_.nmodel;
    c.datx = s_.modelx;
    c.datdepth = s_.modeldepth;
    c.values = values;
    c.nrows = s_.nlayers;
    c.rowcount = s_.blocksperlayer;
    c.linex = s_.linex;
    c.linedepth = s_.linedepth;
    c.nline = s_.nline;
    return draw(c);
  }

 private:
  ContourSection base(int top, const char* title, const char* unit, float* levels, int legend) const {
    ContourSection c;
    c.contlines = s_.contlines;
    c.legend = legend;
    c.markdata = s_.markdata;
    c.conductivity = s_.conductivity;
    c.iptype = s_.iptype;
    c.abserr = s_.abserr;
    c.title = title;
    c.unittext = unit;
    c.errvalue = s_.errvalue;
    c.iteration = s_.iteration;
    c.xelec = s_.xelec;
    c.nelectrodes = s_.nelectrodes;
    c.xfirst = s_.xfirst;
    c.spacing = s_.spacing;
    c.arraytype = s_.arraytype;
    c.xspac = s_.xspac;
    c.vexag = s_.vexag;
    c.left = s_.left;
    c.top = top;
    c.clientwidth = s_.clientwidth;
    c.nlevels = s_.nlevels;
    c.levels = levels;
    c.colourmode = s_.colourmode;
    c.hwnd = s_.hwnd;
    c.hdc = s_.hdc;
    c.brushes = s_.brushes;
    c.pens = s_.pens;
    return c;
  }
  // The contoured counterpart of the two passes in model(): returns the row where the section's
  // texts end, measured or drawn.
  int draw(const ContourSection& c) const {
    if (measure_) return contourxyzbottom(c);
    int y = c.top;
    contourxyz(c, &y);
    return y;
  }

  // Held by reference, so the set must outlive the drawer; stack() keeps the drawer as a local for
  // this reason.
  const SectionSet& s_;
  const bool measure_;
  float a2_ = 0, maxdepth_ = 0;
};

// The unit text of the pseudosections and the model section.
std::string unittext(const SectionSet& s) {
  // Indexed by iptype - 1 like the IP titles. A null ipunit adds nothing, as building a
  // std::string from a null pointer would be undefined.
  static const char* const ip[4] = {"Chargeability in ", "Metal Factor in ", "Percent Frequency Effect in ",
                                    "Phase angle in "};
  if (s.iptype >= 1 && s.iptype <= 4) return std::string(ip[s.iptype - 1]) + (s.ipunit ? s.ipunit : "");
  return s.conductivity == 1 ? "Conductivity in siemen/meter" : "Resistivity in ohm.m";
}

// The sections drawn, or with measure only the rows they would end at.
int stack(const SectionSet& s, bool measure) {
  const int ch = s.charheight, cw = s.charwidth;
  const bool shown1 = s.shown[0] == 1, shown2 = s.shown[1] == 1, shown3 = s.shown[2] == 1;
  int top = s.top;
  // Three sections need room, so the stack starts two text lines higher, or one when four lines
  // would already reach top. With ch 16, a top of 80 becomes 48, and a top of 60 becomes 44.
  if (s.ndisp == 3) top -= 4 * ch >= top ? ch : 2 * ch;
  const std::string unit = unittext(s);
  // Selected in the measuring pass too, so both passes work with the same font in hdc.
  if (s.textfont) plat::selectobject(s.hdc, s.textfont);
  const std::string title = s.title ? s.title : "";
  // Centred by the average character width instead of the measured text: 20 characters of 8 pixels
  // in a width of 800 start at x 320.
  if (!measure) sectiontext::writetext(s.hdc, (s.clientwidth - cw * static_cast<int>(title.size())) / 2, 1, title);

  SetDrawer d(s, measure);
  const bool blocks = d.blocks();
  const bool ip = s.iptype != 0;
  // prev is the top of the section placed last and not its end, so each later position adds the
  // section's depth in pixels and the text lines between. y is the end of the latest section, and
  // stays at top when none is shown.
  int drawn = 0, prev = top, y = top;

  if (s.kind == kNormalDisplay) {
    if (shown1) {
      // The pseudosections and the model share s.levels, so the measured section carries a legend
      // only when it stands alone.
      const int legend = s.ndisp == 1 ? 1 : 0;
      if (!measure) tracelogf(traceflag, "1 bar %d ndisp %d\n", legend, s.ndisp);
      y = d.pseudo(top, pick(s, shown3 ? kMeasuredLong : kMeasuredShort), unit.c_str(), s.measured, s.levels, legend);
      prev = top;
      ++drawn;
    }
    if (shown2) {
      int t = top;
      // With doiparams at 1 the gap follows the deepest datum, otherwise the depth extent of the
      // set. With prev 48, ch 16, a depth extent of 100 pixels and contoured models, the section
      // starts at 48 + 48 + 6 + 100 = 202.
      if (drawn == 1)
        t = invset.doiparams == 1 ? iround(static_cast<float>(prev + 3 * ch + 2) + d.maxdepth())
                                       : iround(static_cast<float>(prev + 3 * ch + (blocks ? 2 : 6)) + d.a2());
      const int legend = s.ndisp <= 2 ? 1 : 0;
      if (!measure) tracelogf(traceflag, "2 bar %d ndisp %d\n", legend, s.ndisp);
      y = d.pseudo(t, pick(s, shown3 ? kCalculatedLong : kCalculatedShort), unit.c_str(), s.calculated, s.levels,
                   legend);
      prev = t;
      ++drawn;
    }
    if (shown3) {
      int t = top;
      // After a single section the full depth extent is used whatever doiparams says; only after
      // two does doiparams choose the deepest datum. Continuing from prev 202 with the same
      // numbers, the model starts at 100 + 64 + 202 + 10 = 376.
      if (drawn == 1) t = iround(d.a2() + static_cast<float>(4 * ch + prev + 10));
      else if (drawn > 1)
        t = invset.doiparams == 1 ? iround(d.maxdepth() + static_cast<float>(4 * ch + prev + 8))
                                       : iround(d.a2() + static_cast<float>(4 * ch + prev + (blocks ? 8 : 10)));
      std::string mtitle = pick(s, kModel), munit = unit;
      // A percentage change replaces both texts. For resistivity the section also moves down by a
      // line and 5 pixels, even when it is the first one.
      if (s.pctchange == 1) {
        mtitle = ip ? "% Change in model I.P. section" : "% Change in model resistivity section";
        munit = ip ? "Percentage change in model I.P." : "Percentage change in model resistivity";
        if (!ip) t += ch + 5;
      }
      y = d.model(t, mtitle.c_str(), munit.c_str(), s.model, s.levels, 1, true, s.errvalue);
    }
  } else if (s.kind == kLapseChange || s.kind == kLapseRatio || s.kind == kLapseDesaturation) {
    char suffix[64];
    if (shown1) {
      const double e1 = s.errvalue1;
      // The resistivity misfit is a fraction and the IP misfit is shown as it is: 0.052 gives " (%
      // RMS error 5.20%)", while an IP misfit of 5.2 gives " (% RMS error 5.20)". Each %% prints
      // one percent sign.
      std::snprintf(suffix, sizeof suffix, ip ? " (%% RMS error %.2f)" : " (%% RMS error %.2f%%)", ip ? e1 : 100 * e1);
      const std::string t1 = std::string(pick(s, kFirstModel)) + suffix;
      // In the time-lapse kinds s.measured and s.calculated hold the values of two models, so both
      // are drawn on the model geometry. Their misfit is in the title, so the separate title line
      // is left out.
      y = d.model(top - 6, t1.c_str(), unit.c_str(), s.measured, s.levels, s.ndisp == 1 ? 1 : 0, false, s.errvalue1);
      // Must be the same top - 6 that was drawn at, since the next section is placed from it.
      prev = top - 6;
      ++drawn;
    }
    if (shown2) {
      int t = top;
      if (drawn == 1) t = iround(static_cast<float>(prev + 3 * ch) + d.a2() + (blocks ? -2.0f : 2.0f));
      const double e = s.errvalue;
      std::snprintf(suffix, sizeof suffix, ip ? " (%% RMS error %.2f)" : " (%% RMS error %.2f%%)", ip ? e : 100 * e);
      const std::string t2 = std::string(pick(s, kSecondModel)) + suffix;
      // Has a legend even when a third section follows, because that one uses levels2 and this
      // legend explains s.levels.
      y = d.model(t, t2.c_str(), unit.c_str(), s.calculated, s.levels, 1, false, s.errvalue);
      prev = t;
      ++drawn;
    }
    if (shown3) {
      int t = top;
      // The gap is wider than between the two models, and one line more when only two sections are
      // displayed. With prev 192, ch 16, a depth of 100 pixels, contoured models and ndisp 3, this
      // gives 192 + 80 + 21 + 100 = 393.
      if (drawn > 0) t = iround(static_cast<float>(prev + 5 * ch + (blocks ? 13 : 21)) + d.a2()) + (s.ndisp == 2 ? ch : 0);
      const bool cond = s.conductivity == 1;
      const char* ctitle;
      const char* cunit;
      // Tested before the kind, so the choice between change, ratio and desaturation texts applies
      // to resistivity and conductivity data only.
      if (ip) {
        ctitle = "% Change in model I.P. section";
        cunit = "Percentage change in model I.P.";
      } else if (s.kind == kLapseChange) {
        ctitle = cond ? "% Change in model conductivity section" : "% Change in model resistivity section";
        cunit = cond ? "Percentage change in model conductivity" : "Percentage change in model resistivity";
      } else if (s.kind == kLapseRatio) {
        ctitle = cond ? "Model conductivity ratio section" : "Model resistivity ratio section";
        cunit = cond ? "Model conductivity ratio x 100" : "Model resistivity ratio x 100";
      } else {
        ctitle = "Percentage desaturation section";
        cunit = "Percentage desaturation";
      }
      y = d.model(t, ctitle, cunit, s.model, s.levels2, 1, true, s.errvalue);
    }
  } else {
    // Reached by every kind not named above. The measured section depends on ndisp being 3 here
    // and not on shown[0].
    if (s.ndisp == 3) {
      y = d.pseudo(top, pick(s, shown3 ? kMeasuredLong : kMeasuredShort), unit.c_str(), s.measured, s.levels, 0);
      prev = top;
      ++drawn;
    }
    if (shown3) {
      const int t = drawn > 0 ? iround(static_cast<float>(prev + 4 * ch + (blocks ? 2 : 4)) + d.a2()) : top;
      y = d.model(t, pick(s, kModel), unit.c_str(), s.model, s.levels, 1, true, s.errvalue);
      prev = t;
      ++drawn;
    }
    static const char* const dtitle[5] = {"Apparent Resistivity Difference Section",
                                          "Apparent Chargeability Difference Section",
                                          "Apparent Metal Factor Difference Section",
                                          "Apparent PFE Difference Section", "Apparent Phase Angle Difference Section"};
    static const char* const dunit[5] = {"Percentage difference in apparent resistivity",
                                         "Percentage difference in apparent chargeability",
                                         "Percentage difference in apparent metal factor",
                                         "Percentage difference in PFE", "Percentage difference in Phase Angle"};
    // Entry 0 is the resistivity text and 1 to 4 are the IP types; any other type is mapped to 0
    // to keep the index inside the tables.
    const int which = s.iptype >= 1 && s.iptype <= 4 ? s.iptype : 0;
    // With top 48, ch 16, a depth of 100 pixels and contoured models, the model starts at 48 + 64
    // + 4 + 100 = 216 and the difference section at 216 + 96 + 12 + 100 = 424.
    const int t = drawn > 0 ? iround(static_cast<float>(prev + 6 * ch + 12) + d.a2()) : top;
    // Drawn whatever the shown flags say, with its own levels and therefore its own legend.
    y = d.pseudo(t, dtitle[which], dunit[which], s.diffvalues, s.levels2, 1);
  }
  // Both passes changed the font, so both put the exit font back when there is one.
  if (s.exitfont) plat::selectobject(s.hdc, s.exitfont);
  return y;
}

}  // namespace

int plotsections(const SectionSet& s) { return stack(s, false); }

// Goes through the same layout as plotsections, so a change to a gap in stack() reaches both. It
// still selects fonts, so s.hdc must be valid here too.
int sectionsetbottom(const SectionSet& s) { return stack(s, true); }
