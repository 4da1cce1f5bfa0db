// A time-lapse line whose first data set misses a reading (a value of 0):
// the reading takes no part in the first data set's resistivity inversion.
// Whatever the modelling gives at that datum (its calculated value and its
// Jacobian column changed in every modelling), the first data set's
// starting misfit, models and misfits stay the same, with the robust data
// weights of the zero rule and with the logarithm or the resistance values
// chosen after the read in a settings file; its misfit is the one
// recomputed from the results file over the readings present, as are the
// trailer's error statistics, and its sections say what they leave out.
// Its IP value takes no part in the IP stage: the IP models stay the same
// whatever the modelling gives at the datum. In a single data set a 0 is a
// value, and it is fitted, also with resistance values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/reader.h"
#include "data/textscan.h"
#include "invert/resultstestutil.h"
#include "invert/runmodelling.h"
#include "invert/wennersupport.h"
#include "lsq/lsqtestutil.h"
#include "settings/ivpfile.h"

namespace frametest {
namespace {

// The missing reading: the a = 1 datum with its first electrode at 6.
constexpr size_t kMissing = 5;

// The line's 13 electrodes; the support files of such a line let the
// logarithmic inversion start from the half-space Jacobian.
constexpr int kElectrodes = 13;

class MissingFirstReading : public WennerSupportFixture<kElectrodes> {
 protected:
  void SetUp() override {
    WennerSupportFixture::SetUp();
    invset.checkres = 0;
  }
  void TearDown() override {
    forwardhook = nullptr;
    dataset = DataSetState{};
    CommandFixture::TearDown();
  }

  // Reads a Wenner line of 13 electrodes (21 data) with the given series
  // (1 or 2) of smoothly varying values, the second lower over the middle of
  // the line; the first series has no reading at kMissing. With ip, every
  // reading has a chargeability (mV/V) of a body under the middle of the
  // line, the missing one too.
  void readmissing(int series, bool ip = false) {
    std::string t = "Missing first reading\n2.0\n1\n21\n0\n";
    t += ip ? "1\nChargeability\nmV/V\n0,1\n" : "0\n";
    if (series > 1) t += "Time sequence data\nNumber of time sections\n2\nTime unit\nDays\nInterval\n1.0\n";
    size_t i = 0;
    for (int a = 1; a <= 3; ++a)
      for (int first = 0; first + 3 * a <= kElectrodes - 1; ++first, ++i) {
        const double mid = first + 1.5 * a;
        const double one = i == kMissing ? 0.0 : 80.0 * (1.0 + 0.25 * a) * (1.0 + 0.2 * std::sin(mid / 2.0));
        const double two = one * (1.0 - 0.3 * std::exp(-std::pow((mid - 6.0) / 2.0, 2)));
        t += strf("%.1f,%.1f,%.4f", 2.0 * first, 2.0 * a, one);
        if (series > 1) t += strf(",%.4f", i == kMissing ? 95.0 : two);
        const double charge = 5.0 + 20.0 * std::exp(-std::pow((mid - 6.0) / 3.0, 2)) * (1.0 - std::exp(-a / 2.0));
        if (ip)
          for (int k = 0; k < series; ++k) t += strf(",%.3f", charge);
        t += "\n";
      }
    t += "0\n0\n0\n0\n";
    // The reader's smallest file, padded with blanks.
    if (t.size() < static_cast<size_t>(kMinDataFileSize)) t.append(kMinDataFileSize - t.size(), ' ');
    spit(home.file("missing.dat"), t);
    hl::answerfiledialog(home.file("missing.dat"));
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    ASSERT_EQ(survey.ntime, series);
    ASSERT_EQ(survey.mdata, 21);
    hl::cleartranscript();
  }

  // What a run inverts with (a time-lapse run recalculates the Jacobian in
  // every iteration and solves the normal equations).
  struct Case {
    const char* name;
    int niter;
    int invvariable;  // 2 as the reader's zero rule leaves it, 0 the logarithm and 1 the resistance values
                      // chosen after the read
    int dataconstr;   // 1 the robust data constraint of the zero rule, 0 none
  };

  // A simultaneous run of the case, whose settings a settings file read from
  // the menus after the data gives, as a user gives them; with planted set,
  // every modelling gives kMissing 3 v^2 / 100 for its value v and a
  // Jacobian column 5 times its own. The results file is name.inv.
  resultsscan::Scan run(const Case& c, const std::string& name, bool planted) {
    InversionSettings given = invset;
    given.niter = c.niter;
    given.timemethod = 0;
    given.invvariable = c.invvariable;
    given.dataconstr = c.dataconstr;
    const std::string settings = home.file(name + ".ivp");
    EXPECT_EQ(saveivp(settings.c_str(), given), 0);
    hl::answerfiledialog(settings);
    command(417);
    EXPECT_EQ(invset.invvariable, c.invvariable);
    forwardhook = [=](FwdCall& f) {
      const int rc = calresis(f);
      if (rc != 0 || !planted) return rc;
      f.appres[kMissing] = plantedvalue(f.appres[kMissing]);
      if (f.jacreq == 1) scalecolumn(f.jacpath, f.nblocks, f.mdata, 5.0f);
      return rc;
    };
    if (c.niter > 1) answernomoreiterations();
    const resultsscan::Scan s = invert(home.file(name + ".inv"));
    forwardhook = nullptr;
    return s;
  }
  static float plantedvalue(float v) { return 3.0f * v * v / 100.0f; }

  // Column kMissing of the JacobianFile (rows of mdata float32 per block)
  // times factor.
  static void scalecolumn(const char* path, int rows, int mdata, float factor) {
    std::FILE* f = std::fopen(path, "r+b");
    ASSERT_NE(f, nullptr) << path;
    for (int i = 0; i < rows; ++i) {
      const long at = static_cast<long>((static_cast<size_t>(i) * static_cast<size_t>(mdata) + kMissing) * 4);
      float v = 0;
      ASSERT_EQ(std::fseek(f, at, SEEK_SET), 0);
      ASSERT_EQ(std::fread(&v, 4, 1, f), 1u);
      v *= factor;
      ASSERT_EQ(std::fseek(f, at, SEEK_SET), 0);
      ASSERT_EQ(std::fwrite(&v, 4, 1, f), 1u);
    }
    std::fclose(f);
  }

  std::string text(const std::string& name) { return resultstest::filetext(home.file(name + ".inv")); }

  lsqtest::SettingsGuard settings;
};

// The number after the label in the text (on the next line).
double labelled(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  return at == std::string::npos ? NAN : std::atof(text.c_str() + at + label.size());
}

// The largest relative difference of the first data set's models of two
// runs, over every block of every iteration.
double modeldifference(const resultsscan::Scan& a, const resultsscan::Scan& b) {
  double most = 0;
  for (size_t k = 0; k < a.iterations.size() && k < b.iterations.size(); ++k) {
    const std::vector<float>&x = a.iterations[k].model.at(0), &y = b.iterations[k].model.at(0);
    EXPECT_EQ(x.size(), y.size());
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) most = std::fmax(most, std::fabs(x[i] / y[i] - 1.0));
  }
  return most;
}

// The first data set's misfit (percent) of the block recomputed from the
// results file over the readings present: the mean absolute difference
// weighted by 1 / (|d| + the mean |d| of the series), the form and weights
// of a set inverted with apparent resistivities directly whose smallest
// value lies at 0.001 or below.
double presentmisfit(const resultsscan::Scan& s, const resultsscan::Block& b) {
  const size_t m = static_cast<size_t>(s.mdata);
  double mean = 0;
  for (size_t i = 0; i < m; ++i) mean += std::fabs(s.obs[i]) / static_cast<double>(m);
  double sum = 0;
  int present = 0;
  for (size_t i = 0; i < m; ++i) {
    const double d = s.obs[i];
    if (d == 0) continue;
    sum += std::fabs(d - b.calc[0][i]) / (mean + std::fabs(d));
    ++present;
  }
  EXPECT_EQ(present, s.mdata - 1);
  return 100.0 * sum / present;
}

// The misfit (percent) of the homogeneous start of a logarithmic inversion
// recomputed from the data part: the RMS of ln(d / g) over the readings
// present, g their geometric mean.
double startmisfit(const resultsscan::Scan& s) {
  double logsum = 0, squares = 0;
  int present = 0;
  for (int i = 0; i < s.mdata; ++i)
    if (s.obs[static_cast<size_t>(i)] != 0) logsum += std::log(s.obs[static_cast<size_t>(i)]), ++present;
  const double mean = logsum / present;
  for (int i = 0; i < s.mdata; ++i)
    if (s.obs[static_cast<size_t>(i)] != 0) squares += std::pow(std::log(s.obs[static_cast<size_t>(i)]) - mean, 2);
  return 100.0 * std::sqrt(squares / present);
}

// The trailer's error statistics against those recomputed from its rows
// (position, spacing, observed and calculated value, residual) of the
// readings present (an observed value not 0): the mean, the mean magnitude
// and the root mean square of their residuals, within the rounding of the
// file's four decimals. The missing reading's row (residual 0) counted in
// would make each 20/21 of what it is: the mean magnitude is large enough
// for that to show.
void expectpresentstatistics(const std::string& text) {
  size_t at = text.find("Error Distribution");
  ASSERT_NE(at, std::string::npos);
  std::vector<double> residuals;
  int rows = 0;
  double x = 0, a = 0, d = 0, c = 0, e = 0;
  while ((at = text.find('\n', at)) != std::string::npos &&
         std::sscanf(text.c_str() + ++at, "%lf,%lf,%lf,%lf,%lf", &x, &a, &d, &c, &e) == 5) {
    ++rows;
    if (d != 0) residuals.push_back(e);
  }
  ASSERT_EQ(rows, 21);
  ASSERT_EQ(residuals.size(), 20u);
  double sum = 0, magnitudes = 0, squares = 0;
  for (const double r : residuals) sum += r, magnitudes += std::fabs(r), squares += r * r;
  const double n = static_cast<double>(residuals.size()), tolerance = 1.2e-4;
  EXPECT_NEAR(labelled(text, "Mean Error"), sum / n, tolerance);
  EXPECT_NEAR(labelled(text, "Average absolute error"), magnitudes / n, tolerance);
  EXPECT_NEAR(labelled(text, "Standard deviation of error distribution"), std::sqrt(squares / n), tolerance);
  EXPECT_GT(magnitudes / n / 21, 2 * tolerance);
}

TEST_F(MissingFirstReading, TakesNoPartInTheFirstDataSetsInversion) {
  ASSERT_NO_FATAL_FAILURE(readmissing(2));
  ASSERT_EQ(invset.invvariable, 2);  // the zero rule of the reader
  // Two iterations: the normal equations of the first Jacobian and of the
  // next, with the robust data weights and without.
  const Case cases[] = {{"resistivities", 2, 2, 1}, {"logarithm", 2, 0, 0}, {"resistances", 2, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plainname = std::string(c.name) + "plain", plantedname = std::string(c.name) + "planted";
    const resultsscan::Scan plain = run(c, plainname, false);
    const resultsscan::Scan planted = run(c, plantedname, true);
    ASSERT_TRUE(plain.ok && planted.ok) << plain.error << planted.error << "\n" << hl::transcripttext();
    ASSERT_EQ(plain.iterations.size(), static_cast<size_t>(c.niter)) << hl::transcripttext();
    ASSERT_EQ(planted.iterations.size(), plain.iterations.size());
    // The datum's calculated value is written as the model gives it ...
    const float calc = plain.iterations[0].calc[0][kMissing];
    EXPECT_GT(calc, 10.0f);
    EXPECT_NEAR(planted.iterations[0].calc[0][kMissing], plantedvalue(calc), 0.01f * plantedvalue(calc));
    // ... and nothing of the first data set depends on it.
    EXPECT_EQ(labelled(text(plainname), "INITIAL RMS ERROR"), labelled(text(plantedname), "INITIAL RMS ERROR"));
    for (size_t k = 0; k < plain.iterations.size(); ++k)
      EXPECT_EQ(plain.iterations[k].misfit.at(0), planted.iterations[k].misfit.at(0)) << k + 1;
    EXPECT_LT(modeldifference(plain, planted), 1e-5);
    // The trailer's error statistics are over the readings present.
    expectpresentstatistics(text(plainname));

    // The misfits are over the readings present: of the start (the
    // logarithm starts from the homogeneous values themselves) and of every
    // block.
    if (c.invvariable == 0) {
      EXPECT_NEAR(labelled(text(plainname), "INITIAL RMS ERROR"), startmisfit(plain), 0.006);
    } else if (c.invvariable == 2) {
      for (const resultsscan::Block& b : plain.iterations) {
        EXPECT_NEAR(b.misfit.at(0), presentmisfit(plain, b), 0.011) << b.number;
      }
    }
  }
  // The first data set's sections say how many readings they leave out.
  const std::string title = std::string(survey.title) + " - Initial data set (1 missing readings left out)";
  int shown = 0;
  for (const std::string& t : hl::texts(plat::EventKind::text)) shown += t == title;
  EXPECT_GE(shown, 4) << hl::transcripttext();
}

// The IP blocks of a run (kalvrn7's IP stage after the first data set's
// iterations).
std::vector<resultsscan::Block> ipblocks(const resultsscan::Scan& s) {
  std::vector<resultsscan::Block> blocks;
  for (const resultsscan::Block& b : s.iterations)
    if (b.ipmodel) blocks.push_back(b);
  return blocks;
}

// The missing reading's IP value takes no part in the IP stage: the IP
// models stay the same whatever the modelling gives at that datum, its
// calculated value (far from the written 0, and with it its calculated
// chargeability) and its Jacobian column, from which the stage makes the
// datum's IP Jacobian row.
TEST_F(MissingFirstReading, ItsIpValueTakesNoPartInTheIpStage) {
  ASSERT_NO_FATAL_FAILURE(readmissing(2, true));
  ASSERT_EQ(survey.iptype, 1);
  const Case c{"ip", 2, 2, 1};
  const resultsscan::Scan plain = run(c, "plain", false);
  const resultsscan::Scan planted = run(c, "planted", true);
  ASSERT_TRUE(plain.ok && planted.ok) << plain.error << planted.error << "\n" << hl::transcripttext();
  const std::vector<resultsscan::Block> one = ipblocks(plain), two = ipblocks(planted);
  ASSERT_FALSE(one.empty()) << hl::transcripttext();
  ASSERT_EQ(one.size(), two.size());
  for (size_t k = 0; k < one.size(); ++k) {
    SCOPED_TRACE(k + 1);
    // The plant reaches the stage ...
    const float calc = one[k].calc[0][kMissing], other = two[k].calc[0][kMissing];
    EXPECT_GT(std::fabs(calc - other), 1.0f) << calc << " " << other;
    // ... and the IP models do not follow it.
    const std::vector<float>&x = one[k].model[0], &y = two[k].model[0];
    ASSERT_EQ(x.size(), y.size());
    for (size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], y[j], 1e-3f + 1e-4f * x[j]) << j;
  }
}

// With apparent resistivities as the zero rule leaves them and with
// resistance values chosen after the read (whose starting value is the
// mean of the other readings).
TEST_F(MissingFirstReading, AZeroOfASingleDataSetIsFitted) {
  ASSERT_NO_FATAL_FAILURE(readmissing(1));
  ASSERT_EQ(invset.invvariable, 2);
  for (const Case& c : {Case{"resistivities", 1, 2, 1}, Case{"resistances", 1, 1, 1}}) {
    SCOPED_TRACE(c.name);
    const std::string plainname = std::string(c.name) + "plain", plantedname = std::string(c.name) + "planted";
    const resultsscan::Scan plain = run(c, plainname, false);
    const resultsscan::Scan planted = run(c, plantedname, true);
    ASSERT_TRUE(plain.ok && planted.ok) << plain.error << planted.error << "\n" << hl::transcripttext();
    ASSERT_EQ(plain.iterations.size(), 1u) << hl::transcripttext();
    // The start of resistance values is calculated from the factors, not
    // modelled: only the models show the fit.
    if (c.invvariable == 2) {
      EXPECT_NE(labelled(text(plainname), "INITIAL RMS ERROR"), labelled(text(plantedname), "INITIAL RMS ERROR"));
    }
    EXPECT_GT(modeldifference(plain, planted), 1e-3);
  }
}

}  // namespace
}  // namespace frametest
