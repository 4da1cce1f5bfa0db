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
// Iteration k of a one-layer model of two blocks with the given model values.
std::string block(float first, float second, bool whole = true, int k = 1) {
  std::string t =
      strf("ITERATION %d\nMODEL RESISTIVITY\nLAYER 1\n2, \n    5.0,    %.2f\n            %.2f\n", k, first, second);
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

// A text that ends inside a block, or inside the closing sections, is a
// file cut short: the blocks before the cut stay, with one box that says
// where the file ends, or the completion line that says where the run ended.
TEST_F(ReadResultsRefusals, TextEndingInABlockOrTheClosingSectionsKeepsTheWholeBlocks) {
  struct Case {
    const char* id;
    std::string text;
    int niter;
    std::string box;   // empty: no box
    std::string last;  // the last line drawn, when there is no box
  };
  const std::string one = resultshead(1, 2) + block(100, 120);
  // Cut before the number of blocks; blanks on its label line give the
  // file the size the reader takes.
  std::string header = resultshead(1, 2);
  header = header.substr(0, header.size() - 3) + std::string(120, ' ') + "\n";
  const Case cases[] = {
      {"in the header of the results", header, 0,
       "The file ends before its first iteration.\nOnly the data are shown.", ""},
      {"inside the first block", resultshead(1, 2) + block(100, 120, false), 0,
       "The file ends inside iteration 1.\nIt holds no complete iteration: only the data are shown.", ""},
      {"inside the second block", one + block(110, 130, false, 2), 1,
       "The file ends inside iteration 2.\nThe complete iteration before it is shown.", ""},
      {"inside the topography", one + "TOPOGRAPHICAL DATA\n1\n3\n0.0 0.0\n1.0 0.5\n2.0 1.0\n1", 1, "",
       "Reading of file has been completed. The run that wrote it ended after iteration 1."},
      {"after the last block", one, 1, "",
       "Reading of file has been completed. The run that wrote it ended after iteration 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_GE(c.text.size(), static_cast<size_t>(kMinResultsFileSize));
    hl::cleartranscript();
    EXPECT_EQ(readtext(c.text, false), 0);
    EXPECT_EQ(w.mdata, 15);
    EXPECT_EQ(w.niter, c.niter);
    EXPECT_EQ(w.geom.nblocks, c.niter > 0 ? 2 : 0);
    EXPECT_EQ(w.tflag, 0);
    if (c.niter > 0) { EXPECT_FLOAT_EQ(w.modeliter[1], 120.0f); }
    const auto b = boxes();
    if (c.box.empty()) {
      EXPECT_TRUE(b.empty()) << hl::transcripttext();
      EXPECT_EQ(lines().back(), c.last);
    } else {
      ASSERT_EQ(b.size(), 1u) << hl::transcripttext();
      EXPECT_EQ(b[0].text, c.box);
      EXPECT_EQ(b[0].caption, "Message");
    }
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
