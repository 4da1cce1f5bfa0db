// A spectral-IP results file written by a deconsip run (a line of 16
// electrodes with the spectral data of a homogeneous Cole-Cole ground; its
// spectral-IP stage with the complex modellings left out after the first,
// then its final sections), cut at every block boundary and a few bytes
// either side and read back by the Cylindrical Sections Window's reader:
// the iterations shown are exactly the blocks that lie whole before the cut,
// with the values the whole file gives them, and a cut inside a block says
// which one in one message box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cyldisplay/cylreadtestutil.h"
#include "display/resultscuts.h"
#include "sip/colecolestage.h"
#include "sip/colecoletestutil.h"
#include "sip/colecolework.h"
#include "sip/sipresstage.h"
#include "sip/sipstagetest.h"

namespace {

namespace hl = plat::headless;

// Entry of block (or datum) b and iteration k (both from 1) of the first series.
size_t entry(const CylDisplayState& w, int b, int k) {
  return static_cast<size_t>(b - 1) + static_cast<size_t>(w.maxdata) * static_cast<size_t>(k - 1);
}

class SipCuts : public sipstagetest::SipStage {
 protected:
  int readcut(CylDisplayState& w, const std::string& text, size_t c) {
    CylReadContext ctx;
    ctx.resistflag = &resistflag;
    w.lineh = 14;
    w.texty = 8;
    hl::cleartranscript();
    return readifilesipbytes(w, ctx, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int64_t>(c));
  }
  // The results file of the run.
  std::string spectralfile() {
    sixteenelectrodes();
    colecoletest::homogeneous(line.s, colecoletest::kTau, colecoletest::kC);
    invset.niter = 4;
    sipstages.stages = colecoletest::atentry([](DriverRun& r) {
      int calls = 0;
      sipmodelhook = [&calls](int, int) { return ++calls <= 2 ? 0 : kSipModelLeftOut; };
      sipmisfithook = [&r](int, float) { return 1.0f - 0.05f * static_cast<float>(r.iter); };
      spectralstage(r);
      sipmodelhook = nullptr;
      sipmisfithook = nullptr;
      sipfinalsections(r);
    });
    EXPECT_EQ(deconsip(batchcall()), 1) << hl::transcripttext();
    return resultstest::filetext(out.file("job.inv"));
  }
  int resistflag = 0;
};

TEST_F(SipCuts, SpectralIpFileCutAtEveryBlockBoundary) {
  const std::string text = spectralfile();
  const cuttest::Marks m = cuttest::marks(text);
  ASSERT_GE(m.first.size(), 3u) << text.substr(0, 3000);

  const Capacities cap = cylreadtest::capacity();
  CylDisplayState whole;
  ASSERT_EQ(commitcylstate(whole, cap), 0);
  ASSERT_EQ(readcut(whole, text, text.size()), 0) << hl::transcripttext();
  ASSERT_EQ(whole.nitfile, static_cast<int>(m.first.size()));
  for (const size_t c : cuttest::cuts(m, text.size())) {
    SCOPED_TRACE("cut at " + std::to_string(c) + " of " + std::to_string(text.size()));
    const cuttest::Expected e = cuttest::expected(m, c);
    CylDisplayState cut;
    ASSERT_EQ(commitcylstate(cut, cap), 0);
    readcut(cut, text, c);
    cuttest::checkboxes(e, hl::texts(plat::EventKind::messagebox));
    EXPECT_EQ(cut.mdata, e.refused ? 0 : whole.mdata);
    if (!e.refused) {
      EXPECT_EQ(cut.nitfile, e.complete);
      // Nothing read past the cut is shown: the kept iterations are the whole file's.
      for (int k = 1; k <= cut.nitfile; ++k) {
        EXPECT_EQ(cut.rmsiter[static_cast<size_t>(k - 1)], whole.rmsiter[static_cast<size_t>(k - 1)]) << k;
        for (int b = 1; b <= whole.nblocks; ++b) {
          ASSERT_EQ(cut.modelall[entry(cut, b, k)], whole.modelall[entry(whole, b, k)]) << b;
          ASSERT_EQ(cut.ccmodel1[entry(cut, b, k)], whole.ccmodel1[entry(whole, b, k)]) << b;
        }
        for (int i = 1; i <= whole.mdata; ++i)
          ASSERT_EQ(cut.calcall[entry(cut, i, k)], whole.calcall[entry(whole, i, k)]) << i;
      }
      if (cut.nitfile > 0) {
        for (int l = 0; l <= whole.nlayers; ++l)
          EXPECT_EQ(cut.layerdepth[static_cast<size_t>(l)], whole.layerdepth[static_cast<size_t>(l)]) << l;
      }
    }
    releasecylstate(cut);
  }
  releasecylstate(whole);
}

// A model value that cannot be shown, planted in the first block of layer
// 1: in iteration 3 the two iterations before it are shown, with the whole
// file's values, and one box names it; in iteration 1 the file is refused
// as before.
TEST_F(SipCuts, AnInvalidModelValueKeepsTheIterationsBeforeIt) {
  const std::string text = spectralfile();
  const cuttest::Marks m = cuttest::marks(text);
  ASSERT_GE(m.first.size(), 3u) << text.substr(0, 3000);
  const Capacities cap = cylreadtest::capacity();
  CylDisplayState whole;
  ASSERT_EQ(commitcylstate(whole, cap), 0);
  ASSERT_EQ(readcut(whole, text, text.size()), 0) << hl::transcripttext();
  for (const char* bad : {"0.000", "-12.5", "nan", "1e39"})
    for (const int iteration : {3, 1}) {
      SCOPED_TRACE(std::string(bad) + " in iteration " + std::to_string(iteration));
      const std::string planted = cuttest::plantvalue(text, m.first[static_cast<size_t>(iteration - 1)], bad);
      CylDisplayState w;
      ASSERT_EQ(commitcylstate(w, cap), 0);
      const int rc = readcut(w, planted, planted.size());
      const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
      ASSERT_EQ(boxes.size(), 1u) << hl::transcripttext();
      if (iteration == 1) {
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(boxes[0].caption, "File Format Error");
        EXPECT_EQ(boxes[0].text.rfind("A model block in layer 1 has resistivity value of ", 0), 0u) << boxes[0].text;
      } else {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(boxes[0].caption, "Message");
        EXPECT_EQ(boxes[0].text,
                  "Iteration 3 of the file holds a model value that is not valid.\n"
                  "The 2 complete iterations before it are shown.");
        EXPECT_EQ(w.mdata, whole.mdata);
        ASSERT_EQ(w.nitfile, 2);
        EXPECT_EQ(w.nblocks, whole.nblocks);
        for (int k = 1; k <= 2; ++k)
          for (int b = 1; b <= whole.nblocks; ++b)
            ASSERT_EQ(w.modelall[entry(w, b, k)], whole.modelall[entry(whole, b, k)]) << k << " " << b;
        for (int l = 0; l <= whole.nlayers; ++l)
          EXPECT_EQ(w.layerdepth[static_cast<size_t>(l)], whole.layerdepth[static_cast<size_t>(l)]) << l;
      }
      releasecylstate(w);
    }
  releasecylstate(whole);
}

}  // namespace
