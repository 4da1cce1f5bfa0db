// The sensitivity displays: one sensitivity-only run per layout and choice of normalisation, the fine model of 1460 given back whole, the blocks 1461 generates and leaves, and the work files 1350 re-uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/capacities.h"
#include "data/numeric.h"
#include "data/paths.h"
#include "draw/plotblocks.h"
#include "forward/modelgeometry.h"
#include "frame/blocklayout.h"
#include "frame/invertcommand.h"
#include "frame/modelblocks.h"
#include "frame/readdata.h"
#include "frame/supportfiles.h"
#include "lsq/lsqtestutil.h"

namespace frametest {
namespace {

// What the command handed the surface driver.
struct DriverCall {
  std::string results;  // the results file named in the call
  bool resultswritten = false;  // a file of that name existed when the driver returned
  int sensonly = -1;
  // Held by value: 1460 puts the global settings back before it returns, so only this copy still
  // shows what the run was given.
  InversionSettings settings;
  // Copied like the settings, since after 1460 the global depths are those of the ordinary model
  // again.
  std::vector<float> zd;
  int nblocks = 0;
};

// Puts a recorder in place of the surface driver kalvrn7. Each call is noted in calls and then
// either passed to the real driver or answered with 1 at once, so a test can count the runs a
// command starts and look at their arguments with or without the cost of computing.
class SensitivityCommands : public SupportedCommandFixture {
 protected:
  void SetUp() override {
    SupportedCommandFixture::SetUp();
    // The 1460 test lowers a limit in these global capacities; TearDown puts them back from this
    // copy.
    kept = capacities;
    // The lambda holds this fixture's address, so TearDown has to reset the driver table; a later
    // call through it would reach a destroyed object.
    inversiondrivers.kalvrn7 = [this](InversionRun run) {
      DriverCall c;
      c.results = run.resultfile ? *run.resultfile : std::string();
      c.sensonly = run.sensonly;
      c.settings = run.settings;
      c.zd = run.model->zd;
      c.nblocks = run.model->nblocks;
      const int r = realdriver ? kalvrn7(run) : 1;
      // Only a caller that passes a block sensitivity buffer gets invented values: two for each
      // block, cycling through 1 to 5, so none is zero. The flag is set with them, as the command
      // otherwise sees that nothing was computed.
      if (!realdriver && fakesens && run.blocksens) {
        for (int k = 0; k < 2 * run.model->nblocks; ++k) run.blocksens[k] = 1.0f + static_cast<float>(k % 5);
        *run.senscomputed = 1;
      }
      // Looked up here, before control returns to the command, because the command may delete or
      // rename files afterwards.
      c.resultswritten = plat::fileexists(c.results.c_str());
      calls.push_back(c);
      return r;
    };
  }
  // The drivers, capacities, data set and block layout are globals that outlive the fixture. A
  // block count left above zero would let the next test start with this one's layout.
  void TearDown() override {
    inversiondrivers = InversionDrivers{};
    capacities = kept;
    dataset = DataSetState{};
    modelgeom.nblocks = 0;
    SupportedCommandFixture::TearDown();
  }
  // The file name is queued before the command that asks for it. A failed ASSERT leaves only this
  // helper, not the test that called it. The transcript is emptied at the end so that later checks
  // see only the boxes of the command under test.
  void readdata(const char* fixture) {
    hl::answerfiledialog(std::string(KAL_FIXTURES_DIR) + "/" + fixture);
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    hl::cleartranscript();
  }
  static plat::DialogAnswer pressed(int press, std::vector<int> clicks = {}) {
    plat::DialogAnswer a;
    a.clicks = std::move(clicks);
    a.press = press;
    return a;
  }
  // The block sensitivities by hand from the Jacobian file: the sum of |J|
  // over the data for each block, divided by their mean when normalised.
  static std::vector<double> sensitivitiesbyhand(const std::string& jacfile, int mdata, int nblocks, bool normalise) {
    const std::string bytes = slurp(jacfile);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(mdata) * nblocks * 4);
    std::vector<double> sums(static_cast<size_t>(nblocks), 0.0);
    // EXPECT does not stop the function, so a file of the wrong size returns zeros here instead of
    // being read past its end.
    if (bytes.size() != static_cast<size_t>(mdata) * nblocks * 4) return sums;
    const float* j = reinterpret_cast<const float*>(bytes.data());
    double total = 0;
    for (int b = 0; b < nblocks; ++b) {
      // The file holds all data of one block together, then the next block: with 3 data, datum 1
      // of block 2 is float 2 x 3 + 1 = 7.
      for (int d = 0; d < mdata; ++d) sums[b] += std::fabs(j[static_cast<size_t>(b) * mdata + d]);
      total += sums[b];
    }
    // Dividing by the mean makes the normalised values average 1: sums of 1 and 3 have the mean 2
    // and become 0.5 and 1.5.
    if (normalise)
      for (double& v : sums) v /= total / nblocks;
    return sums;
  }

  lsqtest::SettingsGuard guard;
  Capacities kept;
  // Switched off where only what the command hands over matters; left on where real sensitivities
  // are needed.
  bool realdriver = true;
  bool fakesens = false;  // a recorded run stores sensitivities of its own
  std::vector<DriverCall> calls;
};

// The boundaries of the layout in use, layer by layer.
std::vector<int> boundaries(const ModelGeometry& g) {
  std::vector<int> b;
  // A layer of n blocks has n + 1 boundaries. Only entries in use are collected, so two layouts
  // compare equal whatever the rest of xblock holds. Layers and boundaries count from 1 here,
  // while nblay is indexed from 0.
  for (int k = 1; k <= g.nlayers; ++k)
    for (int j = 1; j <= g.nblay[static_cast<size_t>(k - 1)] + 1; ++j)
      b.push_back(g.xblock[static_cast<size_t>(cmidx(j, k, g.stride))]);
  return b;
}

// ---- 509 and 1670 -----------------------------------------------------------------------------

TEST_F(SensitivityCommands, SensitivitiesAreComputedOncePerLayoutAndNormalisation) {
  readdata("model_wenner.dat");
  const int nblocks = modelgeom.nblocks;
  ASSERT_GT(nblocks, 0);
  const std::string temporary = workfilepath("tempxxx.dat");

  command(509);
  ASSERT_EQ(calls.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(calls[0].sensonly, 1);
  EXPECT_EQ(calls[0].results, temporary);
  // A sensitivity-only run writes no data part, so nothing under the name.
  EXPECT_FALSE(calls[0].resultswritten);
  EXPECT_FALSE(plat::fileexists(temporary.c_str()));
  EXPECT_EQ(dataset.senscomputed, 1);
  EXPECT_EQ(modelgeom.nblocks, nblocks);  // the layout of the read is the one shown
  EXPECT_GT(drawnpixels(), 500);
  // The values drawn are the Jacobian's column sums, normalised or not as chosen.
  const std::vector<double> byhand =
      sensitivitiesbyhand(mainframe.workfiles.jacfile, survey.mdata, nblocks, invset.normsens == 1);
  const std::vector<float>& stored = storedblocksens();
  // The stored buffer may be longer than the layout; only its first nblocks values are compared,
  // with a small absolute tolerance added for blocks whose sum is near zero.
  ASSERT_GE(stored.size(), static_cast<size_t>(nblocks));
  for (int b = 0; b < nblocks; ++b) EXPECT_NEAR(stored[b], byhand[b], 1e-4 * byhand[b] + 1e-9) << b;

  // Again: drawn at once from what is stored.
  command(509);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_GT(drawnpixels(), 500);

  // The same choice of normalisation keeps the values; another one does not.
  const int other = invset.normsens == 1 ? 1671 : 1672;
  // 1672 is the button that goes with normsens 1 and 1671 the one for the other choice, so the
  // test works from either starting value.
  const int same = invset.normsens == 1 ? 1672 : 1671;
  hl::answerdialog("NormSensDiaBox", pressed(plat::kIdOk, {same}));
  command(1670);
  EXPECT_EQ(dataset.senscomputed, 1);
  command(509);
  EXPECT_EQ(calls.size(), 1u);
  hl::answerdialog("NormSensDiaBox", pressed(plat::kIdOk, {other}));
  command(1670);
  // 1670 only marks the stored values as out of date; the new run waits for the next 509.
  EXPECT_EQ(dataset.senscomputed, 0);
  command(509);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].settings.normsens, invset.normsens);
  const std::vector<double> again =
      sensitivitiesbyhand(mainframe.workfiles.jacfile, survey.mdata, nblocks, invset.normsens == 1);
  for (int b = 0; b < nblocks; ++b) EXPECT_NEAR(storedblocksens()[b], again[b], 1e-4 * again[b] + 1e-9) << b;
}

TEST_F(SensitivityCommands, WithoutDataNothingRuns) {
  for (int id : {509, 1460, 1461, 1350}) {
    SCOPED_TRACE(id);
    // Without this the box of the previous command would still be listed and the comparison with
    // exactly one text would fail.
    hl::cleartranscript();
    command(id);
    EXPECT_EQ(boxtexts(), std::vector<std::string>{"You must first read in a data file."});
  }
  EXPECT_TRUE(calls.empty());
}

// ---- 1460 ----------------------------------------------------------------------------------------

TEST_F(SensitivityCommands, FineModelIsOfEqualLayersUnlessTooLargeAndEverythingIsGivenBack) {
  readdata("model_wenner.dat");
  realdriver = false;
  InversionSettings& s = invset;
  // These settings all differ from what the fine run must use (factor 1.0 or 1.1, reduceside 2,
  // extmod 1, allowmore 1), apart from the first layer, which it shares. A value not replaced for
  // the run, or not given back after it, therefore shows.
  s.firstlayer = 0.7f;
  s.layerfactor = 1.25f;
  s.reduceside = 0;
  s.extmod = 0;
  s.allowmore = 0;
  // The ordinary layout of these settings, made directly.
  forgetblocklayout();
  ASSERT_EQ(modelsetup(w), 0);
  const ModelGeometry ordinary = modelgeom;
  const InversionSettings settings = s;
  // The exact limit between the two cases. With 10 layers and survey.iss 20 it is 200: a capacity
  // of 200 still gives equal layers, 199 gives growing ones and the message.
  const int cells = modelgeom.nlayersmax * survey.iss;
  const char* kGrowing =
      "Due to the very large range of electrode spacings,\nthe program will use a subsurface model where the\n"
      "thickness of each deeper layer increases by 10% after\nthe first 2 layers instead of the default model with\n"
      "layers of equal thickness.";
  struct Case {
    int maxdatamem;
    float factor;  // growth of the fine model's layers
  } cases[] = {{cells, 1.0f}, {cells - 1, 1.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxdatamem);
    capacities.maxdatamem = c.maxdatamem;
    calls.clear();
    hl::cleartranscript();
    command(1460);
    ASSERT_EQ(calls.size(), 1u);
    const DriverCall& run = calls[0];
    EXPECT_EQ(run.settings.incrm, 2);
    EXPECT_EQ(run.settings.reduceside, 2);
    EXPECT_EQ(run.settings.extmod, 1);
    EXPECT_EQ(run.settings.allowmore, 1);
    EXPECT_FLOAT_EQ(run.settings.layerfactor, c.factor);
    // Layers from 0.7 growing by the factor: 0.7, 0.7 f, 0.7 f^2, ...
    float depth = 0, thickness = 0.7f;
    for (int k = 1; k <= modelgeom.nlayersmax; ++k) {
      // zd[k] is the depth of the bottom of layer k: 0.7, 1.4, 2.1 with factor 1.0, and 0.7, 1.47,
      // 2.317 with 1.1. The tolerance grows with depth because rounding adds up.
      depth += thickness;
      EXPECT_NEAR(run.zd[k], depth, 1e-4f * depth) << k;
      thickness *= c.factor;
    }
    const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
    if (c.factor == 1.0f) {
      EXPECT_TRUE(boxes.empty()) << hl::transcripttext();
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, kGrowing);
      EXPECT_EQ(boxes[0].caption, "Message");
    }
    // Everything as it was, and no layout.
    EXPECT_EQ(s.firstlayer, settings.firstlayer);
    EXPECT_EQ(s.layerfactor, settings.layerfactor);
    EXPECT_EQ(s.incrm, settings.incrm);
    EXPECT_EQ(s.reduceside, settings.reduceside);
    EXPECT_EQ(s.extmod, settings.extmod);
    EXPECT_EQ(s.allowmore, settings.allowmore);
    EXPECT_EQ(modelgeom.zd, ordinary.zd);
    EXPECT_EQ(modelgeom.nlayers, ordinary.nlayers);
    EXPECT_EQ(modelgeom.nblocks, 0);
    EXPECT_EQ(dataset.senscomputed, 0);
    // The next command lays the ordinary model out again.
    capacities.maxdatamem = kept.maxdatamem;
    // The capacity is reset first so that this layout is made under the same limit as the ordinary
    // one it is compared with.
    command(503);
    EXPECT_EQ(modelgeom.nblocks, ordinary.nblocks);
    EXPECT_EQ(modelgeom.nlayers, ordinary.nlayers);
    EXPECT_EQ(boundaries(modelgeom), boundaries(ordinary));
  }
}

// ---- 1461 ----------------------------------------------------------------------------------------

TEST_F(SensitivityCommands, GeneratedBlocksStayForTheNextInversion) {
  readdata("model_wenner.dat");
  invset.reduceside = 0;
  invset.extmod = 0;
  invset.allowmore = 0;
  // The real driver runs here, since which cells are joined depends on the sensitivities it
  // computes.
  command(1461);
  ASSERT_EQ(calls.size(), 1u) << hl::transcripttext();
  const DriverCall& fine = calls[0];
  EXPECT_EQ(fine.settings.extmod, 1);
  EXPECT_EQ(fine.settings.reduceside, 2);
  EXPECT_EQ(dataset.layoutstatus, 0);
  const int generated = modelgeom.nblocks;
  EXPECT_GT(generated, 0);
  EXPECT_LT(generated, fine.nblocks);  // weak cells were joined
  // Unlike 1460, this command keeps two of the changed settings, incrm and allowmore, together
  // with its blocks; extmod and reduceside go back to the 0 set above.
  EXPECT_EQ(invset.incrm, 2);
  EXPECT_EQ(invset.allowmore, 1);
  EXPECT_EQ(invset.extmod, 0);
  EXPECT_EQ(invset.reduceside, 0);
  EXPECT_GT(drawnpixels(), 500);

  // The inversion takes the generated layout as it stands.
  const std::vector<int> table = modelgeom.xblock;
  realdriver = false;
  command(501);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].nblocks, generated);
  EXPECT_EQ(modelgeom.xblock, table);
}

// ---- 1350 ----------------------------------------------------------------------------------------

TEST_F(SensitivityCommands, UncertaintyReusesWorkFilesOnlyOfTheLayoutsSizes) {
  readdata("model_wenner.dat");
  realdriver = false;
  fakesens = true;
  ASSERT_EQ(modelsetup(w), 0);
  const int nb = modelgeom.nblocks, mdata = survey.mdata;
  // Both files hold 4-byte floats, mdata x nb for the Jacobian and nb x (nb + 1) for the Hessian:
  // 24 data and 10 blocks give 960 and 440 bytes.
  const size_t jac = static_cast<size_t>(mdata) * nb * 4, hess = static_cast<size_t>(nb) * (nb + 1) * 4;
  struct Case {
    const char* name;
    bool layout;          // a layout exists before the command
    long jacbytes, hessbytes;  // -1: no file
    size_t runs;          // sensitivity-only runs
    bool drawn;
    const char* status;   // a status line expected, or nullptr
    bool forgotten;       // the layout is forgotten
  };
  const long J = static_cast<long>(jac), H = static_cast<long>(hess);
  // A Jacobian that is missing, of the wrong size or older than the layout costs one new run and
  // the display still appears. A Hessian that does not fit starts no run and nothing is drawn; one
  // of the wrong size also drops the layout.
  const Case cases[] = {
      {"both of the layout's sizes", true, J, H, 0, true, nullptr, false},
      {"Jacobian of another size", true, J - 4, H, 1, true, nullptr, false},
      {"no Jacobian", true, -1, H, 1, true, nullptr, false},
      {"new layout empties the Jacobian", false, J, H, 1, true, nullptr, false},
      {"Hessian of another size", true, J, H + 8, 0, false, nullptr, true},
      {"no Hessian", true, J, -1, 0, false, "Disk error", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier row may have ended with the layout forgotten, as the one with the oversized
    // Hessian does, so it is made again before the next row that needs it.
    if (c.layout && modelgeom.nblocks < 1) {
      ASSERT_EQ(modelsetup(w), 0);
    }
    if (!c.layout) forgetblocklayout();
    dataset.senscomputed = 0;
    // Both files are removed first, so that -1 really means no file and not the one left by the
    // row before.
    std::remove(mainframe.workfiles.jacfile.c_str());
    std::remove(mainframe.workfiles.hessfile.c_str());
    if (c.jacbytes >= 0) {
      // One float more than the Jacobian needs is generated; jacbytes decides how much of it
      // reaches the file, J - 4 being one float short.
      const std::vector<float> j = lsqtest::randomfloats(jac / 4 + 1, 5, 0.1f, 1.0f);
      lsqtest::writebytes(mainframe.workfiles.jacfile, j.data(), static_cast<size_t>(c.jacbytes));
    }
    if (c.hessbytes >= 0) {
      const std::string h(static_cast<size_t>(c.hessbytes), '\0');
      spit(mainframe.workfiles.hessfile, h);
    }
    calls.clear();
    hl::cleartranscript();
    // Cleared so that the 509 expected below can only have been set by this 1350.
    mainframe.lastcmd = 0;
    command(1350);
    EXPECT_EQ(mainframe.lastcmd, 509);
    EXPECT_EQ(calls.size(), c.runs);
    EXPECT_EQ(modelgeom.nblocks, c.forgotten ? 0 : nb);
    bool heading = false;
    for (const std::string& t : hl::texts(plat::EventKind::text))
      heading = heading || t == "Percentage uncertainity of model resistivity values";
    EXPECT_EQ(heading, c.drawn);
    EXPECT_EQ(drawnpixels() > 500, c.drawn);
    const std::vector<std::string> status = hl::texts(plat::EventKind::status);
    if (c.status) {
      EXPECT_NE(std::find(status.begin(), status.end(), c.status), status.end());
    }
    // No box beyond the drawing's own question.
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::messagebox))
      EXPECT_EQ(e.caption, "Plot data points?") << e.text;
  }
}

}  // namespace
}  // namespace frametest
