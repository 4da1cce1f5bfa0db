// readifilesip, cross-borehole files written by hand in the layout of the
// cross-borehole results writer: electrode lists, data, block corners,
// iterations, the resistance-value header, capacities and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cyldisplay/cylreadtestutil.h"
#include "display/resultscuts.h"

namespace {

using cylreadtest::CylReaderFixture;
namespace hl = plat::headless;

// Builds the text of one cross-borehole results file: 21 data, four model blocks in two layers,
// two iterations. The tests change a field or two from these defaults and hand text() to the
// reader, so a number altered here has to be altered in their expectations too.
struct BoreFile {
  int nbore1 = 4, nbore2 = 4;
  // Switches both the array code (12 to 13) and the wording of the results header, so that the two
  // agree.
  bool resistance = false;
  bool ip = false;
  bool results = true;
  // The iteration number is added on writing: 100 gives 101.00 and 102.00, and -1 gives 0.00 in
  // iteration 1 and 1.00 in iteration 2.
  float model0 = 100;  // first model value
  float ipmodel0 = 0.5f;
  // Only the count line uses this. The corner list always holds four blocks, so 201 tests the
  // limit without 201 lines of corners.
  int nblocks = 4;
  std::string text() const {
    char b[160];
    std::string t = "Borehole line\n    1.00000\n" + std::string(resistance ? "13" : "12") + "\n21\n2\n";
    t += ip ? "1\nChargeability\nmV/V\n0.100  1.000\n" : "0\n";
    t += "Surface Electrodes\n3\n    10.00       0.00\n    12.00       0.00\n    14.00       0.00\n";
    t += "Number of boreholes\n2\nBorehole 1 electrodes\n" + std::to_string(nbore1) + "\n";
    // Depths run 1, 2, 3, ... in borehole 1 and 1.5, 2.5, ... in borehole 2, so an expected z
    // tells which list it was read from.
    for (int k = 0; k < nbore1; ++k) t += "    12.90   " + std::to_string(k + 1) + ".00\n";
    t += "Borehole 2 electrodes\n" + std::to_string(nbore2) + "\n";
    for (int k = 0; k < nbore2; ++k) t += "    20.00   " + std::to_string(k + 1) + ".50\n";
    t += "Measured Data\n";
    // Datum i: C1 in borehole 1 at depth 1, P1 in borehole 2 at depth 1 + i / 10, value 50 + i.
    for (int i = 0; i < 21; ++i) {
      // The leading 2 is the number of electrodes in the datum. P1 depths go from 1.0 to 3.0 in
      // steps of 0.1 and mostly fall between the listed electrodes, so the reader has to keep the
      // depth of the row and not that of a nearby electrode.
      std::snprintf(b, sizeof b, " 2     12.90       1.00     20.00   %8.2f %.5f ", 1.0 + 0.1 * i, 50.0 + i);
      t += b;
      if (ip) t += std::to_string(2 + i % 3) + ".00000 ";
      t += "\n";
    }
    t += "0,0,0,0,0\n";
    if (!results) return t + std::string(200, ' ');
    t += resistance ? "INVERSION RESULTS:RESISTANCE VALUES USED IN INVERSION\nINITIAL ERROR\n"
                    : "INVERSION RESULTS\nINITIAL RMS ERROR\n";
    t += "  5.00\nNUMBER OF LAYERS\n2\nNUMBER OF BLOCKS\n" + std::to_string(nblocks) + "\n";
    t += "Coordinates of blocks\nBlock Number       First Corner         Second Corner          Third Corner         "
         "Fourth Corner\n";
    // A grid of two columns, each 2 wide, and two layers, each 1 deep, starting at x = 12. Corners
    // go top left, bottom left, bottom right, top right; for k = 1 that is (14, 0), (14, 1), (16,
    // 1), (16, 0).
    for (int k = 0; k < 4; ++k) {
      const double x = 12.0 + 2.0 * (k % 2), z = 1.0 * (k / 2);
      std::snprintf(b, sizeof b, "%10d %10.2f,%10.2f %10.2f,%10.2f %10.2f,%10.2f %10.2f,%10.2f\n", k + 1, x, z, x, z + 1,
                    x + 2, z + 1, x + 2, z);
      t += b;
    }
    for (int it = 1; it <= 2; ++it) {
      std::snprintf(b, sizeof b, "ITERATION %d\nMODEL RESISTIVITY\n 1  2  %10.2f %10.2f \n 2  2  %10.2f %10.2f \n", it,
                    model0 + it, 110.0 + it, 120.0 + it, 130.0 + it);
      t += b;
      if (ip) {
        std::snprintf(b, sizeof b, "MODEL IP\n 1  2  %10.4f %10.4f \n 2  2  %10.4f %10.2f \n", ipmodel0, 0.25, 0.125,
                      2.5);
        t += b;
      }
      t += ip ? "CALCULATED APPARENT RESISTIVITY AND IP\n" : "CALCULATED APPARENT RESISTIVITY\n";
      for (int i = 0; i < 21; ++i) {
        // Calculated values equal the measured ones except at datum 1, which gets 55 in iteration
        // 1 and 60 in iteration 2 against a measured 50. A single misfit keeps the RMS easy to
        // work by hand.
        std::snprintf(b, sizeof b, "%d %10.5f", i + 1, 50.0 + i + (i == 0 ? 5.0 * it : 0.0));
        t += b;
        if (ip) t += " 2.50000";
        t += "\n";
      }
      // The data themselves give an RMS of about 2.08 and 3.98 percent, so a 7.25 in the state can
      // only have come from this line.
      t += ip ? "   7.25    1.50\n" : "   7.25\n";
    }
    return t + "Blocks sensitivity and uncertainity values\n  Resistivity\nBlock No.\n    1  0.5 1.5\n    2  0.25 2.5\n"
               "    3  0.125 3.5\n    4  0.0625 4.5\nAverage Sensitivity 0.1\n";
  }
};

class SipBorehole : public CylReaderFixture {};

TEST_F(SipBorehole, LayoutDataBlocksIterationsAndSensitivities) {
  BoreFile f;
  ASSERT_EQ(readtext(f.text()), 0) << hl::transcripttext();
  EXPECT_EQ(w.boreflag, 1);
  EXPECT_EQ(w.earray, 12);
  EXPECT_EQ(w.nsurfelec, 3);
  EXPECT_EQ(w.nbore1, 4);
  EXPECT_EQ(w.nbore2, 4);
  EXPECT_EQ(w.iss, 11);
  EXPECT_FLOAT_EQ(w.xfirst, 10);
  // Both indices count from 0 in the surface list 10, 12, 14; borehole 2 at x = 20 is nearest to
  // the last of them.
  EXPECT_EQ(w.bore1near, 1);  // 12.9 is nearest 12
  EXPECT_EQ(w.bore2near, 2);
  // Horizontal positions are kept relative to xfirst, 12.9 - 10 = 2.9, while depths stay as
  // written.
  EXPECT_NEAR(w.bore1x[0], 2.9f, 1e-5);
  EXPECT_NEAR(w.bore2z[1], 2.5f, 1e-5);
  EXPECT_NEAR(w.surfelx[2], 4.0f, 1e-5);
  EXPECT_TRUE(hasline("Number of surface electrodes is 3."));
  EXPECT_TRUE(hasline("Number of electrodes in first borehole is 4."));
  EXPECT_TRUE(hasline("Number of electrodes in second borehole is 4."));
  EXPECT_TRUE(hasline("Total number of electrodes is 11."));
  ASSERT_EQ(w.mdata, 21);
  for (int i = 0; i < 21; ++i) {
    const size_t d = static_cast<size_t>(i);
    EXPECT_NEAR(w.measval[d], 50.0f + i, 1e-4);
    EXPECT_NEAR(w.datp1x[d], 10.0f, 1e-5);
    EXPECT_NEAR(w.datp1z[d], 1.0f + 0.1f * i, 1e-4);
  }
  EXPECT_EQ(w.nlayers, 2);
  EXPECT_EQ(w.nblocks, 4);
  EXPECT_NEAR(w.blkcx[4 * 1 + 2], 6.0f, 1e-5);  // block 2, third corner: 14 + 2 - 10
  EXPECT_NEAR(w.blkcz[4 * 3 + 1], 2.0f, 1e-5);
  EXPECT_EQ(w.nitfile, 2);
  EXPECT_EQ(w.layerblk[0], 2);
  // Iterations lie maxdata entries apart in both modelall and calcall, not nblocks or mdata apart.
  const size_t md = static_cast<size_t>(w.maxdata);
  for (int it = 1; it <= 2; ++it) {
    const size_t o = md * static_cast<size_t>(it - 1);
    EXPECT_NEAR(w.modelall[o], 100.0f + it, 0.005);
    EXPECT_NEAR(w.modelall[o + 3], 130.0f + it, 0.005);
    EXPECT_NEAR(w.calcall[o], 50.0f + 5.0f * it, 1e-4);
    // Only datum 1 misfits: ln(50 / (50 + 5 it)) over 21 data.
    const double e = std::log(50.0 / (50.0 + 5.0 * it));
    EXPECT_NEAR(w.rmsiter[static_cast<size_t>(it - 1)], 100.0 * std::sqrt(e * e / 21.0), 1e-3);
  }
  EXPECT_EQ(w.sensflag, 1);
  EXPECT_NEAR(w.sensval[2], 0.125f, 1e-5);
  // The second column is stored after the four values of the first, so block 4 is entry 4 + 3.
  EXPECT_NEAR(w.sensval[4 + 3], 4.5f, 1e-5);
  const plat::TranscriptEntry done = line("Reading of borehole data file completed");
  ASSERT_EQ(done.x, 8);
  EXPECT_EQ(done.colour, plat::rgb(0, 255, 0));
  EXPECT_EQ(resistflag, 0);
}

TEST_F(SipBorehole, ResistanceValuesKeepTheFilesRms) {
  BoreFile f;
  f.resistance = true;
  ASSERT_EQ(readtext(f.text()), 0) << hl::transcripttext();
  EXPECT_EQ(resistflag, 1);
  // Both iterations keep the figure of the file. Values worked out from the data would differ
  // between the two, as in the test above.
  EXPECT_NEAR(w.rmsiter[0], 7.25f, 1e-5);
  EXPECT_NEAR(w.rmsiter[1], 7.25f, 1e-5);
  EXPECT_TRUE(hasline("Resistance values used in inversion."));
}

TEST_F(SipBorehole, IpModelAndRms) {
  BoreFile f;
  f.ip = true;
  ASSERT_EQ(readtext(f.text()), 0) << hl::transcripttext();
  // Entry 3 is the second value in the row of layer 2: the layers are stored one after another.
  EXPECT_NEAR(w.modelip[3], 2.5f, 1e-5);
  EXPECT_NEAR(w.calcip[5], 2.5f, 1e-5);
  // Measured IP 2, 3, 4 by turn against 2.5: squares 0.25, 0.25, 2.25.
  EXPECT_NEAR(w.iprms[0], std::sqrt(2.75 / 3.0), 1e-5);
}

// A resistivity of zero or a negative IP value in iteration 2 keeps
// iteration 1 with the values of the file, and one box names iteration 2.
TEST_F(SipBorehole, AnInvalidModelValueInALaterIterationKeepsTheOnesBefore) {
  BoreFile f;
  f.ip = true;
  for (const char* label : {"MODEL RESISTIVITY", "MODEL IP"}) {
    SCOPED_TRACE(label);
    const std::string text =
        cuttest::plantborehole(f.text(), 2, label, std::string(label) == "MODEL IP" ? "-0.5000" : "0.00");
    hl::cleartranscript();
    // The return is 0 although a value is bad, because iteration 1 is whole and can be shown.
    // ModelRefusals covers a bad value in iteration 1, which returns 1.
    ASSERT_EQ(readtext(text), 0) << hl::transcripttext();
    ASSERT_EQ(boxes().size(), 1u) << hl::transcripttext();
    EXPECT_EQ(boxes()[0].text,
              "Iteration 2 of the file holds a model value that is not valid.\n"
              "The complete iteration before it is shown.");
    EXPECT_EQ(boxes()[0].caption, "Message");
    EXPECT_EQ(w.boreflag, 1);
    EXPECT_EQ(w.mdata, 21);
    ASSERT_EQ(w.nitfile, 1);
    EXPECT_NEAR(w.modelall[0], 101.0f, 0.005);
    EXPECT_NEAR(w.modelall[3], 131.0f, 0.005);
    EXPECT_NEAR(w.modelip[0], 0.5f, 1e-6);
    EXPECT_EQ(w.layerblk[0], 2);
  }
}

TEST_F(SipBorehole, SixtyFourElectrodesPerBoreholeAndOneMore) {
  BoreFile f;
  f.nbore1 = f.nbore2 = 64;
  ASSERT_EQ(readtext(f.text()), 0) << hl::transcripttext();
  EXPECT_EQ(w.nbore2, 64);
  EXPECT_EQ(w.iss, 131);
  f.nbore2 = 65;
  // Too many electrodes shows in the box and in mdata = 0, not in the return value, which stays 0.
  EXPECT_EQ(readtext(f.text()), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Maximum number of electrodes\nin second borehole is 64.");
  EXPECT_EQ(boxes()[0].caption, "Data Error");
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(w.mdata, 0);
}

TEST_F(SipBorehole, NoResultsStillMarksTheFile) {
  BoreFile f;
  f.results = false;
  ASSERT_EQ(readtext(f.text()), 0) << hl::transcripttext();
  EXPECT_EQ(w.boreflag, 1);
  EXPECT_EQ(w.nblocks, 0);
  EXPECT_TRUE(hasline("No inversion results."));
  EXPECT_GE(beeps(), 2);  // before the line and at the end
}

TEST_F(SipBorehole, ModelRefusals) {
  BoreFile f;
  f.ip = true;
  f.ipmodel0 = -0.5f;
  EXPECT_EQ(readtext(f.text()), 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text,
            "A model block in layer 1 has an I.P. value of -0.50.\nYou cannot have a negative I.P. value.\nThe inversion "
            "output file might have been accidently altered.\n");
  EXPECT_EQ(boxes()[0].caption, "File Format Error");
  BoreFile g;
  g.model0 = -1;  // 0 in iteration 1
  EXPECT_EQ(readtext(g.text()), 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text,
            "A model block in layer 1 has resistivity value of 0.00.\nYou cannot have a zero or negative resistivity "
            "value.\nThe inversion output file might have been accidently altered.\n");
  BoreFile h;
  h.nblocks = 201;
  // A count over the limit returns 0, unlike the two bad model values above, which return 1. A
  // check of the return value alone would miss it.
  EXPECT_EQ(readtext(h.text()), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Number of blocks in model is 201.\nThe maximum number allowed is 200.");
  EXPECT_EQ(boxes()[0].caption, "Data Error");
  EXPECT_EQ(w.nblocks, 0);
}

}  // namespace
