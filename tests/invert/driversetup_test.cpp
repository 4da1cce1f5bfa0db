// Set-up of the surface inversion drivers: data weights, work arrays and the
// memory count, a work array that cannot be had, the data cut-off, the disk
// check and the trace of the set-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "invert/drivertestutil.h"
#include "lsq/messages.h"

namespace {

using drivertest::DriverTest;
using drivertest::ScratchFolder;
using drivertest::filesin;
namespace hl = plat::headless;

class DriverSetup : public DriverTest {
 protected:
  // A batch job: the results file is named, nobody is asked.
  InversionRun batchcall() {
    InversionRun c = call();
    c.batchjobs = 2;
    c.settings.incrm = 2;  // the line's own layers: no support file is looked for
    resultfile = out.file("job.inv");
    return c;
  }
};

TEST_F(DriverSetup, WeightsTheDataByTheirSizeOrByTheMeanNearZero) {
  struct Case {
    const char* id;
    std::vector<float> d;
    std::vector<float> w;
  };
  const float mean = (2.0f + 4.0f + 5.0f + 0.001f) / 4.0f;
  const Case cases[] = {
      {"all clear of zero", {2, -4, 5, 8}, {0.5f, 0.25f, 0.2f, 0.125f}},
      {"one at 0.001", {2, -4, 5, 0.001f},
       {1 / (mean + 2), 1 / (mean + 4), 1 / (mean + 5), 1 / (mean + 0.001f)}},
  };
  invset.invvariable = 2;
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.id);
    for (size_t i = 0; i < tc.d.size(); ++i) line.s.ares[i] = tc.d[i];
    line.s.mdata = static_cast<int>(tc.d.size());
    DriverRun run(DriverKind::resistivity, call());
    ASSERT_TRUE(commit(run, run.a.dataweight, tc.d.size()));
    prepareweights(run);
    for (size_t i = 0; i < tc.w.size(); ++i) EXPECT_FLOAT_EQ(run.a.dataweight[i], tc.w[i]) << i;
  }
}

// Bytes of every work array a run holds, counted from the arrays themselves.
int64_t bytesheld(const DriverRun& run) {
  const DriverArrays& a = run.a;
  int64_t b = 0;
  auto add = [&](const auto& buf) { b += static_cast<int64_t>(buf.size() * sizeof(buf[0])); };
  add(a.dataweight), add(a.rangelimit), add(a.robustweight), add(a.resfactor), add(a.waterrows);
  add(a.itertime), add(a.calc), add(a.calcwork), add(a.model), add(a.dmodel), add(a.modelwork);
  add(a.blockint), add(a.filterrow), add(a.filterval), add(a.filtercol), add(a.rhs), add(a.residwork);
  add(a.seriesrms), add(a.obs), add(a.seriescalc), add(a.resid), add(a.seriesweight), add(a.seriesdata);
  add(a.serieswork), add(a.seriesvalues), add(a.filterval2), add(a.tlblockweight), add(a.waterdepth);
  add(a.blockweight), add(a.waterdata), add(a.elecwork), add(a.meshshift);
  return b + run.mesh.bytes();
}

TEST_F(DriverSetup, CountsEveryArrayOfKalvrn7InTheMemoryInUse) {
  memused = 123;  // whatever an earlier run left
  invset.invvariable = 1;
  invset.limitres = 1;
  line.s.ntime = 3;
  line.s.wkflag = 2;
  line.s.welev = 0.5f;
  DriverRun run(DriverKind::resistivity, call());
  adjustcopies(run);
  run.set.dataconstr = 1;
  ASSERT_EQ(allocatearrays(run), kOk);
  ASSERT_EQ(setupmesh(run), kOk);
  // The arrays the options ask for are there.
  EXPECT_EQ(run.a.dataweight.size(), 24u);
  EXPECT_EQ(run.a.resfactor.size(), 24u);
  EXPECT_EQ(run.a.rangelimit.size(), 3u * 16u);
  EXPECT_EQ(run.a.robustweight.size(), 3u * 24u);
  EXPECT_EQ(run.a.filterval2.size(), 6u * 16u);
  EXPECT_EQ(run.a.waterdata.size(), 24u);
  EXPECT_EQ(run.a.itertime.size(), 64u);
  EXPECT_EQ(memused, membaseline() + bytesheld(run));
  // The block values start at 1.0, the water depth at the water level.
  for (int j = 0; j < 32; ++j) EXPECT_EQ(blocksens[static_cast<size_t>(j)], 1.0f) << j;
  EXPECT_EQ(blocksens[32], 0.0f);
  EXPECT_EQ(run.a.waterdepth[14], 0.5f);
  EXPECT_EQ(run.layerstride, 16);
  // A later stage that releases an array early or commits one anew.
  release(run, run.a.model);
  ASSERT_TRUE(commit(run, run.a.calc, 1000));
  EXPECT_EQ(memused, membaseline() + bytesheld(run));

  // kalvrn8 keeps its arrays out of the count.
  memused = 123;
  DriverRun ip(DriverKind::ip, call());
  adjustcopies(ip);
  ASSERT_EQ(allocatearrays(ip), kOk);
  ASSERT_EQ(setupmesh(ip), kOk);
  EXPECT_EQ(memused, 123);
  EXPECT_EQ(ip.a.filterval2.size(), 0u);  // no time series in kalvrn8
  EXPECT_EQ(drivermemfree(ip), memlimit - 524288);
}

// Every work array in turn cannot be had: the run is told so, takes the exit,
// and leaves neither a work file nor a results file nor memory counted.
TEST_F(DriverSetup, AMissingWorkArrayEndsTheRunCleanly) {
  hl::setdiskfree(int64_t{1} << 40);
  line.s.ntime = 3;  // series files are made before the mesh arrays
  for (DriverKind kind : {DriverKind::resistivity, DriverKind::ip}) {
    SCOPED_TRACE(kind == DriverKind::ip ? "kalvrn8" : "kalvrn7");
    for (const ScratchFolder* f : {&work, &out})
      for (const std::string& name : filesin(f->path())) std::remove(f->file(name).c_str());
    // The allocations of the set-up: each is made to fail once below (the
    // first one after them fails in the later stages, past the set-up).
    const long before = plat::workalloccount();
    {
      DriverRun run(kind, batchcall());
      driverentry(run);
      EXPECT_EQ(driversetup(run), kOk);
      driverexit(run);
    }
    const long allocations = plat::workalloccount() - before;
    for (const ScratchFolder* f : {&work, &out})
      for (const std::string& name : filesin(f->path())) std::remove(f->file(name).c_str());
    int result = 0;
    long k = 0;
    for (; k < 200 && result == 0; ++k) {
      SCOPED_TRACE(k);
      hl::cleartranscript();
      const int64_t before = memused;
      plat::failallocsafter(k);
      result = kind == DriverKind::resistivity ? kalvrn7(batchcall()) : kalvrn8(batchcall());
      plat::failallocsafter(-1);
      if (result != 0) break;
      const auto shown = boxes();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].caption, "Error Message");
      EXPECT_NE(shown[0].text.find("Insufficient memory"), std::string::npos);
      EXPECT_TRUE(filesin(work.path()).empty());
      EXPECT_TRUE(filesin(out.path()).empty());
      EXPECT_EQ(resultfile, "");
      EXPECT_EQ(memused, before);
      EXPECT_EQ(invrunning, 0);
      EXPECT_FALSE(progressvisible());
    }
    EXPECT_EQ(result, kSetupComplete);
    EXPECT_EQ(k, allocations);
  }
}

TEST_F(DriverSetup, ARunWithoutIterationsKeepsOnlyTheJacobianAndNormalEquationFiles) {
  hl::setdiskfree(int64_t{1} << 40);
  line.s.ntime = 3;
  invset.niter = 0;  // a run that starts no iteration
  const int64_t before = membaseline();
  EXPECT_EQ(kalvrn7(batchcall()), kSetupComplete);
  EXPECT_EQ(resultfile, "");  // no iteration was started
  EXPECT_EQ(filesin(work.path()), (std::set<std::string>{"gradarra.dat", "hessarra.dat"}));
  EXPECT_GT(finalrms, 0.0f);  // the misfit of the starting model
  EXPECT_EQ(memused, before);
  EXPECT_EQ(line.s.wkflag, 0);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(DriverSetup, TheRobustDataCutOffStaysAtATwentiethOfTheSmallestValue) {
  struct Case {
    int dataconstr;
    float posmin, cutoff, expect;
  };
  const Case cases[] = {
      {1, 0.5f, 0.05f, 0.025f}, {1, 0.5f, 0.02f, 0.02f}, {0, 0.5f, 0.05f, 0.05f}, {1, 0.0f, 0.05f, 0.05f},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.dataconstr << " " << tc.posmin << " " << tc.cutoff);
    invset.dataconstr = tc.dataconstr;
    invset.datacutoff = tc.cutoff;
    aresposmin = tc.posmin;
    DriverRun run(DriverKind::resistivity, call());
    clampcutoff(run);
    EXPECT_FLOAT_EQ(invset.datacutoff, tc.expect);
    EXPECT_FLOAT_EQ(run.set.datacutoff, tc.expect);
  }
}

TEST_F(DriverSetup, DiskSpaceIsCheckedIn64BitArithmetic) {
  // ((m + n) 4 + 4) n + 250000, and 2 (T - 1) n (m + n + 1) for the series.
  EXPECT_EQ(diskneeded(24, 16, 1), 252624);
  EXPECT_EQ(diskneeded(24, 16, 3), 255248);
  EXPECT_EQ(diskneeded(15000, 6000, 12), int64_t{3276406000});

  struct Case {
    int ntimes;
    int64_t freebytes;
    const char* text;  // nullptr: enough space
  };
  const Case cases[] = {
      {1, 3276406000 - 1 - 2772132000, "Insufficient free hard-disk space!"},
      {1, 3276406000 - 2772132000, nullptr},
      {12, 3276406000 - 1,
       "Insufficient free hard-disk space\nto invert all the 12 time series at one go!\n"
       "Try cutting down the number of time series\nin a single data set."},
      {12, 3276406000, nullptr},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.ntimes << " " << tc.freebytes);
    hl::cleartranscript();
    hl::setdiskfree(tc.freebytes);
    DriverRun run(DriverKind::resistivity, call());
    run.mdata = 15000;
    run.nblocks = 6000;
    run.ntimes = tc.ntimes;
    EXPECT_EQ(checkdisk(run), tc.text ? 1 : 0);
    const auto shown = boxes();
    if (!tc.text) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, tc.text);
    EXPECT_EQ(shown[0].caption, "Error Message");
    EXPECT_EQ(shown[0].flags, plat::kMbOk | plat::kMbIconWarning);
    EXPECT_EQ(hl::entries(plat::EventKind::beep).size(), 1u);
  }

  // The whole run ends before its set-up is complete.
  hl::setdiskfree(252623);
  EXPECT_EQ(kalvrn7(batchcall()), kSetupIncomplete);
  EXPECT_EQ(resultfile, "");
}

TEST_F(DriverSetup, LaysOutTheSectionsAndTheLevelsOfTheObservedValues) {
  struct Case {
    const char* id;
    float lo, hi;
    int contouropt;      // of the run afterwards
    float first, last;   // the first and last of 16 levels
  };
  // Linear levels are the centres of 16 equal intervals; values that are not
  // positive make them linear whatever the option.
  const Case cases[] = {
      {"logarithmic", 1.0f, 1000.0f, 2, 1.2253f, 543.6f},
      {"a value of 0", 0.0f, 160.0f, 1, 5.0f, 155.0f},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.id);
    for (int i = 0; i < 24; ++i) line.s.ares[static_cast<size_t>(i)] = 100.0f;
    line.s.ares[3] = tc.lo;
    line.s.ares[17] = tc.hi;
    invset.contouropt = 2;
    DriverRun run(DriverKind::resistivity, call());
    ASSERT_EQ(sectionlayout(run), kOk);
    EXPECT_EQ(run.result, kSetupComplete);
    EXPECT_EQ(run.leftmargin, 68);  // 8 characters of 8 pixels and 4
    EXPECT_EQ(run.sectiongap, 16);
    // The scale of the section drawing: the line's intervals fill whole
    // pixels within the client width less the margins.
    EXPECT_GT(run.xspac, 0.0f);
    EXPECT_NEAR(run.xspac * static_cast<float>(run.iss - 1), static_cast<float>(run.xlength), 0.01f);
    EXPECT_LE(run.xlength, run.clientwidth - run.leftmargin - run.sectiongap);
    EXPECT_EQ(run.contouropt, tc.contouropt);
    EXPECT_EQ(invset.contouropt, 2);
    ASSERT_EQ(run.nlevels, 16);
    EXPECT_NEAR(run.levels[0], tc.first, 1e-3f * tc.first);
    EXPECT_NEAR(run.levels[15], tc.last, 1e-3f * tc.last);
    EXPECT_EQ(run.sectionopt, (std::array<int, 3>{1, 0, 0}));
  }
  // The scale comes from the section drawing through its hook, asked with
  // the run's line, margins and window.
  struct Asked {
    int tflag = -1, earray = -1, earray2 = -1, ntimes = -1, iss = -1, left = -1, right = -1;
    const float* xelec = nullptr;
    float spacing = -1;
    plat::Window wnd = nullptr;
  } asked;
  const SectionScaleFn drawingscale = calxspachook;
  calxspachook = [&](int inspacings, int arraytype, int general, const float* xelec, float spacing, int ntimes,
                     int nelectrodes, float* xspac, int* xlength, int leftmargin, int rightmargin, int* charwidth,
                     int* charheight, int* clientwidth, int* clientheight, plat::Window hwnd, plat::Dc) {
    asked = {inspacings, arraytype, general, ntimes, nelectrodes, leftmargin, rightmargin, xelec, spacing, hwnd};
    *xspac = 40.3f;
    *xlength = 524;
    *charwidth = 7;
    *charheight = 13;
    *clientwidth = 640;
    *clientheight = 480;
    return 40.25f;
  };
  line.s.tflag = 1;
  line.s.earray2 = kDipoleDipole;
  DriverRun scaled(DriverKind::resistivity, call());
  const int done = sectionlayout(scaled);
  calxspachook = drawingscale;
  ASSERT_EQ(done, kOk);
  EXPECT_EQ(asked.tflag, 1);
  EXPECT_EQ(asked.earray, kWenner);
  EXPECT_EQ(asked.earray2, kDipoleDipole);
  EXPECT_EQ(asked.xelec, elecx.data());
  EXPECT_EQ(asked.spacing, 2.0f);
  EXPECT_EQ(asked.ntimes, 0);
  EXPECT_EQ(asked.iss, 14);
  EXPECT_EQ(asked.left, 68);
  EXPECT_EQ(asked.right, 16);
  EXPECT_EQ(asked.wnd, main);
  EXPECT_EQ(scaled.xspac, 40.25f);
  EXPECT_EQ(scaled.xwidth, 40.3f);
  EXPECT_EQ(scaled.xlength, 524);
  EXPECT_EQ(scaled.textwidth, 7);
  EXPECT_EQ(scaled.textheight, 13);
  EXPECT_EQ(scaled.clientwidth, 640);
  EXPECT_EQ(scaled.clientheight, 480);

  // Without electrodes the run ends here.
  line.s.iss = 0;
  DriverRun none(DriverKind::resistivity, call());
  EXPECT_EQ(sectionlayout(none), 1);
  EXPECT_EQ(none.result, kSetupIncomplete);
}

TEST_F(DriverSetup, TracesTheSetUpStepByStep) {
  ScratchFolder home;
  const std::string saved = tracefile;
  tracefile = home.file("trace.txt");
  traceflag = 1;
  hl::setdiskfree(int64_t{1} << 40);
  EXPECT_EQ(kalvrn7(batchcall()), kSetupComplete);
  const std::string k7 = resultstest::filetext(tracefile);
  std::remove(tracefile.c_str());
  EXPECT_EQ(kalvrn8(batchcall()), kSetupComplete);
  const std::string k8 = resultstest::filetext(tracefile);
  traceflag = 0;
  tracefile = saved;
  // The set-up's lines come first; the starting model's follow them.
  EXPECT_EQ(k7.substr(0, k7.find("kalvrn7 1.2h")),
            "kalvrn7 1  earray 1  earray2 1\n"
            "kalvrn7 2kalvrn7 1.1\nkalvrn7 1.1a\nkalvrn7 1.1aa\nkalvrn7 1.1b\n"
            "kalvrn7 1.1c wkflag 0\nkalvrn7 1.1d nwater 0\n"
            "kalvrn7 1.2\nkalvrn7 1.2a\nkalvrn7 1.2b\nkalvrn7 1.2c  tcal 0\n"
            "kalvrn7 1.2d\nkalvrn7 1.2e\nkalvrn7 1.2f\nkalvrn7 1.2g\nkalvrn7 1.2g2\n");
  EXPECT_EQ(k8.substr(0, k8.find('\n') + 1), "kalvrn8 1  earray 1  earray2 1 tcal 0\n");
}

}  // namespace
