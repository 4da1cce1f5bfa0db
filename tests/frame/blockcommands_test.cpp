// The model-block display and the layout options that end in it: borehole blocks drawn from the model coordinates file the driver writes (and a damaged file refused), the borehole refusals of 1320 and 1462, and a new layout with sensitivities of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "forward/modelgeometry.h"
#include "frame/boreholeblocks.h"
#include "frame/commandfixture.h"
#include "frame/invertcommand.h"
#include "frame/modelblocks.h"
#include "frame/readdata.h"
#include "frame/supportfiles.h"
#include "lsq/lsqtestutil.h"

namespace frametest {
namespace {

// Writes the model coordinates file of blocks cells of a grid between the
// boreholes (x 2 to 8, depth 0 to 6): columns blocks across, two layers; the
// file is cut after keep bytes when keep is not negative.
void writecorners(const std::string& path, int columns, long keep = -1) {
  std::vector<float> x, z;
  for (int layer = 0; layer < 2; ++layer)
    for (int c = 0; c < columns; ++c) {
      const float x0 = 2.0f + 6.0f * c / columns, x1 = 2.0f + 6.0f * (c + 1) / columns;
      const float z0 = 3.0f * layer, z1 = 3.0f * (layer + 1);
      // top left, bottom left, bottom right, top right
      x.insert(x.end(), {x0, x0, x1, x1});
      z.insert(z.end(), {z0, z1, z1, z0});
    }
  std::string bytes(4, '\0');
  bytes[0] = 7;
  bytes.append(reinterpret_cast<const char*>(x.data()), x.size() * 4);
  bytes.append(reinterpret_cast<const char*>(z.data()), z.size() * 4);
  if (keep >= 0) bytes.resize(static_cast<size_t>(keep));
  spit(path, bytes);
}

class BoreholeBlocks : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    hl::answerfiledialog(std::string(KAL_FIXTURES_DIR) + "/borehole_two.dat");
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    ASSERT_EQ(dataset.boreflag, 1);
    // The borehole layout: two layers of three blocks.
    installedlayout = setmodelbor4hook;
    setmodelbor4hook = [](SurveyData&, int) {
      modelgeom.nlayers = 2;
      modelgeom.nblay[0] = modelgeom.nblay[1] = 3;
      modelgeom.nblocks = 6;
      return 0;
    };
    for (DriverChoice c : {DriverChoice::deconbor, DriverChoice::deconbor4}) {
      auto record = [this, c](InversionRun run) {
        calls.push_back({c, run.drawblocks, run.sensonly});
        if (writefile) writecorners(mainframe.workfiles.dumpcorn, 3, keep);
        if (run.drawblocks == 0 && run.blocksens) {
          for (int k = 0; k < run.model->nblocks; ++k) run.blocksens[k] = 0.5f + static_cast<float>(k);
          *run.senscomputed = 1;
        }
        return 1;
      };
      (c == DriverChoice::deconbor ? inversiondrivers.deconbor : inversiondrivers.deconbor4) = record;
    }
    hl::cleartranscript();
  }
  void TearDown() override {
    inversiondrivers = InversionDrivers{};
    setmodelbor4hook = installedlayout;
    survey = SurveyData{};
    dataset = DataSetState{};
    modelgeom.nblocks = 0;
    CommandFixture::TearDown();
  }
  static bool drew(const std::string& text) {
    for (const std::string& t : hl::texts(plat::EventKind::text))
      if (t == text) return true;
    return false;
  }
  struct Call {
    DriverChoice driver;
    int drawblocks, sensonly;
  };
  std::vector<Call> calls;
  BoreholeLayoutFn installedlayout;
  bool writefile = true;
  long keep = -1;
  lsqtest::SettingsGuard guard;
};

TEST_F(BoreholeBlocks, TheDriverOfTheBoreholeCountWritesTheCornersThatAreDrawn) {
  for (int nbore : {2, 3}) {
    SCOPED_TRACE(nbore);
    survey.nbore = nbore;
    calls.clear();
    dataset.senscomputed = 0;
    std::remove(mainframe.workfiles.dumpcorn.c_str());
    hl::cleartranscript();
    command(503);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].driver, nbore == 2 ? DriverChoice::deconbor : DriverChoice::deconbor4);
    EXPECT_EQ(calls[0].drawblocks, 1);
    EXPECT_EQ(calls[0].sensonly, 1);
    EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
    EXPECT_TRUE(drew(std::string(survey.title) + " - Model blocks distribution"));
    EXPECT_TRUE(drew("Model section"));
    EXPECT_GT(drawnpixels(), 500);
  }
}

TEST_F(BoreholeBlocks, SensitivitiesAreComputedOnceAndDrawnFromTheCorners) {
  command(509);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].drawblocks, 0);
  EXPECT_EQ(dataset.senscomputed, 1);
  EXPECT_FLOAT_EQ(storedblocksens()[5], 5.5f);
  EXPECT_TRUE(drew(std::string(survey.title) + " - Sensitivity Distribution"));
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  command(509);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_GT(drawnpixels(), 500);
}

// A file that ends before the corners of every block, or that is missing,
// is reported and nothing is drawn.
TEST_F(BoreholeBlocks, ShortOrMissingCornersFileIsReportedAndNothingDrawn) {
  struct Case {
    const char* name;
    bool write;
    long keep;
  } cases[] = {
      {"missing", false, -1},
      {"header only", true, 4},
      {"x of every block, z of one", true, 4 + 6 * 16 + 16},
      {"one byte short", true, 4 + 2 * 6 * 16 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int id : {503, 509}) {
      SCOPED_TRACE(id);
      std::remove(mainframe.workfiles.dumpcorn.c_str());
      writefile = c.write;
      keep = c.keep;
      dataset.senscomputed = 0;
      hl::cleartranscript();
      command(id);
      const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "Error in reading model coordinates file!");
      EXPECT_EQ(boxes[0].caption, "Error Message");
      EXPECT_EQ(drawnpixels(), 0);
    }
  }
}

TEST(BlockCornersFile, ReadsLittleEndianCornersBlockAfterBlock) {
  servicestest::ScratchFolder folder;
  const std::string path = folder.file("dumpcorn.xxx");
  writecorners(path, 2);
  BlockCorners c;
  ASSERT_EQ(readblockcorners(path, 4, c), CornersRead::done);
  EXPECT_EQ(c.first, 7);
  // Block 4 (the second of the lower layer): x 5 to 8, depth 3 to 6.
  const std::vector<float> x(c.x.begin() + 12, c.x.end()), z(c.z.begin() + 12, c.z.end());
  EXPECT_EQ(x, (std::vector<float>{5, 5, 8, 8}));
  EXPECT_EQ(z, (std::vector<float>{3, 6, 6, 3}));
  // More blocks than the file holds.
  EXPECT_EQ(readblockcorners(path, 5, c), CornersRead::short_);
  EXPECT_EQ(readblockcorners(folder.file("none"), 4, c), CornersRead::missing);
  // A corner that is not a number.
  std::string bytes = slurp(path);
  const float nan = std::nanf("");
  bytes.replace(4 + 8, 4, reinterpret_cast<const char*>(&nan), 4);
  spit(path, bytes);
  EXPECT_EQ(readblockcorners(path, 4, c), CornersRead::short_);
}

// ---- 1320 and 1462 -------------------------------------------------------------------------------

TEST_F(BoreholeBlocks, LayoutOptionsAreRefusedForBoreholeData) {
  struct Case {
    int id;
    const char* text;
  } cases[] = {
      {1320, "This option is not relevant\nfor borehole data sets"},
      {1462, "This option is not relevant\nfor borehole surveys."},
  };
  for (const Case& c : cases) {
    hl::cleartranscript();
    command(c.id);
    EXPECT_EQ(boxtexts(), std::vector<std::string>{c.text});
    EXPECT_TRUE(hl::entries(plat::EventKind::dialog).empty());
    EXPECT_EQ(mainframe.lastcmd, c.id);
  }
  EXPECT_TRUE(calls.empty());
  // Without data both ask for a data file first.
  mainframe.datacount = 0;
  for (const Case& c : cases) {
    hl::cleartranscript();
    command(c.id);
    EXPECT_EQ(boxtexts(), std::vector<std::string>{"You must first read in a data file."});
  }
}

class SurfaceBlocks : public SupportedCommandFixture {
 protected:
  void TearDown() override {
    inversiondrivers = InversionDrivers{};
    dataset = DataSetState{};
    modelgeom.nblocks = 0;
    SupportedCommandFixture::TearDown();
  }
  lsqtest::SettingsGuard guard;
};

// A layout option makes a new layout, and the sensitivities stored for the
// old one are not drawn on it.
TEST_F(SurfaceBlocks, NewLayoutOfAnOptionComputesItsOwnSensitivities) {
  hl::answerfiledialog(std::string(KAL_FIXTURES_DIR) + "/model_wenner.dat");
  command(201);
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  std::vector<int> runs;  // blocks of the layout of each run
  inversiondrivers.kalvrn7 = [&runs](InversionRun run) {
    runs.push_back(run.model->nblocks);
    for (int k = 0; k < 2 * run.model->nblocks; ++k) run.blocksens[k] = 1.0f + static_cast<float>(k % 7);
    *run.senscomputed = 1;
    return 1;
  };
  command(509);
  ASSERT_EQ(runs.size(), 1u);
  const int before = modelgeom.nblocks;
  for (int id : {1320, 1462}) {
    SCOPED_TRACE(id);
    plat::DialogAnswer a;
    a.press = plat::kIdOk;
    a.clicks = {id == 1320 ? 1322 : 1794};  // the extended model, blocks of one width
    hl::answerdialog(id == 1320 ? "EXTMDiaBox" : "SameWidthDiaBox", a);
    hl::cleartranscript();
    command(id);
    EXPECT_EQ(dataset.senscomputed, 0);
    EXPECT_GT(modelgeom.nblocks, 0);
    EXPECT_GT(drawnpixels(), 500);
    command(509);
    EXPECT_EQ(runs.back(), modelgeom.nblocks);
  }
  EXPECT_EQ(runs.size(), 3u);
  EXPECT_NE(modelgeom.nblocks, before);  // the extended model has more blocks
}

}  // namespace
}  // namespace frametest
