// The support files as kalvorin reads them: its depth reader takes the written depth list and extends it exactly
// over the depths the deep layers were integrated over.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "forward/layerdepths.h"
#include "gausstables_helper.h"
#include "supportgen/supportgen.h"

TEST(VorandelReadback, KalvorinsDepthReaderExtendsTheListOverTheIntegratedDepths) {
  std::string dir = testing::TempDir() + "readbackXXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const pdref::GaussTables tables;
  const int nlayersmax = kPdgenLayers;
  for (const PdgenFileSpec& spec : pdgenfiles) {
    SCOPED_TRACE(spec.name);
    ASSERT_EQ(pdgenonefile(spec, dir, 12, tables.nodes.data(), tables.weights.data(), {}), kPdgenOk);

    // The depths the generator integrated layers 1 to 24 over.
    float written[kPdgenLayers + 1] = {};
    pdgendepths(spec.series, spec.arraytype, written);
    float integrated[kPdgenLayers + 1];
    pdgenlayerdepths(written, kPdgenLayers, spec.series, integrated);

    // The reader's growth mode: 1 for the 25 % files, 0 for the 10 % files.
    std::FILE* f = std::fopen((dir + "/" + spec.name).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    float zd[nlayersmax + 5];
    DepthStepInfo info;
    const int rc = readdepthlist(f, spec.series, zd, nlayersmax, info);
    std::fclose(f);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(info.nlayersmax1, kPdgenLayers);
    EXPECT_EQ(info.nlayersm, kPdgenDepths - 1);  // d1..d20 come from the file
    for (int k = 0; k <= kPdgenLayers; ++k) EXPECT_EQ(zd[k], integrated[k]) << "depth " << k;
    EXPECT_STREQ(supportfilename(spec.arraytype, spec.series), spec.name);  // kalvorin looks for this file
  }
  std::filesystem::remove_all(dir);
}
