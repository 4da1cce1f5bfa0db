// Refusals of the results part of a surface results file (iteration blocks
// and closing sections) and of the cross-borehole electrode counts: message,
// caption, beep, result, and nothing read afterwards; and a file without
// inversion results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/textscan.h"
#include "display/readifileitestutil.h"
#include "display/readtexts.h"

namespace {

using namespace readitest;
namespace hl = plat::headless;

// A Wenner line of 15 data and the results header of a model of nlayers
// layers and nblocks blocks.
std::string resultshead(int nlayers, int nblocks) {
  return head("1\n", 15) + rows(15, 0.0f, 1.0f, 1.0f) +
         strf("INVERSION RESULTS\nINITIAL RMS ERROR\n  5.00\nNUMBER OF LAYERS\n%d\nNUMBER OF BLOCKS\n%d\n", nlayers,
              nblocks);
}
// One iteration of a one-layer model of two blocks with the given model values.
std::string block(float first, float second, bool whole = true) {
  std::string t = strf("ITERATION 1\nMODEL RESISTIVITY\nLAYER 1\n2, \n    5.0,    %.2f\n            %.2f\n", first, second);
  t += "CALCULATED APPARENT RESISTIVITY\n";
  for (int i = 0; i < (whole ? 15 : 7); ++i) t += strf("%d.0, 1.0, %.3f\n", i, 100.0 + i);
  return whole ? t + "   1.00\n" : t;
}

class ReadResultsRefusals : public ReaderFixture {};

TEST_F(ReadResultsRefusals, EveryRefusalLeavesNothingRead) {
  struct Case {
    const char* id;
    std::string text;
    std::string message;
    const char* caption;
    int result;
  };
  const int maxelec = cap.maxelec;
  std::string toomanyblocks = resultshead(1, maxelec + 5) + "ITERATION 1\nMODEL RESISTIVITY\nLAYER 1\n" +
                              strf("%d, \n", maxelec + 1);
  for (int b = 0; b <= maxelec; ++b) toomanyblocks += "  1.0, 100.0\n";
  std::string topography = resultshead(1, 2) + block(100, 120) + "TOPOGRAPHICAL DATA\n1\n3\n0.0 0.0\n1.0 0.5\n2.0 1.0\n1";
  const Case cases[] = {
      {"blocks in a layer", toomanyblocks,
       strf("Too many blocks in layer 1.\nNumber of blocks in model is %d.\nMaximum number allowed in a layer is %d.\n",
            maxelec + 1, maxelec) +
           "This problem could be caused by accidently changing the\nformat of the file while viewing it with a text "
           "editor.\n",
       "File Format Error", 0},
      {"zero resistivity", resultshead(1, 2) + block(100, 0),
       "A model block in layer 1 has resistivity value of 0.00.\nYou cannot have zero or negative resistivity "
       "value.\nThe inversion output file might have been accidently altered.\n",
       "File Format Error", 1},
      {"text ends in a block", resultshead(1, 2) + block(100, 120, false),
       "Problem in reading results for iteration 1.\nThis file could have been accidentally altered!\n",
       "File Format Error", 0},
      {"text ends in the topography", topography,
       "Problem in reading topographical data.\nThis file could have been accidentally altered!\n", "File Format Error",
       0},
      {"layers", resultshead(cap.nlayersmax + 1, 2) + block(100, 120),
       strf("Number of layers is %d.\nThe maximum number allowed is %d.", cap.nlayersmax + 1, cap.nlayersmax),
       "File Format Error", 0},
      {"blocks", resultshead(1, cap.maxdatamem + 1) + block(100, 120),
       strf("Number of blocks is %d.\nThe maximum number allowed is %d.", cap.maxdatamem + 1, cap.maxdatamem),
       "File Format Error", 0},
      {"layer blocks beyond the model", resultshead(1, 1) + block(100, 120),
       "Number of blocks in the layers is 2.\nThe maximum number allowed is 1.", "File Format Error", 0},
      {"topography points", resultshead(1, 2) + block(100, 120) + strf("TOPOGRAPHICAL DATA\n1\n%d\n", maxelec + 2),
       strf("Number of topography points is %d.\nThe maximum number allowed is %d.", maxelec + 2, maxelec + 1),
       "File Format Error", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_GE(c.text.size(), static_cast<size_t>(kMinResultsFileSize));
    hl::cleartranscript();
    EXPECT_EQ(readtext(c.text, false), c.result);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u) << hl::transcripttext();
    EXPECT_EQ(b[0].text, c.message);
    EXPECT_EQ(b[0].caption, c.caption);
    EXPECT_EQ(b[0].flags & plat::kMbIconWarning, plat::kMbIconWarning);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(w.mdata, 0);
    EXPECT_EQ(w.geom.nblocks, 0);
    EXPECT_EQ(w.niter, 0);
    EXPECT_EQ(w.tflag, 0);
  }
}

TEST_F(ReadResultsRefusals, NoInversionResults) {
  ASSERT_EQ(readtext(head("1\n", 15) + rows(15, 0.0f, 1.0f, 1.0f) + "0\n0\n0\n0\n0\n"), 0) << hl::transcripttext();
  EXPECT_EQ(w.mdata, 15);
  EXPECT_EQ(w.geom.nblocks, 0);
  EXPECT_TRUE(boxes().empty());
  const auto text = drawn();
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text[text.size() - 2].text, "No inversion results.");
  EXPECT_EQ(text.back().text, "Reading of file has been completed.");
  EXPECT_EQ(text.back().colour, plat::rgb(0, 255, 0));
  EXPECT_EQ(plat::gettextcolor(dc), plat::rgb(0, 0, 0));
}

}  // namespace
