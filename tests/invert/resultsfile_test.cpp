// Results file of the surface drivers: whole files against golden files
// written by hand from the format, the time-sequence and IP label lines, and
// what a failed opening or write leaves on disk.
#include "invert/resultsfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "invert/resultsscan.h"
#include "invert/resultstestutil.h"
#include "lsq/messages.h"
#include "platform/system.h"

namespace {

using resultstest::filetext;
using resultstest::golden;
using resultstest::SmallRun;

using resultstest::EmptyFile;
using resultstest::WriteHookGuard;

// ---- the runs behind the golden files ------------------------------------------------------

// The data part and header of the Wenner Beta set.
PrintResCall wennerbetahead(SmallRun& r, const std::string& path) {
  r.head("Wenner Beta golden", kWennerBeta, 1.0f, 0.0f);
  // The values lie on both sides of 0.01, below which the file prints more decimals, so the golden
  // file covers both number forms.
  r.standard({{1, 2, 1, {0.005f}}, {2, 1, 1, {0.02f}}, {3, 1, 1, {123.456f}}});
  // The inner lists hold the boundaries inside each layer, so a layer has one block more than its
  // list has entries. Here {2, 3} gives three blocks and {} gives one, which is why the model
  // handed over later has four values.
  r.layers({0.5f, 1.25f}, {{2, 3}, {}});
  PrintResCall c = r.res(path, 0);
  c.rms = 0.0523f;
  return c;
}

// The run helpers return void because ASSERT_ macros need it. A failed assertion leaves only the
// helper, so the calling test still goes on to compare the file.
void wennerbeta(SmallRun& r, const std::string& path) {
  PrintResCall c = wennerbetahead(r, path);
  // Iteration 0 writes the data part, which waits beside the path. The block of iteration 1 then
  // takes it to the path itself, so the two calls must come in this order.
  ASSERT_EQ(printres(c), 0);
  const std::vector<float> model = {1000.0f, 999.999f, 9.9999f, 55.5f};
  const std::vector<float> calc = {0.004f, 0.021f, 120.5f};
  // A fresh call replaces the one used for the data part, so the misfit has to be set again. The
  // call holds bare pointers, so the vectors must live until printres returns.
  c = r.res(path, 1);
  c.model = model.data();
  c.calc = calc.data();
  c.rms = 0.0412f;
  ASSERT_EQ(printres(c), 0);
  // The IP stage of the same run appends its block.
  const std::vector<float> ipmodel = {0.0123f, 0.9f, 0.0099f, 1.5f};
  const std::vector<float> ipcalc = {0.011f, 0.0205f, 0.005f};
  // The IP writer takes the geometry and data arrays one by one instead of a call structure. It
  // appends to the file already standing under the path, here as iteration 2 after the resistivity
  // block.
  ASSERT_EQ(writeipres(path.c_str(), r.g.xblock.data(), r.g.nblay.data(), r.s.xfirst, r.s.earray, r.s.unitspac,
                       r.s.firstelec.data(), r.s.spacunits.data(), r.s.nfac.data(), r.s.mdata, ipcalc.data(),
                       0.0042f, 2, r.g.nlayers, ipmodel.data(), r.g.zd.data(), r.g.stride),
            0);
}

void poledipoleremote(SmallRun& r, const std::string& path) {
  r.head("Pole-dipole remote golden", kPoleDipole, 2.0f, 10.0f);
  // Stored values carry the exact-factor ratio; the file gives them without it.
  r.standard({{1, 1, 1, {100.0f}}, {4, 1, -2, {40.0f}}, {2, 2, 2, {0.03f}}});
  // One remote electrode needs one X and Y pair in farcopy. With farexact set, the values are
  // divided by their factor ratio on the way to the file.
  r.s.farflag = 1;
  r.s.farexact = 1;
  r.s.farcopy[0] = -200.0f;
  r.s.farcopy[1] = 5.0f;
  r.s.zfarc2 = 0.0f;
  r.s.gfactor[0] = 1.25f;
  r.s.gfactor[1] = 0.8f;
  r.s.gfactor[2] = 2.0f;
  r.layers({0.6f, 1.5f}, {{3}, {}});
  PrintResCall c = r.res(path, 0);
  c.rms = 0.125f;
  ASSERT_EQ(printres(c), 0);
  const std::vector<float> model = {150.0f, 8.5f, 2500.0f};
  // The calculated values equal the stored observed ones, so the golden file also shows whether
  // both lose the same ratio.
  const std::vector<float> calc = {100.0f, 40.0f, 0.03f};
  c = r.res(path, 1);
  c.model = model.data();
  c.calc = calc.data();
  c.rms = 0.1f;
  ASSERT_EQ(printres(c), 0);
}

void polepoleremote(SmallRun& r, const std::string& path) {
  r.head("Pole-pole remote golden", kPolePole, 1.0f, 0.0f);
  r.standard({{1, 1, 1, {45.5f}}, {2, 1, 1, {46.25f}}, {1, 2, 1, {47.75f}}});
  r.s.farflag = 1;
  r.s.farexact = 0;  // approximate factors: the values stay as stored
  // A pole-pole set has two remote electrodes, so both pairs of farcopy are filled, where the
  // pole-dipole run fills only the first.
  r.s.farcopy[0] = -150.0f;
  r.s.farcopy[1] = 0.0f;
  r.s.farcopy[2] = 250.0f;
  r.s.farcopy[3] = 10.0f;
  r.s.zfarp2 = -1.5f;
  // Factors other than 1 make a wrong division visible: with farexact at 0 the first value must
  // stay 45.5, while dividing by 2 would print 22.75.
  for (int i = 0; i < 3; ++i) r.s.gfactor[static_cast<size_t>(i)] = 2.0f;
  r.layers({0.5f, 1.0f, 1.6f}, {{2, 3, 4}, {2}, {}});
  PrintResCall c = r.res(path, 0);
  c.rms = 0.25f;
  ASSERT_EQ(printres(c), 0);
  // No block follows to take the data part to the path, and the golden comparison reads the path
  // itself, so the waiting part has to be put there by hand.
  resultstest::keepdatapart(path);  // a file of the data part alone
}

// A general array below a water surface at 0.5 unit spacings (elevations
// are stored relative to it), with half-size blocks.
void generalwater(SmallRun& r) {
  // The three data use two, three and four electrodes, each with an x and z pair, so one file
  // shows every row length. With the water at 0.5, a stored z of -0.5 is elevation 0 and a stored
  // 0.25 is elevation 0.75, above the water.
  r.head("General array with water golden", kGeneralArray, 2.0f, 5.0f);
  r.s.earray2 = 0;
  r.s.xloctype = 1;
  r.s.halfspac = 1;
  r.s.wkflag = 1;
  r.s.welev = 0.5f;
  r.general({{2, {0, -0.5f, 1, -0.5f}, {100.0f}},
             {3, {0, -0.5f, 2, -0.5f, 3, -0.25f}, {55.5f}},
             {4, {0, -0.5f, 3, -0.5f, 1, -0.5f, 2, 0.25f}, {0.004f}}});
  r.layers({0.25f, 0.6f}, {{2.0f, 2.5f}, {}});
}
// One value per block: three in the first layer, whose boundaries are 2 and 2.5, and one in the
// last. Both general runs share these arrays, so their files can differ only by the writer used.
const std::vector<float> kGeneralModel = {30.0f, 300.0f, 3000.0f, 45.0f};
const std::vector<float> kGeneralCalc = {98.0f, 56.0f, 0.006f};

void generalres(SmallRun& r, const std::string& path) {
  generalwater(r);
  PrintResCall c = r.res(path, 0);
  c.rms = 0.04f;
  ASSERT_EQ(printres(c), 0);
  c = r.res(path, 1);
  c.model = kGeneralModel.data();
  c.calc = kGeneralCalc.data();
  c.rms = 0.033f;
  ASSERT_EQ(printres(c), 0);
}

// The same set as generalres goes through the writer that can also carry IP data. No IP values are
// given, neither in the set nor in the calls.
void generalresip(SmallRun& r, const std::string& path) {
  generalwater(r);
  PrintResIpCall c = r.resip(path, 0);
  c.rms = 0.04f;
  ASSERT_EQ(printresip(c), 0);
  c = r.resip(path, 1);
  c.model = kGeneralModel.data();
  c.calc = kGeneralCalc.data();
  c.rms = 0.033f;
  ASSERT_EQ(printresip(c), 0);
}

// Three series; model and calculated values series-major.
const std::vector<float> kSeriesModel = {100, 20, 5, 110, 21, 5.5f, 1200, 22.5f, 6};
// One misfit for each section after the first, whose own misfit goes in rms. Three sections
// therefore need two entries here.
const std::vector<float> kLaterRms = {0.052f, 0.061f};

void timelapsesimultaneous(SmallRun& r, const std::string& path) {
  r.head("Time-lapse simultaneous golden", kWennerSchlumberger, 1.0f, 0.0f);
  r.standard({{1, 1, 1, {100, 110, 120.5f}}, {2, 1, 2, {90, 0.005f, 95}}, {1, 2, 1, {0.008f, 80, 85}}});
  // The first section is the time origin and has no interval, so three sections take two entries.
  r.timeseries("Days", {10.0f, 25.5f});
  r.layers({0.5f, 1.0f}, {{3}, {}});
  PrintResCall c = r.res(path, 0);
  c.tsmode = kTimeSimultaneous;
  c.timeconstr = 2;
  c.rms = 0.05f;
  ASSERT_EQ(printres(c), 0);
  // The observed values above are listed datum by datum, but these run series by series. The
  // second datum's second value, 0.005 observed, is matched by entry 1 * 3 + 1, which is 0.006.
  const std::vector<float> calc = {99, 91, 0.009f, 111, 0.006f, 79, 121, 96, 86};
  // The call is kept rather than rebuilt, so the time mode and the time constraint of the data
  // part also hold for the block.
  c.iteration = 1;
  c.model = kSeriesModel.data();
  c.calc = calc.data();
  c.rms = 0.045f;
  c.rmslater = kLaterRms.data();
  ASSERT_EQ(printres(c), 0);
}

void timelapsesequential(SmallRun& r, const std::string& path) {
  r.head("Time-lapse sequential golden", kEquatorialDipole, 1.0f, 0.0f);
  r.s.dipolelen = 1.5f;
  r.standard({{1, 1, 1, {100, 110, 120}}, {2, 1, 1, {90, 92, 94}}, {1, 2, 1, {80, 81, 0.004f}}});
  r.timeseries("Hours", {2.0f, 4.0f});
  r.layers({0.5f, 1.0f}, {{3}, {}});
  PrintResCall c = r.res(path, 0);
  c.tsmode = kTimeSequential;
  c.timeconstr = 1;
  c.rms = 0.05f;
  ASSERT_EQ(printres(c), 0);
  const std::vector<float> calc = {99, 91, 79, 111, 92.5f, 80.5f, 121, 95, 0.003f};
  c.iteration = 1;
  c.model = kSeriesModel.data();
  c.calc = calc.data();
  c.rms = 0.045f;
  ASSERT_EQ(printres(c), 0);
  // A sequential run needs two calls: the iteration block carries the first section, and this one
  // adds the later sections with their own misfits. The calculated values stay the same array,
  // already holding all three series.
  c.tsmode = kTimeSection;
  c.rmslater = kLaterRms.data();
  ASSERT_EQ(printres(c), 0);
}

// Metal factors (m x 100000 / rho): observed 10, 40 and 2.5.
void metalfactor(SmallRun& r, const std::string& path, float* headmisfit, float* blockmisfit) {
  r.head("Metal factor golden", kDipoleDipole, 1.0f, 0.0f);
  r.standard({{1, 1, 1, {100}}, {2, 1, 2, {50}}, {1, 2, 1, {200}}});
  r.s.ipflag = 1;
  r.s.iptype = 2;
  std::snprintf(r.s.ipunit, sizeof r.s.ipunit, "mhos/m");
  r.s.ipparam1 = 0.1f;
  r.s.ipparam2 = 1.0f;
  r.s.ipdata[0] = 0.01f;
  r.s.ipdata[1] = 0.02f;
  r.s.ipdata[2] = 0.005f;
  r.layers({0.5f, 1.2f}, {{2}, {}});
  // Starting model: metal factors 11, 40 and 2.
  const std::vector<float> calc0 = {100, 50, 200}, calcip0 = {0.011f, 0.02f, 0.004f};
  PrintResIpCall c = r.resip(path, 0);
  c.iptype = 2;
  c.rms = 0.08f;
  // The misfit of the starting model is worked out while the data part is written, so calculated
  // values are needed already at iteration 0. The result comes back through ipmisfit.
  c.calc = calc0.data();
  c.calcip = calcip0.data();
  c.ipmisfit = headmisfit;
  ASSERT_EQ(printresip(c), 0);
  // Iteration 1: model metal factors 10, 0.5 and 2; calculated 10, 40 and 3.
  const std::vector<float> model = {100, 10, 1000}, modelip = {0.01f, 0.00005f, 0.02f};
  const std::vector<float> calc = {105, 48, 190}, calcip = {0.0105f, 0.0192f, 0.0057f};
  c = r.resip(path, 1);
  // The rebuilt call has to be given the IP type again, as it is held apart from the type in the
  // data set.
  c.iptype = 2;
  // Asks for the mean absolute difference. Differences of 0, 0 and 0.5 give 0.5 / 3 = 0.167, where
  // a root mean square would give 0.289, so the result tells which measure was used.
  c.absmisfit = 1;
  c.rms = 0.06f;
  c.model = model.data();
  c.modelip = modelip.data();
  c.calc = calc.data();
  c.calcip = calcip.data();
  c.ipmisfit = blockmisfit;
  ASSERT_EQ(printresip(c), 0);
}

// A std::function takes both the plain run functions and the lambda that carries the two misfit
// variables.
struct GoldenCase {
  const char* file;
  std::function<void(SmallRun&, const std::string&)> run;
};

TEST(ResultsFile, WholeFilesMatchTheirGoldenFiles) {
  // No misfit can be negative, so a value left at -1 shows that the writer never filled it in.
  float head = -1, block = -1;
  const GoldenCase cases[] = {
      {"wennerbeta.inv", wennerbeta},
      {"poledipole_remote.inv", poledipoleremote},
      {"polepole_remote.inv", polepoleremote},
      {"general_water.inv", generalres},
      {"general_water_ip.inv", generalresip},
      {"timelapse3_simultaneous.inv", timelapsesimultaneous},
      {"timelapse3_sequential.inv", timelapsesequential},
      {"metalfactor.inv", [&](SmallRun& r, const std::string& p) { metalfactor(r, p, &head, &block); }},
  };
  for (const GoldenCase& gc : cases) {
    SCOPED_TRACE(gc.file);
    EmptyFile file;
    SmallRun r;
    gc.run(r, file.path);
    const std::string expected = golden(gc.file);
    // An empty golden text would equal the empty file left by a run that put nothing under the
    // path, and the comparison below would then pass without testing anything.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(filetext(file.path), expected);
  }
  // The IP misfits handed back: the starting model's root mean square of the
  // differences -1, 0, 0.5; the block's mean absolute difference of 0, 0, 0.5.
  EXPECT_NEAR(head, std::sqrt(1.25 / 3), 1e-6);
  EXPECT_NEAR(block, 0.5 / 3, 1e-6);
}

TEST(ResultsFile, GeneralArrayValuesLoseTheRemoteFactorsEverywhere) {
  // A pole-dipole arrangement with a remote C2 and exact factors: the reader
  // multiplied the values by 4 / 2 (factor without over factor with the
  // remote electrode); data part, blocks and sequential sections all give
  // them back divided by that ratio, so that observed and calculated compare.
  EmptyFile file;
  const std::string& path = file.path;
  SmallRun r;
  r.head("General pole-dipole", kGeneralArray, 1.0f, 0.0f);
  r.s.earray2 = kPoleDipole;
  r.s.xloctype = 1;
  r.s.farflag = 1;
  r.s.farexact = 1;
  r.general({{3, {0, 0, 1, 0, 2, 0}, {100, 200}}, {3, {1, 0, 2, 0, 3, 0}, {60, 80}}});
  r.timeseries("Days", {0.0f});
  for (size_t i = 0; i < 2; ++i) {
    // For a general array the factors lie in two runs, one entry per datum in each: first those
    // without the remote electrode, then, from index 2 for these two data, those with it.
    r.s.gfactor[i] = 4.0f;
    r.s.gfactor[2 + i] = 2.0f;
  }
  r.layers({0.5f}, {{2}});
  const std::vector<float> model = {10, 20, 30, 40}, calc = {90, 50, 180, 70}, later = {0.02f};
  PrintResCall c = r.res(path, 0);
  c.tsmode = kTimeSequential;
  ASSERT_EQ(printres(c), 0);
  c.iteration = 1;
  c.model = model.data();
  c.calc = calc.data();
  c.rmslater = later.data();
  ASSERT_EQ(printres(c), 0);
  c.tsmode = kTimeSection;
  ASSERT_EQ(printres(c), 0);
  const resultsscan::Scan scan = resultsscan::scanfile(path);
  ASSERT_TRUE(scan.ok) << scan.error;
  EXPECT_EQ(scan.remote, 1);
  // The ratio of 2 keeps the numbers whole, so exact comparison holds. The observed values come
  // back series by series: 100 and 60 give 50 and 30, then 200 and 80 give 100 and 40.
  EXPECT_EQ(scan.obs, (std::vector<float>{50, 30, 100, 40}));
  ASSERT_EQ(scan.iterations.size(), 1u);
  // The iteration block holds the first section, 90 and 50 halved. The second section, 180 and 70,
  // is found halved in the sequential part checked below.
  EXPECT_EQ(scan.iterations[0].calc[0], (std::vector<float>{45, 25}));
  ASSERT_EQ(scan.sequential.size(), 1u);
  EXPECT_EQ(scan.sequential[0].calc[0], (std::vector<float>{90, 35}));
}

// The interval labels as the file has always spelt them.
const char* const kIntervalLabels[] = {
    "Second time section interval",        "Third time section interval",
    "Fourth time section interval",        "Fifth time section interval",
    "Sixth time section interval",         "Seventh time section interval",
    "Eigth time section interval",         "Nineth time section interval",
    "Tenth time section interval",         "Eleventh time section interval",
    "Twelevth time section interval",      "Thirdteenth time section interval",
    "Fourteenth time section interval",    "Fifteenth time section interval",
    "Sizteenth time section interval",     "Seventeenth time section interval",
    "Eigtheenth time section interval",    "Nineteenth time section interval",
    "Twentieth time section interval",     "Twenty-first time section interval",
    "Twenty-second time section interval", "Twenty-third time section interval",
    "Twenty-fourth time section interval"};

TEST(ResultsFile, TimeSequenceBlockHasOneIntervalLinePerLaterSection) {
  // A single section must give no time block at all, two give the shortest block, and 24 use the
  // interval labels up to the last.
  for (int ntime : {1, 2, 24}) {
    SCOPED_TRACE(ntime);
    EmptyFile file;
    const std::string& path = file.path;
    SmallRun r(24);
    r.head("Series", kWenner, 1.0f, 0.0f);
    std::vector<float> values(static_cast<size_t>(ntime), 50.0f);
    r.standard({{1, 1, 1, values}, {2, 1, 1, values}, {3, 1, 1, values}});
    std::vector<float> intervals;
    for (int k = 1; k < ntime; ++k) intervals.push_back(1.5f * static_cast<float>(k));
    r.timeseries("Weeks", intervals);
    r.layers({0.5f}, {{2}});
    PrintResCall c = r.res(path, 0);
    c.tsmode = kTimeSequential;
    ASSERT_EQ(printres(c), 0);
    resultstest::keepdatapart(path);
    const std::string text = filetext(path);

    std::string expected;
    if (ntime > 1) {
      expected = "Time sequence data\r\nNumber of time sections\r\n" + std::to_string(ntime) +
                 "\r\nTime unit\r\nWeeks\r\n";
      for (int k = 2; k <= ntime; ++k) {
        char value[32];
        std::snprintf(value, sizeof value, "%.2f", 1.5 * (k - 1));
        expected += std::string(kIntervalLabels[k - 2]) + "\r\n" + value + "\r\n";
      }
    }
    // The block sits between the IP flag and the first data row.
    const size_t from = text.find("1\r\n0\r\n") + 6;
    const size_t to = text.find("    1.50000,");
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(text.substr(from, to - from), expected);
    EXPECT_EQ(text.find("Type of time") != std::string::npos, ntime > 1);
    const resultsscan::Scan scan = resultsscan::scanfile(path);
    ASSERT_TRUE(scan.ok) << scan.error;
    EXPECT_EQ(scan.ntimes, ntime);
    // With one section the only time is 0; with 24 the last is 1.5 * 23 = 34.5.
    EXPECT_FLOAT_EQ(scan.timeval.back(), 1.5f * static_cast<float>(ntime - 1));
  }
}

TEST(ResultsFile, IpTypeAndUnitLinesAreRecognisedByTheReadersRules) {
  struct Case {
    int iptype;
    float scale;
    const char* unit;
    const char* typeline;
    const char* unitline;
    int readtype;  // the type a reader takes from the type line
  };
  // The suffix (ASP) appears for chargeability in msec. at the scale 1537.8788, while metal factor
  // at the same scale keeps its plain unit. The unknown type 9 is written, and so read back, as
  // chargeability.
  const Case cases[] = {
      {1, 1000.0f, "mV/V", "Chargeability", "mV/V", 1},
      {1, 1537.8788f, "msec.", "Chargeability", "msec.(ASP)", 1},
      {2, 1537.8788f, "mhos/m", "Metal factor", "mhos/m", 2},
      {3, 1000.0f, "%", "Percent Frequency Effect", "%", 3},
      {4, 1000.0f, "mrad", "Phase angle", "mrad", 4},
      {9, 1000.0f, "mV/V", "Chargeability", "mV/V", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typeline);
    EmptyFile file;
    const std::string& path = file.path;
    SmallRun r;
    r.head("IP", kWenner, 1.0f, 0.0f);
    r.standard({{1, 1, 1, {50}}, {2, 1, 1, {60}}, {3, 1, 1, {70}}});
    r.s.ipflag = 1;
    r.s.ipscale = k.scale;
    r.s.ipparam1 = 0.5f;
    r.s.ipparam2 = 2.0f;
    std::snprintf(r.s.ipunit, sizeof r.s.ipunit, "%s", k.unit);
    for (int i = 0; i < 3; ++i) r.s.ipdata[static_cast<size_t>(i)] = 0.01f;
    r.layers({0.5f}, {{2}});
    const std::vector<float> calc = {50, 60, 70}, calcip = {0.01f, 0.01f, 0.01f};
    PrintResIpCall c = r.resip(path, 0);
    c.iptype = k.iptype;
    c.calc = calc.data();
    c.calcip = calcip.data();
    ASSERT_EQ(printresip(c), 0);
    resultstest::keepdatapart(path);
    const std::string text = filetext(path);
    // The leading line break makes the IP flag a line of its own. The type, unit and two
    // parameters must then follow directly, with nothing between them.
    EXPECT_NE(text.find("\r\n1\r\n" + std::string(k.typeline) + "\r\n" + k.unitline + "\r\n0.500  2.000\r\n"),
              std::string::npos);
    const resultsscan::Scan scan = resultsscan::scanfile(path);
    ASSERT_TRUE(scan.ok) << scan.error;
    EXPECT_EQ(scan.iptype, k.readtype);
  }
}

TEST(ResultsFile, AFileThatCannotBeOpenedGetsNothingAndResultOne) {
  resultstest::Scratch dir;
  SmallRun r;
  r.head("Missing", kWenner, 1.0f, 0.0f);
  r.standard({{1, 1, 1, {50}}, {2, 1, 1, {60}}, {3, 1, 1, {70}}});
  r.layers({0.5f}, {{2}});
  const std::vector<float> model = {10, 20}, calc = {50, 60, 70};
  // Two ways for an opening to fail: a file in a directory that does not exist, and a path that is
  // itself a directory. Both writers are tried with the data part and with a block.
  for (const std::string& path : {dir.file("no/such/run.inv"), dir.path()}) {
    SCOPED_TRACE(path);
    for (int iteration : {0, 1}) {
      PrintResCall c = r.res(path, iteration);
      c.model = model.data();
      c.calc = calc.data();
      EXPECT_EQ(printres(c), 1);
      PrintResIpCall ci = r.resip(path, iteration);
      ci.model = model.data();
      ci.calc = calc.data();
      EXPECT_EQ(printresip(ci), 1);
    }
  }
  EXPECT_FALSE(plat::fileexists(dir.file("no/such/run.inv").c_str()));
}

// The data part starts the file anew beside the name: a write that fails
// part-way leaves the file that stood under the name as it was, with nothing
// beside it; one that succeeds leaves it too, with the whole data part
// waiting beside it for the first block.
TEST(ResultsFile, DataPartWaitsBesideTheOlderFileOnlyOnceWhole) {
  const std::string whole = golden("wennerbeta.inv");
  // The golden file is cut just before its first block. This works because the set below comes
  // from the same helper that heads the golden run.
  const std::string datapart = whole.substr(0, whole.find("ITERATION 1"));
  const std::string older = "An older results file\r\nITERATION 1\r\n";
  WriteHookGuard guard;
  // Room is the number of bytes that can be written before failure. It runs from nothing, through
  // one byte short of the data part, to exactly its size, which must succeed.
  for (size_t room : {size_t{0}, size_t{1}, size_t{57}, datapart.size() - 1, datapart.size()}) {
    SCOPED_TRACE(room);
    EmptyFile file;
    const std::string& path = file.path;
    resultstest::spitfile(path, older);
    SmallRun r;
    const PrintResCall c = wennerbetahead(r, path);
    // The limit is set only once the older file is in place, so that it strikes printres alone,
    // and -1 lifts it again before anything is checked.
    plat::failwritesafter(static_cast<int64_t>(room));
    const int result = printres(c);
    plat::failwritesafter(-1);
    const bool written = room >= datapart.size();
    EXPECT_EQ(result, written ? 0 : 1);
    EXPECT_EQ(filetext(path), older);
    // Two entries mean the older file and the waiting data part; after a failure only the older
    // file may remain.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.dir.path()), {}), written ? 2 : 1);
    EXPECT_EQ(resultstest::waitingdatapart(path), written ? datapart : "");
  }
}

// Every writer of a block, given a file that already holds blocks: a write
// that fails after any number of bytes leaves the file as it was.
TEST(ResultsFile, AFailedBlockLeavesTheFileAsItWas) {
  EmptyFile file;
  const std::string& path = file.path;
  SmallRun r;
  r.head("Metal factor blocks", kDipoleDipole, 1.0f, 0.0f);
  r.standard({{1, 1, 1, {100}}, {2, 1, 2, {50}}, {1, 2, 1, {200}}});
  r.s.ipflag = 1;
  r.s.iptype = 2;
  r.layers({0.5f, 1.2f}, {{2}, {}});
  const std::vector<float> model = {100, 10, 1000}, modelip = {0.01f, 0.0005f, 0.02f};
  const std::vector<float> calc = {105, 48, 190}, calcip = {0.0105f, 0.0192f, 0.0057f};
  PrintResCall rc = r.res(path, 0);
  rc.model = model.data();
  rc.calc = calc.data();
  PrintResIpCall ic = r.resip(path, 0);
  ic.iptype = 2;
  ic.model = model.data();
  ic.modelip = modelip.data();
  ic.calc = calc.data();
  ic.calcip = calcip.data();
  ASSERT_EQ(printresip(ic), 0);
  ic.iteration = 1;
  ASSERT_EQ(printresip(ic), 0);  // the first block takes the data part to the name

  const std::function<int(int)> writers[] = {
      [&](int it) {
        rc.iteration = it;
        return printres(rc);
      },
      [&](int it) {
        ic.iteration = it;
        return printresip(ic);
      },
      [&](int it) {
        return writeipres(path.c_str(), r.g.xblock.data(), r.g.nblay.data(), r.s.xfirst, r.s.earray, r.s.unitspac,
                          r.s.firstelec.data(), r.s.spacunits.data(), r.s.nfac.data(), r.s.mdata, calcip.data(),
                          0.004f, it, r.g.nlayers, modelip.data(), r.g.zd.data(), r.g.stride);
      },
  };
  WriteHookGuard guard;
  // Iteration 1 is already in the file. The writers add 2, 3 and 4, and the failing attempts use
  // the number after each, so all numbers have one digit and a retried block is as long as the one
  // measured.
  int iteration = 2;
  for (size_t w = 0; w < std::size(writers); ++w) {
    SCOPED_TRACE(w);
    const std::string before = filetext(path);
    // One complete write measures the block's length and leaves the file that every failing
    // attempt must preserve. The check on the size keeps the loop below from running over next to
    // nothing.
    ASSERT_EQ(writers[w](iteration), 0);
    const size_t blocksize = filetext(path).size() - before.size();
    ASSERT_GT(blocksize, 100u);
    const std::string withblock = filetext(path);
    // Room stops one byte short of the block, so each attempt must fail, wherever in the block the
    // write breaks off.
    for (size_t room = 0; room < blocksize; ++room) {
      plat::failwritesafter(static_cast<int64_t>(room));
      const int result = writers[w](iteration + 1);
      plat::failwritesafter(-1);
      ASSERT_EQ(result, 1) << room;
      // A fatal check, since each attempt starts from the file the previous one left; once that
      // has changed, later comparisons would say nothing.
      ASSERT_EQ(filetext(path), withblock) << "after a write that failed past byte " << room;
    }
    ++iteration;
  }
}

}  // namespace
