// The closing sections of results files read back: trailers written by
// printtrailer after a run's blocks, checked against the tests' own scanner
// of the closing sections (trailerscan), with LF and CR LF line ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/numeric.h"
#include "display/readifileitestutil.h"
#include "display/resultsruns.h"
#include "invert/trailerscan.h"

namespace {

using readitest::ReaderFixture;
using readitest::WrittenRun;
namespace hl = plat::headless;

// A written run with everything its trailer points into.
struct TrailerCase : WrittenRun {
  // The trailer keeps bare pointers into these vectors, so they live as long as the case itself. A
  // copied TrailerCase would still point into the original's storage, which is why the helpers
  // take it by reference.
  std::vector<float> elecx, elecz, xtopow, ztopow, sc1, sc2, scelec, shift, waterelec, sens;
  size_t trailerat = 0;  // size of the file before the trailer

  // Calls on a case follow a fixed order: this run is written first, the setters below then fill
  // the trailer, and close() appends it. bothendings() counts on the two iterations written here.
  TrailerCase() {
    read(readitest::wennerline());
    layers({0.5f, 1.0f, 1.6f}, {{3, 5, 7, 9, 11}, {4, 8, 12}, {}, {7}});
    write(2);
  }
  // Four topography points and every table of the modelling type tcal.
  void topography(int tcal, bool global) {
    // Everything below goes into the run's own survey data, which water() and scanned() read again
    // later.
    SurveyData& sd = s();
    const int iss = sd.iss;
    sd.ntopo = 4;
    sd.tflag = 1;
    sd.xtelec1 = 1;
    sd.gcoord = global ? 1 : 0;
    const float x[] = {10, 20, 30, 36}, z[] = {5, 5.5f, 6.25f, 7};
    for (size_t k = 0; k < 4; ++k) {
      sd.xtopo[k] = x[k];
      sd.ztopo[k] = z[k];
      sd.xglobal[k] = 1000.25f + k;
      sd.yglobal[k] = 2000.5f + k;
    }
    // elecx, elecz and scelec are filled in the same pass, so entry 0 of each belongs to the last
    // electrode. With k = 3 the three values are 16, 5.375 and 0.75, and they must stay at one
    // index.
    for (int k = iss - 1; k >= 0; --k) {  // last electrode first
      elecx.push_back(10.0f + 2.0f * k);
      elecz.push_back(5.0f + 0.125f * k);
      scelec.push_back(0.25f * k);
    }
    xtopow = {-1, 0, 1, 2};
    ztopow = {0, 0.25f, -0.25f, 0.5f};
    sc1 = {0, 1, 2.5f, 3};
    sc2 = {0.125f, -0.25f, 0, 0.5f};
    const int nl = g.nlayers;
    // One row per electrode with nl + 1 columns, stored row by row. The third electrode's second
    // column is 0.01 * 3 + 0.1 * 1 = 0.13, so a slip of one row changes a value by 0.01 and a slip
    // of one column by 0.1.
    for (int i = 0; i < iss; ++i)
      for (int j = 0; j <= nl; ++j) shift.push_back(0.01f * (i + 1) + 0.1f * j);
    trailer.tcal = tcal;
    TrailerModelling& m = trailer.topo;
    // The addresses are taken after the last push_back into each vector, since growing a vector
    // may move its storage and leave the pointer dangling. Calling topography() twice on one case
    // would also append a second set of electrodes behind the first.
    m.elecx = elecx.data();
    m.elecz = elecz.data();
    m.xtopow = xtopow.data();
    m.ztopow = ztopow.data();
    m.sctable1 = sc1.data();
    m.sctable2 = sc2.data();
    m.scelec = scelec.data();
    m.scparam1 = 2.5f;
    m.scparam2 = -0.75f;
    m.scscale = 1.25f;
    m.trendx0 = 1.5f;
    m.trendz0 = 10.25f;
    m.trendangle = 0.0625f;
    m.shift = shift.data();
    m.meshdamp = 0.375f;
    set.topodamp = 2.5f;
  }
  void regions() {
    SurveyData& sd = s();
    sd.nregions = 2;
    // The corners of both polygons lie back to back: a rectangle of four, (12,1) to (12,3), then a
    // triangle from (20,0). regnvert splits them as 4 + 3 = 7, so the eighth pair only fills up
    // the array.
    const float rx[] = {12, 16, 16, 12, 20, 24, 22, 0}, rz[] = {1, 1, 3, 3, 0, 0, 2, 0};
    for (size_t k = 0; k < 8; ++k) sd.regx[k] = rx[k], sd.regz[k] = rz[k];
    sd.regnvert[0] = 4;
    sd.regnvert[1] = 3;
    sd.regres[0] = 150;
    sd.regres[1] = 20.5f;
    sd.regweight[0] = 10;
    sd.regweight[1] = 2;
  }
  // The loop over the topography points runs to sd.ntopo, so topography() has to come first;
  // otherwise the resistivities at the points would not be set for its four points.
  void water(int type) {
    SurveyData& sd = s();
    trailer.wkflag = type;
    sd.rwater = 25.5f;
    sd.wposa = 1.5f;
    sd.wposb = 20;
    sd.welev = 3.25f;
    for (int k = 0; k < sd.ntopo; ++k) sd.wdres[k] = 20.0f + k;
    for (int k = 0; k < sd.iss; ++k) waterelec.push_back(30.0f + 0.5f * k);
    trailer.topo.waterelec = waterelec.data();
  }
  // Two tables of nb values share one vector, the second starting at index nb. Block 3, counted
  // from 0, gets 1 / 4 = 0.25 in the first and 5 + 7.5 = 12.5 in the second. The pointer is taken
  // once both are complete.
  void sensitivities() {
    const int nb = g.nblocks;
    for (int b = 0; b < nb; ++b) sens.push_back(1.0f / (b + 1));
    for (int b = 0; b < nb; ++b) sens.push_back(5.0f + 2.5f * b);
    trailer.senscomputed = 1;
    trailer.blocksens = sens.data();
    trailer.avgsens = 0.5f;
  }
  void close() {
    // The size has to be taken before appending, as it is the offset where the scanner starts.
    // Text added earlier with appendtext() therefore lies outside what scanned() looks at.
    trailerat = servicestest::filebytes(path).size();
    appendtrailer();
  }
  std::vector<unsigned char> bytes() const { return servicestest::filebytes(path); }
  trailerscan::Trailer scanned() const {
    trailerscan::Layout lay;
    lay.iss = in.s.iss;
    lay.nlayers = g.nlayers;
    lay.nblocks = g.nblocks;
    // IP may come from the survey or be switched on in the trailer alone, as the kalvrn8 case
    // does, and either one gives the scanner the IP layout.
    lay.ipflag = in.s.ipflag == 1 || trailer.iptype != 0 ? 1 : 0;
    return trailerscan::scan(bytes(), trailerat, lay);
  }
};

// Compares two independent readings of the same bytes: the display reader's state in w and the
// scanner's Trailer. Expected values come mostly from the scanner, so they carry the rounding of
// the printed file.
class ReadClosing : public ReaderFixture {
 protected:
  // Reads the case's file as written (CR LF), then with LF line ends, and
  // checks each read with check().
  template <class Check>
  void bothendings(const TrailerCase& c, Check check) {
    const std::vector<unsigned char> b = c.bytes();
    const std::string text(b.begin(), b.end());
    std::string lf;
    for (char ch : text)
      if (ch != '\r') lf += ch;
    const std::string* texts[] = {&text, &lf};
    for (const std::string* t : texts) {
      // The label goes by the address of the string, not its content. A failed ASSERT inside
      // check() leaves just that callback, so the LF text is still read after a failure with CR
      // LF.
      SCOPED_TRACE(t == &text ? "CR LF" : "LF");
      ASSERT_EQ(readtext(*t), 0) << hl::transcripttext();
      ASSERT_EQ(w.mdata, 24);
      ASSERT_EQ(w.niter, 2);
      check();
    }
  }
  // The sections the reader found, in the scanner's terms.
  std::vector<std::string> found(const trailerscan::Trailer& t) const {
    // The result is compared as a whole vector with the scanner's sections, so order counts as
    // well as presence. With regions, water and sensitivities set, tcal 4 gives TOPO, DAMP, M, W,
    // B, while tcal 0 has no method entry between TOPO and M.
    std::vector<std::string> out;
    if (w.tflag != 0 || w.ntopo != 0) out.push_back("TOPO");
    static const char* methods[] = {"", "PARA", "FINI", "WATE", "DAMP", "SCHW"};
    if (w.topomethod > 0) out.push_back(methods[w.topomethod]);
    if (hasline("Model parameters fixed.")) out.push_back("M");
    if (w.wkflag != 0) out.push_back("W");
    if (w.senspresent) out.push_back("B");
    (void)t;
    return out;
  }
  void sameelectrodes(const trailerscan::Trailer& t, bool global) {
    // The count is asserted first because the loop indexes the scanned rows by w.nelec.
    ASSERT_EQ(static_cast<int>(t.electrodes.size()), w.nelec);
    for (int j = 0; j < w.nelec; ++j) {
      const std::vector<float>& e = t.electrodes[j];
      EXPECT_NEAR(w.xelec[j], e[0], 1e-4) << j;
      EXPECT_NEAR(w.yelec[j], e[1], 1e-4) << j;
      // Global coordinates are taken from the end of the row, since tcal 1 puts the half-plane x
      // in between: they are then columns 3 and 4 of five.
      if (global) {
        EXPECT_NEAR(w.longitude[j], e[e.size() - 2], 0.005) << j;
        EXPECT_NEAR(w.latitude[j], e[e.size() - 1], 0.005) << j;
      }
    }
  }
};

TEST_F(ReadClosing, TopographyOfEveryModellingType) {
  for (const bool global : {false, true})
    for (const int tcal : {0, 1, 2, 3, 4, 5}) {
      SCOPED_TRACE("tcal " + std::to_string(tcal) + (global ? " global" : ""));
      TrailerCase c;
      // Regions, water and sensitivities are added to each case so that a method section read one
      // line too short or too long would upset what comes after it.
      c.topography(tcal, global);
      c.regions();
      c.water(1);
      c.sensitivities();
      c.close();
      const trailerscan::Trailer t = c.scanned();
      bothendings(c, [&] {
        EXPECT_EQ(found(t), t.sections);
        EXPECT_EQ(w.tflag, t.tflag);
        ASSERT_EQ(w.ntopo, t.ntopo);
        EXPECT_EQ(w.globalflag, global ? 1 : 0);
        EXPECT_EQ(w.topoint, t.xtelec1);
        for (int k = 0; k < w.ntopo; ++k) {
          EXPECT_NEAR(w.xtopo[k], t.points[k][0], 0.005);
          EXPECT_NEAR(w.ztopo[k], t.points[k][1], 0.005);
        }
        const int expected[] = {0, 1, 2, 3, 4, 5};
        EXPECT_EQ(w.topomethod, expected[tcal]);
        // These two types have no trend line to compare with, so the constants must be exactly
        // zero. w is reused for the second read, which must leave them zero again.
        if (tcal == 0 || tcal == 3) {
          EXPECT_EQ(w.topoc1, 0.0f);
          EXPECT_EQ(w.topoc2, 0.0f);
        } else {
          EXPECT_NEAR(w.topoc1, t.trend[0], 1e-5);
          EXPECT_NEAR(w.topoc2, t.trend[1], 1e-5);
          EXPECT_NEAR(w.topoc3, t.trend[2], 1e-5);
        }
        if (tcal != 0) sameelectrodes(t, global);
        if (tcal == 1) {
          for (int k = 0; k < w.ntopo; ++k) {
            EXPECT_NEAR(w.topot1[k], t.sctable[k][0], 1e-5);
            EXPECT_NEAR(w.topot4[k], t.sctable[k][3], 1e-5);
          }
          EXPECT_NEAR(w.trenda, t.scparams[0], 1e-5);
          EXPECT_NEAR(w.trendb, t.scparams[1], 1e-5);
          EXPECT_NEAR(w.scscale, t.scparams[2], 1e-5);
          for (int j = 0; j < w.nelec; ++j) EXPECT_NEAR(w.elect3[j], t.electrodes[j][2], 1e-6);
        }
        if (tcal == 4 || tcal == 5) {
          // shiftmat is stored by columns with a leading dimension set by the reader's capacity,
          // not by the electrode count, and cmidx counts from 1. The scanned table starts with the
          // extra row, which the reader keeps behind the electrodes at row nelec + 1; electrode j
          // is scanned row j.
          const int ld = displayshiftld(w.cap), nl = w.geom.nlayers;
          ASSERT_EQ(static_cast<int>(t.shift.size()), w.nelec + 1);
          for (int c2 = 1; c2 <= nl + 1; ++c2) {
            EXPECT_NEAR(w.shiftmat[cmidx(w.nelec + 1, c2, ld)], t.shift[0][c2], 1e-4) << "extra row";
            for (int j = 1; j <= w.nelec; ++j)
              EXPECT_NEAR(w.shiftmat[cmidx(j, c2, ld)], t.shift[j][c2], 1e-4) << j << "," << c2;
          }
          EXPECT_NEAR(w.topodamp, t.meshdamp, 1e-4);
        }
        // What follows the topography is still found.
        EXPECT_EQ(w.wkflag, 1);
        EXPECT_NEAR(w.rwater, 25.5f, 0.005);
        EXPECT_EQ(w.senspresent, 1);
      });
    }
}

TEST_F(ReadClosing, WaterLayersOfEveryType) {
  struct Case {
    int type;
    bool global;
    bool ip8;  // kalvrn8 with IP: the water's IP value second, and type 1 written
  };
  for (const Case& k : {Case{1, false, false}, Case{2, false, false}, Case{3, false, false}, Case{3, true, false},
                        Case{2, false, true}}) {
    SCOPED_TRACE("water type " + std::to_string(k.type) + (k.global ? " global" : "") + (k.ip8 ? " kalvrn8" : ""));
    TrailerCase c;
    // Type 3 has values per point and per electrode and is run with modelling type 3; the other
    // types run with tcal 0.
    c.topography(k.type == 3 ? 3 : 0, k.global);
    if (k.ip8) {
      c.trailer.variant = TrailerVariant::kalvrn8;
      c.trailer.iptype = 1;
      c.s().ipwater = 0.025f;
    }
    c.water(k.type);
    c.sensitivities();
    c.close();
    const trailerscan::Trailer t = c.scanned();
    bothendings(c, [&] {
      EXPECT_EQ(found(t), t.sections);
      // The expected type is the one found in the file, not k.type, because the kalvrn8 case asks
      // for type 2 and has type 1 written.
      EXPECT_EQ(w.wkflag, t.watertype);
      // For type 3 the value sits in the last column, whether or not global coordinates precede
      // it. The single resistivity is then checked against the first point's value, and waterp4 is
      // zero.
      if (t.watertype == 3) {
        for (int p = 0; p < w.ntopo; ++p) EXPECT_NEAR(w.waterz[p], t.waterpoints[p].back(), 1e-5);
        for (int j = 0; j < w.nelec; ++j) EXPECT_NEAR(w.waterelec[j], t.waterelectrodes[j].back(), 1e-5);
        EXPECT_NEAR(w.rwater, t.waterpoints[0].back(), 1e-5);
        EXPECT_EQ(w.waterp4, 0.0f);
      } else {
        EXPECT_NEAR(w.rwater, 25.5f, 0.005);
        EXPECT_NEAR(w.waterp2, 1.5f, 0.005);  // lengths in unit spacings (written in metres)
        EXPECT_NEAR(w.waterp3, 20.0f, 0.005);
        EXPECT_NEAR(w.waterp4, 3.25f, 0.005);
      }
      EXPECT_EQ(w.senspresent, 1);
    });
  }
}

// Electrode lines listed from the highest x down are turned round whole:
// the half-plane x and the global coordinates stay with their electrodes.
TEST_F(ReadClosing, ElectrodeLinesTurnedRoundKeepTheirColumns) {
  TrailerCase c;
  c.topography(1, true);
  SurveyData& sd = c.s();
  // topography() sets global coordinates for the first four entries alone. Here each electrode
  // gets its own pair, with y in steps of 2 and x in steps of 1, so a coordinate left behind in
  // the turn shows up.
  for (int k = 0; k < sd.iss; ++k) {
    sd.xglobal[k] = 1000.25f + static_cast<float>(k);
    sd.yglobal[k] = 2000.5f + 2.0f * static_cast<float>(k);
  }
  // Kept first electrode first, the trailer lists them last first.
  std::reverse(c.elecx.begin(), c.elecx.end());
  // The three arrays are turned together to keep each electrode's values at one index, and in
  // place, so the trailer's pointers still hold.
  std::reverse(c.elecz.begin(), c.elecz.end());
  std::reverse(c.scelec.begin(), c.scelec.end());
  c.close();
  const trailerscan::Trailer t = c.scanned();
  ASSERT_EQ(static_cast<int>(t.electrodes.size()), sd.iss);
  // Makes sure the file does run from high x to low; otherwise there would be nothing to turn
  // round.
  ASSERT_GT(t.electrodes.front()[0], t.electrodes.back()[0]);
  bothendings(c, [&] {
    ASSERT_EQ(w.nelec, sd.iss);
    for (int j = 0; j < w.nelec; ++j) {
      // Reader electrode j is file row nelec - 1 - j, so j = 0 takes the last row. The columns are
      // x, z, half-plane x and the two global coordinates.
      const std::vector<float>& row = t.electrodes[static_cast<size_t>(w.nelec - 1 - j)];
      EXPECT_NEAR(w.xelec[j], row[0], 1e-4) << j;
      EXPECT_NEAR(w.yelec[j], row[1], 1e-4) << j;
      EXPECT_NEAR(w.elect3[j], row[2], 1e-6) << j;
      EXPECT_NEAR(w.longitude[j], row[3], 0.005) << j;
      EXPECT_NEAR(w.latitude[j], row[4], 0.005) << j;
    }
  });
}

TEST_F(ReadClosing, SensitivityTableAndReferenceModel) {
  TrailerCase c;
  // Goes in between the iterations and the trailer, so it must be appended before close().
  c.appendtext("REFERENCE MODEL USED\r\nResistivity of the reference model\r\nin ohm.m\r\n45.5\r\n");
  c.sensitivities();
  c.close();
  const trailerscan::Trailer t = c.scanned();
  bothendings(c, [&] {
    EXPECT_FLOAT_EQ(w.resmref, 45.5f);
    EXPECT_TRUE(hasline("Reference resisivity used is 45.500"));
    ASSERT_EQ(w.senspresent, 1);
    ASSERT_EQ(static_cast<int>(t.sens.size()), w.geom.nblocks);
    for (int b = 0; b < w.geom.nblocks; ++b) {
      EXPECT_NEAR(w.sensunc[b], t.sens[b][1], 1e-4);
      EXPECT_NEAR(w.sensunc[w.geom.nblocks + b], t.sens[b][2], 0.005);
    }
    EXPECT_EQ(w.tflag, 0);
    EXPECT_EQ(w.wkflag, 0);
  });
  // Without the section the reference is 1.
  TrailerCase plain;
  // w still holds 45.5 and the sensitivity flag from the reads above, so this also shows that a
  // new read resets both.
  plain.close();
  bothendings(plain, [&] {
    EXPECT_FLOAT_EQ(w.resmref, 1.0f);
    EXPECT_EQ(w.senspresent, 0);
  });
}

}  // namespace
