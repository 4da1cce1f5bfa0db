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
  int resistflag = 0;
};

TEST_F(SipCuts, SpectralIpFileCutAtEveryBlockBoundary) {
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
  ASSERT_EQ(deconsip(batchcall()), 1) << hl::transcripttext();
  const std::string text = resultstest::filetext(out.file("job.inv"));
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
      if (cut.nitfile > 0)
        for (int l = 0; l <= whole.nlayers; ++l)
          EXPECT_EQ(cut.layerdepth[static_cast<size_t>(l)], whole.layerdepth[static_cast<size_t>(l)]) << l;
    }
    releasecylstate(cut);
  }
  releasecylstate(whole);
}

}  // namespace
