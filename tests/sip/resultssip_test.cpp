// The spectral-IP and cylinder sections of the results file against golden
// files written by hand, read back by the tests' results scanner, and their
// failures.
#include "sip/resultssip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/numeric.h"
#include "invert/resultsscan.h"
#include "invert/resultstestutil.h"
#include "platform/system.h"

namespace {

using resultstest::EmptyFile;
using resultstest::filetext;
using resultstest::golden;
using resultstest::SmallRun;

// A run of the writer: the data set and layout of SmallRun, a Cole-Cole
// model and the calculated values of the blocks.
struct SipRun : SmallRun {
  // The block count of the model and that of the geometry are filled separately, so a set-up must
  // pass blocks() as many values as its layers hold: 12 for the cylinder, 5 for the spectral line,
  // 2 for the pole line.
  ColeColeModel model;
  // calcre and calcim hold one frequency after another with the data inside each. Set-ups that
  // stop at the data part can leave the calculated values empty.
  std::vector<float> calc, datfac, calcip, calcre, calcim;
  int ipflag = 0;
  float dipolefac = 0;

  void data(const std::vector<resultstest::StdDatum>& d) { standard(d); }
  // The size of rho alone sets the block count. An omitted tau becomes 1 and an omitted c becomes
  // 0.5 for each block, so the four parameter vectors have equal lengths as long as m matches rho.
  void blocks(const std::vector<float>& rho, const std::vector<float>& m, const std::vector<float>& tau = {},
              const std::vector<float>& c = {}) {
    model.nblocks = static_cast<int>(rho.size());
    model.rho0 = rho;
    model.m = m;
    model.tau = tau.empty() ? std::vector<float>(rho.size(), 1.0f) : tau;
    model.c = c.empty() ? std::vector<float>(rho.size(), 0.5f) : c;
  }
  // The returned call only borrows: it points into path, this run and its vectors. Both must
  // outlive it, and the vectors must not be resized in between, which is why the tests hand the
  // result straight to printressip.
  PrintResSipCall call(const std::string& path, int iteration, float rms, float sipmisfit = 0) const {
    PrintResSipCall k;
    k.path = path.c_str();
    k.iteration = iteration;
    k.s = &s;
    k.g = &g;
    k.model = &model;
    k.ipflag = ipflag;
    k.dipolefac = dipolefac;
    k.calc = calc.data();
    // Without factors the call carries a null pointer; only the cylinder set-up fills them.
    k.datfac = datfac.empty() ? nullptr : datfac.data();
    k.calcip = calcip.data();
    k.calcre = calcre.data();
    k.calcim = calcim.data();
    k.rms = rms;
    k.sipmisfit = sipmisfit;
    return k;
  }
};

// Surface layers: bottoms (unit spacings) and the inner boundaries (electrode
// numbers) of each layer.
void surfacelayers(ModelGeometry& g, const std::vector<float>& zd, const std::vector<std::vector<int>>& inner) {
  g.nlayers = static_cast<int>(inner.size());
  g.stride = 42;
  g.nblocks = 0;
  for (size_t l = 0; l < inner.size(); ++l) {
    // Inner boundaries part a layer into one block more than their number: {2, 3, 4} and {} give 4
    // + 1 = 5 blocks in all.
    g.nblay[l] = static_cast<int>(inner[l].size()) + 1;
    g.nblocks += g.nblay[l];
    // cmidx is called with numbers counted from 1, hence the shifts. Slot 1 of a layer takes its
    // left edge, so the inner boundaries start at slot 2.
    g.xblock[cmidx(1, static_cast<int>(l) + 1, g.stride)] = -29;
    for (size_t j = 0; j < inner[l].size(); ++j)
      g.xblock[cmidx(static_cast<int>(j) + 2, static_cast<int>(l) + 1, g.stride)] = inner[l][j];
  }
  // The first entry is the surface, so zd has one entry more than there are layers: {0, 0.5, 1}
  // for two.
  for (size_t k = 0; k < zd.size(); ++k) g.zd[k] = zd[k];
}

// The cylinder set: three ring electrodes, two rings, resistances with
// chargeabilities; the data part and an IP-stage block.
void cylinder(SipRun& r) {
  r.head("Core sample", kWenner, 1.0f, 0.0f);
  r.data({{1, 1, 1, {10.5f}}, {2, 1, 1, {8.0f}}});
  r.s.cylflag = 1;
  r.s.cylradius = 2.5f;
  r.s.iss = 3;
  // Chargeabilities are stored as fractions and appear in the file in mV/V: 0.015625 is read back
  // as 15.625.
  r.s.ipdata[0] = 0.015625f;
  r.s.ipdata[1] = 0.00390625f;
  r.s.ipflag = 1;
  r.ipflag = 1;
  std::snprintf(r.s.ipunit, sizeof r.s.ipunit, "mV/V");
  r.s.ipparam1 = 0.1f;
  r.s.ipparam2 = 1.0f;
  // The factors turn stored values into the resistances of the file by division: 10.5 / 2 = 5.25
  // for the first observed value and 9 / 4 = 2.25 for the second calculated one.
  r.datfac = {2.0f, 4.0f};
  ModelGeometry& g = r.g;
  g.nlayers = 2;
  g.nblocks = 12;
  g.stride = 7;
  g.nblay[0] = g.nblay[1] = 6;
  g.zd[0] = 1.0f;
  g.zd[1] = 0.6f;
  // Boundaries are in electrode numbers, half a spacing apart, so each ring has two blocks per
  // electrode. The second, 0.25, lies at (0.25 - 1) * 1 = -0.75, the first inner boundary the
  // scanner returns.
  for (int l = 1; l <= 2; ++l)
    for (int j = 1; j <= 6; ++j) g.xblockf[cmidx(j, l, 7)] = -0.25f + 0.5f * static_cast<float>(j - 1);
  // These are exact binary fractions, so no float error blurs the rounding to three figures in the
  // file: 10.7, 9.77 and 1.95 mV/V.
  const float a = 0.0107421875f, b = 0.009765625f, c = 0.001953125f;
  r.blocks({1500, 1000, 250.25f, 10, 9.5f, 2.125f, 50.5f, 50.5f, 50.5f, 50.5f, 50.5f, 50.5f},
           {a, b, c, a, b, c, a, a, a, a, a, a});
  r.calc = {12.0f, 9.0f};
  r.calcip = {0.0146484375f, 0.00390625f};
}

// The spectral set: dipole-dipole, three frequencies.
void spectral(SipRun& r, int componentmode) {
  r.head("Spectral line", kDipoleDipole, 2.0f, 5.0f);
  r.data({{1, 1, 1, {120.5f}}, {3, 2, 2, {8.5f}}});
  r.s.ipflag = 2;
  r.ipflag = 1;
  r.model.nfreq = 3;
  r.model.freq = {0.125f, 1.0f, 8.0f};
  r.model.componentmode = componentmode;
  const float re[] = {11.25f, 1.5f, 9.75f, 2.5f, 100.0f, 3.5f};
  const float im[] = {-0.5f, -0.25f, 12.5f, -11.5f, -20.25f, 0.75f};
  // With two data per frequency, f * 2 + d equals k: the lists run through both data of the first
  // frequency, then both of the second. For k = 3, f = 1 and d = 1.
  for (size_t k = 0; k < 6; ++k) {
    const size_t f = k / 2, d = k % 2;
    r.s.sipre[f * 2 + d] = re[k];
    r.s.sipim[f * 2 + d] = im[k];
  }
  surfacelayers(r.g, {0, 0.5f, 1.0f}, {{2, 3, 4}, {}});
  r.blocks({2000, 55.5f, 5.25f, 12, 3}, {0.5f, 0.25f, 0.001953125f, 0.0107421875f, 0.009765625f},
           {1500, 25, 2.5f, 0.25f, 0.03125f}, {0.5f, 0.0625f, 1, 0.25f, 0.078125f});
  r.calc = {115.0f, 7.75f};
  r.calcre = {10.5f, 1.25f, 9.5f, 2.25f, 90.0f, 3.25f};
  r.calcim = {-0.375f, -0.125f, 11.0f, -10.5f, -15.0f, 0.5f};
}

// Gives both remote electrodes a position, one of them with a depth, and asks for the exact
// geometric factor. The run has no IP, so the chargeabilities are zero and the block holds
// resistivities alone.
void remotepolepole(SipRun& r) {
  r.head("Pole line", kPolePole, 1.0f, 0.0f);
  r.data({{1, 1, 1, {50.0f}}, {2, 2, 1, {7.25f}}});
  r.s.farflag = 1;
  r.s.farcopy[0] = -50;
  r.s.farcopy[1] = 0;
  r.s.farcopy[2] = 150;
  r.s.farcopy[3] = 0;
  r.s.zfarp2 = 1.5f;
  r.s.farexact = 1;
  surfacelayers(r.g, {0, 1}, {{2}});
  r.blocks({45, 0.5f}, {0, 0});
  r.calc = {48.0f, 7.5f};
}

// Each case gets its own file and run, so nothing carries over. The set-ups are plain function
// pointers, so a lambda among them cannot capture anything.
TEST(SipResultsFile, GoldenFiles) {
  struct Case {
    const char* name;
    void (*setup)(SipRun&);
    int blockiteration;  // 0: data part only
    float rms, blockrms, sipmisfit;
  };
  const Case cases[] = {
      {"sip_cylinder.inv", &cylinder, 1, 0.125f, 0.0625f, 0.5f},
      {"sip_inphase.inv", [](SipRun& r) { spectral(r, 1); }, 2, 0.05f, 0.04f, 0.015625f},
      {"sip_amplitude.inv", [](SipRun& r) { spectral(r, 2); }, 0, 0.05f, 0, 0},
      {"sip_polepole.inv", &remotepolepole, 1, 0.1f, 0.03125f, 0},
      {"sip_poledipole.inv",
       [](SipRun& r) {
         r.head("Pole-dipole line", kPoleDipole, 1.0f, 0.0f);
         r.data({{1, 1, 1, {20.0f}}, {4, 1, -2, {9.0f}}});
         r.s.farflag = 1;
         r.s.farcopy[0] = -80;
         r.s.farcopy[1] = 5;
         r.s.zfarc2 = 2;
         r.s.farexact = 0;
         surfacelayers(r.g, {0, 1}, {{2}});
       },
       0, 0, 0, 0},
      {"sip_equatorial.inv",
       [](SipRun& r) {
         r.head("Equatorial line", kEquatorialDipole, 2.0f, 0.0f);
         r.dipolefac = 0.5f;
         r.data({{1, 1, 1, {30.0f}}, {2, 1, 1, {31.0f}}});
         surfacelayers(r.g, {0, 1}, {{2}});
       },
       0, 0, 0, 0},
      // The general array's rows list their electrodes, as in the data file.
      {"sip_general.inv",
       [](SipRun& r) {
         r.head("General line", kGeneralArray, 1.0f, 0.0f);
         r.s.xloctype = 2;
         r.s.earray2 = kDipoleDipole;
         r.general({{4, {0, 0, 1, 0, 2, 0, 3, 0}, {40.0f}}, {3, {1, 0, 4, 0.5f, 5, 0.5f}, {41.0f}}});
         surfacelayers(r.g, {0, 1}, {{2}});
       },
       0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EmptyFile file;
    SipRun r;
    k.setup(r);
    // Iteration 0 writes the data part, which waits beside the results file until the first block
    // arrives. This call must therefore come before the one for a block.
    ASSERT_EQ(printressip(r.call(file.path, 0, k.rms)), 0);
    if (k.blockiteration > 0) {
      ASSERT_EQ(printressip(r.call(file.path, k.blockiteration, k.blockrms, k.sipmisfit)), 0);
    } else {
      // With no block to follow, the waiting data part has to be put in place before the file can
      // be compared.
      resultstest::keepdatapart(file.path);  // a file of the data part alone
    }
    EXPECT_EQ(filetext(file.path), golden(k.name));
  }
}

// The expected positions are array midpoints, with n counted only where the array has one.
TEST(SipResultsFile, DatumPositionOfEveryArray) {
  // First electrode 3, spacing 2 at a unit spacing of 1.5 from x = 10:
  // x0 = 13, s = 3; n = 2.
  struct Case {
    int earray;
    const char* row;
  };
  // Wenner arrays span 3s, so 13 + 4.5 = 17.5; pole-pole and equatorial dipole take 13 + s / 2 =
  // 14.5. Dipole-dipole gives 13 + (n + 2)s / 2 = 19, pole-dipole 13 + (n + 1)s / 2 = 17.5 and
  // Wenner-Schlumberger 13 + (2n + 1)s / 2 = 20.5. Only these last three have a column for n.
  const Case cases[] = {
      {kWenner, "   17.50000,     3.00000, "},           {kWennerBeta, "   17.50000,     3.00000, "},
      {kWennerGamma, "   17.50000,     3.00000, "},      {kPolePole, "   14.50000,     3.00000, "},
      {kDipoleDipole, "   19.00000,     3.00000, 2.0000, "}, {kPoleDipole, "   17.50000,     3.00000, 2.0000, "},
      {kWennerSchlumberger, "   20.50000,     3.00000, 2.0000, "},
      {kEquatorialDipole, "   14.50000,     3.00000, "},
  };
  for (const Case& k : cases) {
    EmptyFile file;
    SipRun r;
    r.head("Positions", k.earray, 1.5f, 10.0f);
    r.data({{3, 2, 2, {50.0f}}});
    surfacelayers(r.g, {0, 1}, {{4}});
    ASSERT_EQ(printressip(r.call(file.path, 0, 0)), 0);
    const std::string text = resultstest::waitingdatapart(file.path);
    // The line breaks at both ends make the match cover a whole row, so a missing or additional
    // column fails too.
    EXPECT_NE(text.find(std::string("\r\n") + k.row + "     50.0000 \r\n"), std::string::npos)
        << k.earray << "\n" << text;
  }
}

// Reads the stored golden files, not fresh output. As GoldenFiles holds the writer to the same
// bytes, the two tests together show that what is written can be scanned.
TEST(SipResultsFile, ScannerReadsTheGoldenFilesBack) {
  using resultsscan::scanfile;
  const std::string dir = std::string(KAL_FIXTURES_DIR) + "/results/";
  {
    const resultsscan::Scan s = scanfile(dir + "sip_cylinder.inv");
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.cylflag, 1);
    EXPECT_FLOAT_EQ(s.cylradius, 2.5f);
    EXPECT_EQ(s.ncylelec, 3);
    EXPECT_EQ(s.cyltype, 1);
    EXPECT_EQ(s.ipflag, 1);
    ASSERT_EQ(s.obs.size(), 2u);
    EXPECT_FLOAT_EQ(s.obs[0], 5.25f);  // resistances
    EXPECT_FLOAT_EQ(s.obsip[0], 15.625f);
    ASSERT_EQ(s.iterations.size(), 1u);
    const resultsscan::Block& b = s.iterations[0];
    EXPECT_EQ(b.nblay, (std::vector<int>{6, 6}));
    EXPECT_FLOAT_EQ(b.depth[0], 0.6f);
    EXPECT_FLOAT_EQ(b.boundary[0], -0.75f);
    EXPECT_FLOAT_EQ(b.model[0][2], 250.25f);
    EXPECT_NEAR(b.modelip[0][0], 10.7f, 1e-6);
    EXPECT_FLOAT_EQ(b.calc[0][1], 2.25f);
    EXPECT_FLOAT_EQ(b.calcip[0][0], 14.6484375f);
    // The misfit is passed as a fraction and read back in percent, 0.0625 as 6.25, while the IP
    // misfit keeps its value.
    EXPECT_FLOAT_EQ(b.misfit[0], 6.25f);
    EXPECT_FLOAT_EQ(b.ipmisfit[0], 0.5f);
  }
  for (const char* name : {"sip_inphase.inv", "sip_amplitude.inv"}) {
    SCOPED_TRACE(name);
    const resultsscan::Scan s = scanfile(dir + name);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.ipflag, 2);
    // The two files carry the same numbers, since the set-up differs only in componentmode; this
    // form flag tells them apart.
    EXPECT_EQ(s.sipform, std::string(name) == "sip_inphase.inv" ? 1 : 2);
    EXPECT_EQ(s.freqs, (std::vector<float>{0.125f, 1.0f, 8.0f}));
    EXPECT_EQ(s.nfac, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(s.obs, (std::vector<float>{120.5f, 8.5f}));
    EXPECT_EQ(s.sip1, (std::vector<float>{11.25f, 1.5f, 9.75f, 2.5f, 100.0f, 3.5f}));
    EXPECT_EQ(s.sip2, (std::vector<float>{-0.5f, -0.25f, 12.5f, -11.5f, -20.25f, 0.75f}));
    EXPECT_EQ(s.nblocks, 5);
  }
  {
    const resultsscan::Scan s = scanfile(dir + "sip_inphase.inv");
    ASSERT_EQ(s.iterations.size(), 1u);
    const resultsscan::Block& b = s.iterations[0];
    EXPECT_EQ(b.number, 2);
    EXPECT_EQ(b.model[0], (std::vector<float>{2000, 55.5f, 5.25f, 12, 3}));
    EXPECT_EQ(b.modelip[0], (std::vector<float>{500, 250, 1.95f, 10.7f, 9.77f}));
    EXPECT_EQ(b.tau, (std::vector<float>{1500, 25, 2.5f, 0.25f, 0.03125f}));
    EXPECT_EQ(b.cexp, (std::vector<float>{0.5f, 0.0625f, 1, 0.25f, 0.0781f}));
    // Electrode numbers become positions: 5 + (2 - 1) * 2 = 7 for electrode 2, then 9 and 11.
    EXPECT_EQ(b.boundary, (std::vector<float>{7, 9, 11}));
    EXPECT_EQ(b.calc[0], (std::vector<float>{115.0f, 7.75f}));
    EXPECT_EQ(b.sipcalc1, (std::vector<float>{10.5f, 1.25f, 9.5f, 2.25f, 90.0f, 3.25f}));
    EXPECT_EQ(b.sipcalc2, (std::vector<float>{-0.375f, -0.125f, 11.0f, -10.5f, -15.0f, 0.5f}));
    EXPECT_FLOAT_EQ(b.misfit[0], 4.0f);
    EXPECT_FLOAT_EQ(b.ipmisfit[0], 0.015625f);
  }
  {
    const resultsscan::Scan s = scanfile(dir + "sip_polepole.inv");
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.remote, 1);
    EXPECT_FLOAT_EQ(s.c2[0], -50.0f);
    EXPECT_FLOAT_EQ(s.p2[2], 1.5f);
    EXPECT_EQ(s.gfline, "Exact geometric factor used");
    ASSERT_EQ(s.iterations.size(), 1u);
    EXPECT_EQ(s.iterations[0].model[0], (std::vector<float>{45, 0.5f}));
    // 0.03125 is 3.125 percent, an exact tie at two decimals that goes to the even digit, 3.12.
    EXPECT_FLOAT_EQ(s.iterations[0].misfit[0], 3.12f);
  }
  for (const char* name : {"sip_poledipole.inv", "sip_equatorial.inv"}) {
    const resultsscan::Scan s = scanfile(dir + name);
    EXPECT_TRUE(s.ok) << name << ": " << s.error;
    EXPECT_EQ(s.mdata, 2) << name;
  }
  // The files of the surface writers still scan.
  for (const char* name : {"metalfactor.inv", "polepole_remote.inv", "timelapse3_sequential.inv", "wennerbeta.inv"})
    EXPECT_TRUE(scanfile(dir + name).ok) << name;
}

TEST(SipResultsFile, FailedWrites) {
  resultstest::WriteHookGuard guard;
  // The golden file holds a block as well, so the text before its first ITERATION is what the data
  // part alone must be.
  const std::string datapart = golden("sip_cylinder.inv").substr(0, golden("sip_cylinder.inv").find("ITERATION"));
  // A data part that cannot be written whole leaves an older file with
  // nothing beside it.
  for (size_t room : {size_t{0}, size_t{40}, datapart.size() - 1}) {
    EmptyFile file;
    resultstest::spitfile(file.path, "older\r\n");
    SipRun r;
    cylinder(r);
    // The limits stop the write at its start, part way through and one byte short of the end. It
    // is set after the older file is written, which would otherwise fail itself.
    plat::failwritesafter(static_cast<int64_t>(room));
    EXPECT_EQ(printressip(r.call(file.path, 0, 0.125f)), 1);
    // -1 lifts the limit, so the next pass can write its older file.
    plat::failwritesafter(-1);
    EXPECT_EQ(filetext(file.path), "older\r\n");
    EXPECT_EQ(resultstest::waitingfile(file.path), "");
  }
  // A first block leaves the file as it was: the data part waiting for it.
  EmptyFile file;
  SipRun r;
  cylinder(r);
  ASSERT_EQ(printressip(r.call(file.path, 0, 0.125f)), 0);
  // All four attempts use the same waiting data part, so each also shows that the failure before
  // it did no damage.
  for (int64_t room : {0, 1, 100, 400}) {
    plat::failwritesafter(room);
    EXPECT_EQ(printressip(r.call(file.path, 1, 0.0625f, 0.5f)), 1);
    plat::failwritesafter(-1);
    EXPECT_EQ(filetext(resultstest::waitingfile(file.path)), datapart) << room;
  }
  EXPECT_EQ(resultstest::waitingdatapart(file.path), datapart);
  // A file that cannot be opened for appending gets nothing.
  const std::string missing = file.dir.file("no/such/folder/run.inv");
  // The folder does not exist, so both the data part and a block must report failure.
  EXPECT_EQ(printressip(r.call(missing, 0, 0.125f)), 1);
  EXPECT_EQ(printressip(r.call(missing, 1, 0.125f)), 1);
}

}  // namespace
