// The IP block and the data lines of a survey data file: IP types and units, spectral IP, time series, n factors, mid-point positions, general-array data lines, damaged files.
#include <gtest/gtest.h>

#include <cmath>

#include "data/reader.h"
#include "data/textscan.h"
#include "readertestutil.h"
#include "sip/colecole.h"

using namespace readertest;

namespace {

// Wenner data lines: 24 points on three levels, value 100 + i and, when
// ipvalue is given, that IP value after it.
std::string wennerip(const std::string& ipvalue = "", int n = 24) {
  std::string out;
  int i = 0;
  for (int k = 1; i < n; ++k)
    for (int f = 0; f + 3 * k <= 29 && i < n; ++f, ++i)
      out += std::to_string(f) + ".0," + std::to_string(k) + ".0," + std::to_string(100 + i) +
             (ipvalue.empty() ? "" : "," + ipvalue) + "\n";
  return out;
}

struct IpCase {
  const char* type;
  const char* unit;
  const char* params;
  const char* value;
  int iptype;
  float ipscale;
  const char* line;
  double chargeability;  // of the value at the datum's apparent resistivity (100 for the first datum)
};

TEST(ReaderDataLines, IpTypesAndUnits) {
  const IpCase cases[] = {
      {"Chargeability", "mV/V", "0,1", "25", 1, 1000.0f, "IP values given in terms of mV/V chargeability", 0.025},
      {"Chargeability", "msec", "0.1,1", "25", 1, 1000.0f, "IP values given in terms of msec.", 0.025},
      {"Chargeability", "msec ASP", "0.1,1", "25", 1, 1537.8788f, "IP values given in terms of msec. with ASP",
       25.0 / 1537.8788},
      {"Metal factor", "none", "0,1", "50", 2, 1000.0f, "IP values given in terms of metal factor", 50.0 * 100 / 1e5},
      {"Phase angle", "mrad", "0,1", "12", 4, 1000.0f, "IP values given in terms of Phase Angle", 0.012},
      {"PFE", "percent", "1,4", "5", 3, 1000.0f, "IP values given in terms of Percent Frequency Effect",
       1.32 * std::log(1.05) / std::log(4.0)},
  };
  for (const IpCase& c : cases) {
    SCOPED_TRACE(c.type + std::string(" ") + c.unit);
    Reader r;
    const std::string ip = std::string("1\n") + c.type + "\n" + c.unit + "\n" + c.params + "\n";
    ASSERT_EQ(r.text(stdhead(1, 24, 1.0f, "", 0, ip) + wennerip(c.value)), 1) << r.ui.dump();
    EXPECT_EQ(r.s.iptype, c.iptype);
    EXPECT_FLOAT_EQ(r.s.ipscale, c.ipscale);
    EXPECT_TRUE(r.ui.hasline(c.line));
    EXPECT_STREQ(r.s.ipline, c.type);
    if (c.ipscale > 1001) {
      EXPECT_STREQ(r.s.ipunit, "msec.");
    }
    // The first datum in sorted order is the first one of the file (value 100).
    EXPECT_FLOAT_EQ(r.s.ares[0], 100.0f);
    EXPECT_NEAR(r.s.ipdata[0], c.chargeability, 1e-6);
  }
}

TEST(ReaderDataLines, BadIpParametersAndValuesAreRefused) {
  struct Case {
    const char* ip;
    const char* data;
    const char* message;
  };
  const Case cases[] = {
      {"1\nChargeability\nmV/V\n-1,1\n", "25", "There is an error in value for first IP parameter!"},
      {"1\nPFE\npercent\n4,1\n", "5", "There is an error in value for IP measurement frequency values!"},
      {"1\nChargeability\nmV/V\n0,1\n", "1500",
       "There appears to be an error in the\nIP value for data point 1!\nThe entered IP value is 1500.00 while\nthe "
       "equivalent chargeability is 1.5000."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Reader r;
    EXPECT_EQ(r.text(stdhead(1, 24, 1.0f, "", 0, c.ip) + wennerip(c.data)), 0);
    EXPECT_EQ(r.s.mdata, 0);
    const UiEvent* box = r.ui.findbox(c.message);
    ASSERT_NE(box, nullptr) << r.ui.dump();
    EXPECT_EQ(box->caption, "Data Error");
  }
  // A bad value of a later series gets the short message, in batch mode a red line and the pause.
  Reader batch(testcapacity(), 1);
  const std::string tl = "Time sequence data\nNumber of time sections\n2\nTime unit\nDays\nSecond\n1.0\n";
  std::string body;
  for (int i = 0; i < 24; ++i) body += std::to_string(i) + ".0,1.0,100,110,20," + (i == 4 ? "2000" : "30") + "\n";
  EXPECT_EQ(batch.text(stdhead(1, 24, 1.0f, "", 0, "1\nChargeability\nmV/V\n0,1\n") + tl + body), 0);
  EXPECT_EQ(batch.ui.redlines(), std::vector<std::string>{"There appears to be an error in the IP value for datum point 5!"});
  EXPECT_EQ(batch.ui.pausedms(), 5000);
}

TEST(ReaderDataLines, SpectralIpFrequencies) {
  Reader ok;
  ASSERT_EQ(ok.fixture("sip_ascending.dat"), 1) << ok.ui.dump();
  EXPECT_EQ(ok.s.nfreq, 4);
  EXPECT_EQ(ok.s.sipform, 1);
  EXPECT_EQ(ok.s.iptype, 1);
  EXPECT_STREQ(ok.s.ipunit, "mV/V");
  EXPECT_FLOAT_EQ(ok.s.ipparam1, 0.1f);
  const float freqs[] = {1, 2, 2, 8};
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(ok.s.freq[static_cast<size_t>(k)], freqs[k]);
  EXPECT_TRUE(ok.ui.hasline("   1.000 2.000 2.000 8.000"));
  // Every datum has the components (99 - j, -(j + 1) / 2) at frequency j;
  // its IP value is (value - A) / value with A the last amplitude.
  const double last = std::hypot(96.0, 2.0);
  const size_t n = static_cast<size_t>(ok.s.mdata);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_FLOAT_EQ(ok.s.sipre[3 * n + i], 96.0f);
    EXPECT_FLOAT_EQ(ok.s.sipim[1 * n + i], -1.0f);
    EXPECT_NEAR(ok.s.ipdata[i], (ok.s.ares[i] - last) / ok.s.ares[i], 1e-6);
  }

  Reader bad;
  EXPECT_EQ(bad.fixture("sip_descending.dat"), 0);
  const UiEvent* box = bad.ui.findbox("The frequencies must be arranged in ascending");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->caption, "SIP Data Error");
}

TEST(ReaderDataLines, SpectralFrequencyCountOutsideTheTableIsRefused) {
  for (int count : {0, 9, -3}) {
    SCOPED_TRACE(count);
    Reader r;
    std::string ip = "2\nIn-phase\nmV/V\n" + std::to_string(count) + "\n";
    for (int k = 0; k < 9; ++k) ip += std::to_string(k + 1) + "\n";
    EXPECT_EQ(r.text(stdhead(1, 24, 1.0f, "", 0, ip) + wennerip()), 0);
    const std::string text = "Number of frequencies is " + std::to_string(count) +
                             ".\nThe number of frequencies must be from 1 to 8.";
    const UiEvent* box = r.ui.findbox(text);
    ASSERT_NE(box, nullptr) << r.ui.dump();
    EXPECT_EQ(box->caption, "Data Error");
    Reader batch(testcapacity(), 1);
    EXPECT_EQ(batch.text(stdhead(1, 24, 1.0f, "", 0, ip) + wennerip()), 0);
    EXPECT_EQ(batch.s.mdata, 0);
    EXPECT_EQ(batch.ui.redlines(), std::vector<std::string>{"Number of frequencies is " + std::to_string(count) +
                                                            ". It must be from 1 to 8."});
    EXPECT_EQ(batch.ui.pausedms(), 5000);
  }
}

TEST(ReaderDataLines, AmplitudeAndPhaseBecomeComponents) {
  std::string body;
  for (int i = 0; i < 24; ++i) body += std::to_string(i) + ".0,1.0,20,10,100,8,-50\n";
  Reader r;
  ASSERT_EQ(r.text(stdhead(1, 24, 1.0f, "", 0, "2\nAmplitude and phase\nmV/V\n2\n1\n4\n") + body), 1) << r.ui.dump();
  EXPECT_EQ(r.s.sipform, 1);
  const size_t n = static_cast<size_t>(r.s.mdata);
  EXPECT_NEAR(r.s.sipre[0], 10.0 * std::cos(0.1), 1e-5);
  EXPECT_NEAR(r.s.sipim[0], 10.0 * std::sin(0.1), 1e-5);
  EXPECT_NEAR(r.s.sipre[n], 8.0 * std::cos(-0.05), 1e-5);
  EXPECT_NEAR(r.s.sipim[n], 8.0 * std::sin(-0.05), 1e-5);
  EXPECT_NEAR(r.s.ipdata[0], (20.0 - 8.0) / 20.0, 1e-6);
}

// A spectral-IP reading from which the inversion would form a value that it
// cannot use is refused at read time: the IP value (value - A) / value of
// the IP stage, fitted as a chargeability (strictly between -1 and 1, so
// also for a negative value, whose IP value is above 1) and written in mV/V
// (1000 times, in float), or a component normalised by the value as the
// spectral-IP stage forms it (chargesip, called here on what the reader
// kept), not finite. Readings whose IP value is a chargeability and whose
// normalised components stay within the float range, however extreme, are
// read.
TEST(ReaderDataLines, SpectralReadingsThatGiveNoFiniteInversionValueAreRefused) {
  struct Case {
    const char* id;
    const char* form;   // component line: in-phase or amplitude and phase
    const char* datum;  // datum 3: x, a, value, then in-phase and quadrature (or amplitude and phase) at 1 and 4 Hz
    bool refused;
    const char* box = nullptr;   // the refusal, when not that of a bad IP value: in a box
    const char* line = nullptr;  // and in a batch job
  };
  const Case cases[] = {
      {"a value of 1e-29 beside ordinary in-phase values", "Inphase and outphase components used",
       "2.0,1.0,1e-29,99.0,-0.5,98.0,-1.0", true},
      // Its IP value is sound; the reading is below what a set fitted as
      // logarithms takes.
      {"a small value beside small components", "Inphase and outphase components used",
       "2.0,1.0,1e-29,9e-30,-1e-30,8e-30,-2e-30", true,
       "Datum point 3 has an apparent resistivity\nvalue of 1e-29! The modelling can take\nvalues from 2e-06 to 5e+07.",
       "Datum point 3 has an apparent resistivity value of 1e-29! The modelling can take values from 2e-06 to 5e+07."},
      {"ratio 1e32, within the float range but an IP value of -9.8e31", "Inphase and outphase components used",
       "2.0,1.0,1e-30,99.0,-0.5,98.0,-1.0", true},
      {"ratio beyond the float range at the first frequency only", "Inphase and outphase components used",
       "2.0,1.0,1e-30,1e9,-0.5,1e-31,0", true},
      {"quadrature ratio beyond the float range", "Inphase and outphase components used",
       "2.0,1.0,0.5,0.4,3e38,0.4,0.1", true},
      {"largest components beside a value of 1", "Inphase and outphase components used",
       "2.0,1.0,1.0,-3e38,3e38,0.5,0.5", false},
      // The components are sound; the reading is what forms no IP value.
      {"a negative value: an IP value of 20.6", "Inphase and outphase components used",
       "2.0,1.0,-5,99.0,-0.5,98.0,-1.0", true,
       "Datum point 3 has a negative apparent\nresistivity value of -5.00!\nNo IP value can be formed from a\nnegative "
       "reading.",
       "Datum point 3 has a negative apparent resistivity value of -5.00! No IP value can be formed from a negative "
       "reading."},
      {"amplitude and phase beside a value of 1e-29", "Amplitude and phase", "2.0,1.0,1e-29,99.0,5,98.0,10", true},
      {"amplitude and phase, ordinary", "Amplitude and phase", "2.0,1.0,102,99.0,5,98.0,10", false},
      // A = 1.41e38 beside 100: the IP value -1.41e36 is a float, 1000 times it is none.
      {"the issue's datum: components 1e38 beside a value of 100", "Inphase and outphase components used",
       "2.0,1.0,100,1e38,1e38,1e38,1e38", true},
      {"IP value -3.5e35: -3.5e38 mV/V, beyond the float range", "Inphase and outphase components used",
       "2.0,1.0,100,2.5e37,2.5e37,2.5e37,2.5e37", true},
      // The IP value is fitted as a chargeability: strictly between -1 and 1.
      {"IP value -2.8e35: -2.8e38 mV/V, within the float range but no chargeability",
       "Inphase and outphase components used", "2.0,1.0,100,2e37,2e37,2e37,2e37", true},
      {"amplitude twice the value: IP value -1", "Inphase and outphase components used",
       "2.0,1.0,100,99.0,-0.5,200.0,0.0", true},
      {"amplitude 1.99 times the value: IP value -0.99", "Inphase and outphase components used",
       "2.0,1.0,100,99.0,-0.5,199.0,0.0", false},
      {"amplitude 0: IP value 1", "Amplitude and phase", "2.0,1.0,100,99.0,5,0.0,10", true},
  };
  for (const Case& c : cases)
    for (const int batch : {0, 1}) {
      SCOPED_TRACE(std::string(c.id) + (batch ? " (batch)" : ""));
      std::string body;
      for (int i = 0; i < 21; ++i)
        body += i == 2 ? std::string(c.datum) + "\n" : strf("%d.0,1.0,%d.0,99.0,-0.5,98.0,-1.0\n", i, 100 + i);
      Reader r(testcapacity(), batch);
      const int read = r.text(stdhead(1, 21, 1.0f, "", 0, std::string("2\n") + c.form + "\nmV/V\n2\n1\n4\n") + body +
                              "0\n0\n0\n0\n0\n");
      const std::string message = "There appears to be an error in the IP value for datum point 3!";
      if (c.refused) {
        EXPECT_EQ(read, 0);
        EXPECT_EQ(r.s.mdata, 0);
        if (batch) {
          EXPECT_EQ(r.ui.redlines(), std::vector<std::string>{c.line ? c.line : message});
          EXPECT_EQ(r.ui.pausedms(), 5000);
        } else {
          const std::string box = c.box ? c.box : message;
          ASSERT_EQ(r.ui.boxes(), std::vector<std::string>{box}) << r.ui.dump();
          EXPECT_EQ(r.ui.findbox(box)->caption, "Data Error");
        }
        continue;
      }
      ASSERT_EQ(read, 1) << r.ui.dump();
      const int m = r.s.mdata, f = r.s.nfreq;
      std::vector<float> nre(static_cast<size_t>(m * f)), nim(nre.size());
      chargesip(m, r.s.sipre.data(), r.s.sipim.data(), nre.data(), nim.data(), r.s.ares.data(), f);
      for (size_t k = 0; k < nre.size(); ++k) {
        EXPECT_TRUE(std::isfinite(nre[k])) << k;
        EXPECT_TRUE(std::isfinite(nim[k])) << k;
      }
      for (int i = 0; i < m; ++i) {
        EXPECT_TRUE(std::isfinite(r.s.ipdata[static_cast<size_t>(i)])) << i;
        EXPECT_TRUE(std::isfinite(1000.0f * r.s.ipdata[static_cast<size_t>(i)])) << i;
      }
    }
}

// The same refusal for a general-array datum names its data point. A
// negative general-array reading is no refusal: the electrode table drops it
// with the suspicious measurements, and the rest of the set reads.
TEST(ReaderDataLines, ASpectralGeneralArrayReadingIsRefusedUnderItsDataPoint) {
  auto general = [](const char* fifth) {
    std::string t = "General\n1.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n21\n1\n"
                    "2\nInphase and outphase components used\nmV/V\n1\n1\n";
    for (int i = 0; i < 21; ++i) t += strf("2 %d.0 0.0 %d.0 0.0 %s,99.0,-0.5\n", i, i + 1, i == 4 ? fifth : "100.0");
    return t + "0\n0\n0\n0\n0\n";
  };
  Reader r;
  EXPECT_EQ(r.text(general("1e-29")), 0);
  EXPECT_EQ(r.ui.boxes(), std::vector<std::string>{"There appears to be an error in the IP value for data point 5!"});
  Reader negative(testcapacity(), 1);
  ASSERT_EQ(negative.text(general("-100.0")), 1) << negative.ui.dump();
  EXPECT_EQ(negative.s.mdata, 20);
  for (int i = 0; i < negative.s.mdata; ++i) EXPECT_EQ(negative.s.ares[static_cast<size_t>(i)], 100.0f) << i;
}

TEST(ReaderDataLines, TimeLapseSeries) {
  Reader r;
  ASSERT_EQ(r.fixture("timelapse_3.dat"), 1) << r.ui.dump();
  EXPECT_EQ(r.s.ntime, 3);
  EXPECT_STREQ(r.s.tunit, "Days");
  EXPECT_FLOAT_EQ(r.s.tsec[0], 0.0f);
  EXPECT_FLOAT_EQ(r.s.tsec[1], 2.5f);
  EXPECT_FLOAT_EQ(r.s.tsec[2], 7.0f);
  EXPECT_EQ(r.s.allvalid, 0);
  EXPECT_EQ(r.s.nvalid[0], 24);
  EXPECT_EQ(r.s.nvalid[1], 22);
  EXPECT_EQ(r.s.nvalid[2], 24);
  EXPECT_TRUE(r.ui.hasline("Data set has 3 time series."));
  // Series 3 is 1.2 times series 1 for every datum, in every sorted position.
  const size_t n = static_cast<size_t>(r.s.mdata);
  for (size_t i = 0; i < n; ++i) EXPECT_NEAR(r.s.ares[2 * n + i], 1.2 * r.s.ares[i], 0.006);

  for (int count : {13, 0}) {
    Capacities cap = testcapacity();
    Reader over(cap);
    const std::string tl = "Time sequence data\nNumber of time sections\n" + std::to_string(count) + "\nTime unit\nDays\n";
    EXPECT_EQ(over.text(stdhead(1, 24) + tl + wennerip()), 0);
    const UiEvent* box = over.ui.findbox("Your data set has " + std::to_string(count) +
                                         " time series!\nYou can only have a maximum of 12 time series.");
    ASSERT_NE(box, nullptr) << over.ui.dump();
    EXPECT_EQ(box->caption, "Error Message");
  }
}

TEST(ReaderDataLines, SnapnfacSnapsToSimpleFractions) {
  struct Case {
    float n, snapped;
  };
  const Case cases[] = {{1.3333f, static_cast<float>(1 + 1.0 / 3)}, {1.05f, 1.05f},
                        {-2.4999f, -2.5f},                          {3.0f, 3.0f},
                        {0.6667f, static_cast<float>(2.0 / 3)},      {2.1428f, static_cast<float>(2 + 1.0 / 7)},
                        {4.9995f, 5.0f},                             {0.0909f, static_cast<float>(1.0 / 11)}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(snapnfac(c.n), c.snapped) << c.n;
}

TEST(ReaderDataLines, NFactorChecks) {
  struct Case {
    int code;
    const char* n;
    const char* a;
    int result;
    const char* message;
  };
  const Case cases[] = {
      {3, "1.5", "1.0", 0,
       "Data point number 1 has an 'a' spacing of 1.0000\nand a 'n' value of 1.5000. The product of these two\nvalues "
       "is not equals to an integer multiple of the\nunit electrode spacing of 1.0000."},
      {3, "1.5", "2.0", 1, nullptr},
      {3, "-2", "1.0", 0, "Datum point 1 has an n factor of -2.0!"},
      {6, "-2", "1.0", 1, nullptr},
      {3, "0", "1.0", 0, "Datum point 1 has an n factor of 0.0!"},
      {3, "49", "1.0", 0, "Datum point 1 has an n factor of 49.0!\nThe maximum n factor you can use is 48."},
      {3, "48", "1.0", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " n=" + c.n + " a=" + c.a);
    std::string body;
    for (int i = 0; i < 24; ++i)
      body += std::to_string(i) + ".0," + (i == 0 ? c.a : "1.0") + "," + (i == 0 ? c.n : "1") + ",50\n";
    Reader r;
    EXPECT_EQ(r.text(stdhead(c.code, 24) + body), c.result) << r.ui.dump();
    if (c.message) {
      EXPECT_NE(r.ui.findbox(c.message), nullptr) << r.ui.dump();
    }
  }
}

TEST(ReaderDataLines, SpacingOnTheUnitGridWithinOnePercent) {
  for (const char* a : {"1.005", "1.02", "0", "-1"}) {
    SCOPED_TRACE(a);
    std::string body = "24.0," + std::string(a) + ",90\n" + wennerip("", 23);
    Reader r;
    const int result = r.text(stdhead(1, 24) + body);
    if (std::string(a) == "1.005") {
      EXPECT_EQ(result, 1) << r.ui.dump();
      continue;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(r.s.mdata, 0);
    if (std::string(a) == "1.02") {
      const UiEvent* box = r.ui.findbox("However the electrode spacing for data point\n1 with apparent resistivity of "
                                        "90.000 is 1.02.");
      ASSERT_NE(box, nullptr) << r.ui.dump();
      EXPECT_EQ(box->caption, "Electrode spacing error");
      Reader batch(testcapacity(), 1);
      EXPECT_EQ(batch.text(stdhead(1, 24) + body), 0);
      EXPECT_TRUE(batch.ui.boxes().empty());  // a batch read shows nothing for it
    } else {
      EXPECT_NE(r.ui.findbox("Datum point 1 has an electrode spacing of"), nullptr) << r.ui.dump();
    }
  }
}

TEST(ReaderDataLines, ZeroValueSwitchesToApparentResistivities) {
  std::string body = "24.0,1.0,0\n" + wennerip("", 23);
  Reader r;
  EXPECT_EQ(r.text(stdhead(1, 24) + body), 1) << r.ui.dump();
  EXPECT_EQ(r.set.invvariable, 2);
  EXPECT_EQ(r.ui.redlines()[0], "Data point 1 has a zero or negative apparent resistivity value of 0.00!");
  EXPECT_EQ(r.ui.redlines()[1], "The program will use the apparent resistivity values directly in the inversion");
}

// An apparent resistivity that a float holds only as a subnormal (below
// FLT_MIN = 1.1754944e-38) leaves the float range in the inversion's
// logarithms and ratios: it is refused with its datum named, in every array
// and series. The smallest normal value is read; one below every float is
// the zero it reads as, under the zero rule.
TEST(ReaderDataLines, SubnormalApparentResistivitiesAreRefusedUnderTheirDatum) {
  // Datum 6 of wennerip has the value 105 (and in the second series the
  // value after it).
  auto datum6 = [](std::string body, const std::string& value, const std::string& was = "105") {
    return body.replace(body.find("," + was), was.size() + 1, "," + value);
  };
  const std::string tl = "Time sequence data\nNumber of time sections\n2\nTime unit\nDays\nSecond\n1.0\n";
  std::string general = "General\n1.0\n11\n0\nType\n0\n24\n1\n0\n";
  for (int i = 0; i < 24; ++i) general += strf("2 %d.0 0.0 %d.0 0.0 %s\n", i, i + 1, i == 5 ? "@" : "100.0");
  auto at = [](std::string text, const std::string& value) { return text.replace(text.find('@'), 1, value); };
  const std::string refused = "There is a problem in reading datum point 6!";
  const struct {
    const char* id;
    std::string text;
    bool read;
  } cases[] = {
      {"1e-45, the smallest subnormal", stdhead(1, 24) + datum6(wennerip(), "1e-45"), false},
      {"3e-45 on a line with IP", stdhead(1, 24, 1.0f, "", 0, "1\nChargeability\nmV/V\n0,1\n") +
                                      datum6(wennerip("5"), "3e-45"), false},
      {"a negative subnormal", stdhead(1, 24) + datum6(wennerip(), "-1e-45"), false},
      {"1.1754942e-38, the largest subnormal", stdhead(1, 24) + datum6(wennerip(), "1.1754942e-38"), false},
      {"a subnormal in the second series", stdhead(1, 24) + tl + datum6(wennerip("110"), "105,1e-40", "105,110"),
       false},
      {"a general-array datum", at(general, "1e-45"), false},
      // A negative later reading makes the set fitted directly, where a
      // reading may be as small as 1e-30.
      {"1e-30, the smallest a set fitted directly takes",
       stdhead(1, 24) + tl + datum6(wennerip("110"), "1e-30,-5", "105,110"), true},
      {"1e-50, below every float: zero", stdhead(1, 24) + datum6(wennerip(), "1e-50"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Reader r;
    if (!c.read) {
      EXPECT_EQ(r.text(c.text), 0);
      EXPECT_EQ(r.s.mdata, 0);
      EXPECT_EQ(r.ui.boxes(), std::vector<std::string>{refused}) << r.ui.dump();
      continue;
    }
    ASSERT_EQ(r.text(c.text), 1) << r.ui.dump();
    EXPECT_EQ(r.ui.findbox(refused), nullptr) << r.ui.dump();
    for (int i = 0; i < r.s.mdata; ++i) {
      const float v = r.s.ares[static_cast<size_t>(i)];
      EXPECT_TRUE(v == 0 || std::fabs(v) >= 1.1754944e-38f) << i;
    }
  }
  Reader zero;
  ASSERT_EQ(zero.text(stdhead(1, 24) + datum6(wennerip(), "1e-50")), 1);
  EXPECT_EQ(zero.ui.redlines()[0], "Data point 6 has a zero or negative apparent resistivity value of 0.00!");
}

// An IP value is a ratio to the primary voltage of its reading (or, as a
// metal factor, frequency effect or phase, taken against its apparent
// resistivity): beside an apparent resistivity of 0, which the zero rule
// keeps as a value of its own, it has none that the inversion could fit or
// a writer give back (a metal factor is written again as m x 100000 / 0).
// In a one-series set the reading is judged after the repeat merge: a datum
// of 0 that is not measured again is refused in every IP form, on both
// roads (a spectral-IP one as its line is read); measured again at the end
// of the file it takes the mean of the two readings and their IP values,
// and the set reads; two repeats that average to 0 refuse it. A
// general-array reading of 0, which the electrode table drops with the
// suspicious measurements, is read in every form, and the datum dropped.
TEST(ReaderDataLines, AZeroResistivityBesideAnIpValueIsRefusedUnlessMeasuredAgain) {
  struct Form {
    const char* name;
    const char* block;  // the IP block of the file
    const char* value;  // IP value (spectral IP: the components at 1 and 4 Hz)
    double merged;      // the chargeability of the merged datum 6 (0 and 105 ohm.m), by hand; -1: refused
  };
  const Form forms[] = {
      {"mV/V", "1\nChargeability\nmV/V\n0,1\n", "50", 0.05},
      {"msec", "1\nChargeability\nmsec\n0.1,1\n", "50", 0.05},
      {"metal factor", "1\nMetal factor\nnone\n0,1\n", "50", (0 + 50 * 105 / 1e5) / 2},
      {"percent frequency effect", "1\nPFE\npercent\n1,4\n", "2", 1.32 * std::log(1.02) / std::log(4.0)},
      {"phase", "1\nPhase angle\nmrad\n0,1\n", "12", 0.012},
      {"spectral IP", "2\nInphase and quadrature components\nmV/V\n2\n1\n4\n", "99.0,-0.5,98.0,-1.0", -1},
  };
  const std::string box =
      "Datum point 6 has an IP value with an\napparent resistivity value of 0!\nAn IP value needs a non-zero\n"
      "apparent resistivity.";
  const std::string line = "Datum point 6 has an IP value with an apparent resistivity value of 0!";
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    std::string body = wennerip(f.value);
    body.replace(body.find(",105,"), 5, ",0,");  // datum 6: x 5, a 1
    const std::string text = stdhead(1, 24, 1.0f, "", 0, f.block) + body;
    Reader r;
    EXPECT_EQ(r.text(text), 0);
    EXPECT_EQ(r.s.mdata, 0);
    ASSERT_EQ(r.ui.boxes(), std::vector<std::string>{box}) << r.ui.dump();
    EXPECT_EQ(r.ui.findbox(box)->caption, "Data Error");
    Reader batch(testcapacity(), 1);
    EXPECT_EQ(batch.text(text), 0);
    ASSERT_FALSE(batch.ui.redlines().empty());
    EXPECT_EQ(batch.ui.redlines().back(), line);

    // Datum 6 measured again at the end of the file (a batch read merges
    // the repeats without asking).
    const std::string again = stdhead(1, 25, 1.0f, "", 0, f.block) + body + "5.0,1.0,105," + f.value + "\n";
    Reader twice(testcapacity(), 1);
    if (f.merged < 0) {
      EXPECT_EQ(twice.text(again), 0);
      continue;
    }
    ASSERT_EQ(twice.text(again), 1) << twice.ui.dump();
    ASSERT_EQ(twice.s.mdata, 24);
    int found = 0;
    for (size_t i = 0; i < 24; ++i) {
      EXPECT_NE(twice.s.ares[i], 0.0f) << i;
      if (twice.s.firstelec[i] != 6 || twice.s.spacunits[i] != 1) continue;
      ++found;
      EXPECT_FLOAT_EQ(twice.s.ares[i], 52.5f);
      EXPECT_NEAR(twice.s.ipdata[i], f.merged, 1e-6);
    }
    EXPECT_EQ(found, 1);
  }

  // Repeats of datum 6 whose readings average to 0: refused after the merge,
  // under the first of them in the file.
  std::string body = wennerip("50");
  body.replace(body.find(",105,"), 5, ",5,");
  Reader cancel(testcapacity(), 1);
  EXPECT_EQ(cancel.text(stdhead(1, 25, 1.0f, "", 0, "1\nChargeability\nmV/V\n0,1\n") + body + "5.0,1.0,-5,50\n"), 0);
  EXPECT_EQ(cancel.s.mdata, 0);
  const std::vector<std::string> red = cancel.ui.redlines();
  ASSERT_GE(red.size(), 2u) << cancel.ui.dump();
  EXPECT_EQ(red[red.size() - 2], line);
  EXPECT_EQ(red.back(), "Its repeated readings average to 0.");

  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    // Pole-pole readings of a general array, the fifth of them 0.
    std::string general = "General\n1.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n22\n1\n" +
                          std::string(f.block);
    for (int i = 0; i < 22; ++i)
      general += strf("2 %d.0 0.0 %d.0 0.0 %s,%s\n", i, i + 1, i == 4 ? "0" : "100.0", f.value);
    Reader g;
    ASSERT_EQ(g.text(general + "0\n0\n0\n0\n0\n"), 1) << g.ui.dump();
    ASSERT_EQ(g.s.mdata, 21);
    for (int i = 0; i < g.s.mdata; ++i) {
      EXPECT_EQ(g.s.ares[static_cast<size_t>(i)], 100.0f) << i;
      EXPECT_TRUE(std::isfinite(g.s.ipdata[static_cast<size_t>(i)])) << i;
    }
  }
}

// Every series must hold a reading to fit. A later series of a time-lapse
// set whose readings are all missing (0), or a set whose every value is 0,
// is refused with the series named, in every IP form and on both roads; a
// later series with a single reading is read.
TEST(ReaderDataLines, ASeriesWithoutReadingsIsRefused) {
  struct Case {
    const char* id;
    int series;
    const char* ip;       // IP block
    const char* ipvalues; // after the values of every datum
    int empty;            // the series whose every value is 0 (from 1); 0: a later series with one reading
    const char* box;
    const char* line;
  };
  const Case cases[] = {
      {"the second of two series", 2, "0\n", "", 2, "Time series 2 has no readings!\nAll its values are 0.",
       "Time series 2 has no readings! All its values are 0."},
      {"the third of three series, with chargeabilities", 3, "1\nChargeability\nmV/V\n0,1\n", ",20,22,24", 3,
       "Time series 3 has no readings!\nAll its values are 0.",
       "Time series 3 has no readings! All its values are 0."},
      {"the second series, with metal factors", 2, "1\nMetal factor\nnone\n0,1\n", ",20,22", 2,
       "Time series 2 has no readings!\nAll its values are 0.",
       "Time series 2 has no readings! All its values are 0."},
      {"the second series of spectral IP", 2, "2\nInphase and quadrature components\nmV/V\n1\n1\n",
       ",95.0,-0.5", 2, "Time series 2 has no readings!\nAll its values are 0.",
       "Time series 2 has no readings! All its values are 0."},
      {"a set of one series", 1, "0\n", "", 1, "The data set has no readings!\nAll its values are 0.",
       "The data set has no readings! All its values are 0."},
      {"a second series with one reading", 2, "1\nChargeability\nmV/V\n0,1\n", ",20,22", 0, nullptr, nullptr},
  };
  for (const Case& c : cases)
    for (const int batch : {0, 1}) {
      SCOPED_TRACE(std::string(c.id) + (batch ? " (batch)" : ""));
      std::string t = stdhead(1, 24, 1.0f, "", 0, c.ip);
      if (c.series > 1)
        t += "Time sequence data\nNumber of time sections\n" + std::to_string(c.series) + "\nTime unit\nDays\n";
      for (int k = 1; k < c.series; ++k) t += "Interval\n" + std::to_string(k) + ".0\n";
      int i = 0;
      for (int a = 1; i < 24; ++a)
        for (int x = 0; x + 3 * a <= 29 && i < 24; ++x, ++i) {
          t += strf("%d.0,%d.0", x, a);
          for (int k = 1; k <= c.series; ++k) {
            const bool zero = k == c.empty || (c.empty == 0 && k == 2 && i != 7);
            t += zero ? ",0" : strf(",%d", 100 * k + i);
          }
          t += std::string(c.ipvalues) + "\n";
        }
      Reader r(testcapacity(), batch);
      if (!c.box) {
        ASSERT_EQ(r.text(t + "0\n0\n0\n0\n0\n"), 1) << r.ui.dump();
        EXPECT_EQ(r.s.nvalid[1], 1);
        continue;
      }
      EXPECT_EQ(r.text(t + "0\n0\n0\n0\n0\n"), 0);
      EXPECT_EQ(r.s.mdata, 0);
      const std::vector<std::string> shown = batch ? r.ui.redlines() : r.ui.boxes();
      ASSERT_FALSE(shown.empty()) << r.ui.dump();
      EXPECT_EQ(shown.back(), batch ? c.line : c.box) << r.ui.dump();
    }
}

// A general-array series whose only reading belongs to a datum that the
// electrode table drops (its first value is 0, a suspicious measurement) is
// left without a reading after the data lines: the set is refused then.
TEST(ReaderDataLines, ASeriesThatTheElectrodeTableEmptiesIsRefused) {
  std::string t = "General\n1.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n22\n1\n0\n"
                  "Time sequence data\nNumber of time sections\n2\nTime unit\nDays\nInterval\n1.0\n";
  for (int i = 0; i < 22; ++i) t += strf("2 %d.0 0.0 %d.0 0.0 %s\n", i, i + 1, i == 4 ? "0,50" : "100.0,0");
  Reader r(testcapacity(), 1);
  EXPECT_EQ(r.text(t + "0\n0\n0\n0\n0\n"), 0);
  EXPECT_EQ(r.s.mdata, 0);
  const std::vector<std::string> red = r.ui.redlines();
  ASSERT_FALSE(red.empty()) << r.ui.dump();
  EXPECT_EQ(red.back(), "Time series 2 has no readings! All its values are 0.");
}

// A negative reading of a later series has no logarithm either: like one of
// the first series it makes the inversion use the apparent resistivities
// directly, with the warning naming its datum (a missing reading, 0, does
// not). The general array's first series keeps its own rule (the electrode
// table drops a reading that is not above 0).
TEST(ReaderDataLines, ANegativeLaterReadingSwitchesToApparentResistivities) {
  const std::string tl = "Time sequence data\nNumber of time sections\n2\nTime unit\nDays\nInterval\n1.0\n";
  std::string body = wennerip("110");
  body.replace(body.find(",103,110"), 8, ",103,-5");  // datum 4
  Reader r;
  ASSERT_EQ(r.text(stdhead(1, 24) + tl + body), 1) << r.ui.dump();
  EXPECT_EQ(r.set.invvariable, 2);
  EXPECT_EQ(r.ui.redlines(),
            (std::vector<std::string>{"Data point 4 has a zero or negative apparent resistivity value of -5.00!",
                                      "The program will use the apparent resistivity values directly in the inversion"}));
  Reader missing;
  body.replace(body.find(",103,-5"), 7, ",103,0");
  ASSERT_EQ(missing.text(stdhead(1, 24) + tl + body), 1) << missing.ui.dump();
  EXPECT_EQ(missing.set.invvariable, 0);

  std::string general = "General\n1.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n22\n1\n0\n" + tl;
  for (int i = 0; i < 22; ++i) general += strf("2 %d.0 0.0 %d.0 0.0 100.0,%s\n", i, i + 1, i == 6 ? "-8" : "90");
  Reader g;
  ASSERT_EQ(g.text(general + "0\n0\n0\n0\n0\n"), 1) << g.ui.dump();
  EXPECT_EQ(g.set.invvariable, 2);
  ASSERT_FALSE(g.ui.redlines().empty()) << g.ui.dump();
  EXPECT_EQ(g.ui.redlines()[0], "Data point 7 has a zero or negative apparent resistivity value of -8.00!");
}

// Electrodes of a datum of each array, given its first electrode f, spacing a and n.
std::vector<double> electrodesof(int code, double f, double a, double n) {
  switch (code) {
    case 1: return {f, f + a, f + 2 * a, f + 3 * a};
    case 2: return {f, f + a};
    case 3: return {f, f + a, f + (n + 1) * a, f + (n + 2) * a};
    case 6: return n > 0 ? std::vector<double>{f, f + n * a, f + (n + 1) * a}
                         : std::vector<double>{f, f + a, f + (std::fabs(n) + 1) * a};
    case 7: return {f, f + n * a, f + (n + 1) * a, f + (2 * n + 1) * a};
    default: return {};
  }
}

// Data given at the mid-points of their arrays read as the same data given at their first electrodes.
TEST(ReaderDataLines, MidPointPositionsBecomeFirstElectrodes) {
  for (int code : {1, 2, 3, 6, 7}) {
    SCOPED_TRACE(code);
    std::string first, mid;
    for (int i = 0; i < 24; ++i) {
      const double f = 2.0 * i, a = 2.0 * (1 + i % 2);
      const double n = code == 6 && i % 4 == 3 ? -2.0 : 1.0 + (i % 4 >= 2);
      const std::vector<double> e = electrodesof(code, f, a, n);
      const double centre = (*std::min_element(e.begin(), e.end()) + *std::max_element(e.begin(), e.end())) / 2;
      const std::string rest = "," + std::to_string(a) + (code == 3 || code == 6 || code == 7 ? "," + std::to_string(n) : "") +
                               "," + std::to_string(60 + i) + "\n";
      first += std::to_string(f) + rest;
      mid += std::to_string(centre) + rest;
    }
    Reader a, b;
    ASSERT_EQ(a.text(stdhead(code, 24, 2.0f, "", 0) + first), 1) << a.ui.dump();
    ASSERT_EQ(b.text(stdhead(code, 24, 2.0f, "", 1) + mid), 1) << b.ui.dump();
    EXPECT_FLOAT_EQ(a.s.xfirst, b.s.xfirst);
    for (int i = 0; i < 24; ++i) {
      const size_t d = static_cast<size_t>(i);
      EXPECT_EQ(a.s.firstelec[d], b.s.firstelec[d]) << i;
      EXPECT_EQ(a.s.spacunits[d], b.s.spacunits[d]) << i;
      EXPECT_FLOAT_EQ(a.s.ares[d], b.s.ares[d]) << i;
    }
  }
  // The fixture's Wenner data at mid-point 2f + 3k (a = 2k) start at x = 2f.
  Reader w;
  ASSERT_EQ(w.fixture("wenner_midpoint.dat"), 1) << w.ui.dump();
  EXPECT_FLOAT_EQ(w.s.xfirst, 0.0f);
  for (int i = 0; i < w.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    EXPECT_FLOAT_EQ(w.s.ares[d], 80.0f + static_cast<float>(w.s.firstelec[d] - 1)) << i;
  }
}

TEST(ReaderDataLines, GeneralArrayElectrodesSwapsAndSigns) {
  for (int autoswitch : {1, 0}) {
    SCOPED_TRACE(autoswitch);
    Reader r;
    r.set.autoswitch = autoswitch;
    // Without the switch the 16 data left are fewer than the reader's minimum.
    ASSERT_EQ(r.fixture("general_mixed.dat"), autoswitch) << r.ui.dump();
    if (autoswitch == 0) {
      const UiEvent* box = r.ui.findbox("The original mixed array data set had\n24 datum points. The reduced data "
                                        "set\nafter removing suspicious measurements\nhas 16 datum points.");
      ASSERT_NE(box, nullptr) << r.ui.dump();
      EXPECT_EQ(box->caption, "Data Change");
      EXPECT_EQ(r.ui.boxes().back(), "Minimum number of datum points is 20!");
      EXPECT_EQ(r.s.mdata, 0);
      continue;
    }
    int threes = 0;
    for (int i = 0; i < r.s.mdata; ++i) {
      const size_t d = static_cast<size_t>(i);
      if (r.s.nelec[d] != 3) continue;
      ++threes;
      // P2 was nearer to C1 than P1: they were swapped.
      EXPECT_FLOAT_EQ(r.s.xp1[d] - r.s.xc1[d], 1.0f);
      EXPECT_FLOAT_EQ(r.s.xp2[d] - r.s.xc1[d], 3.0f);
      EXPECT_GT(r.s.ares[d], 0.0f);
    }
    EXPECT_EQ(threes, 8);
    EXPECT_EQ(r.s.mdata, 24);
  }
}

TEST(ReaderDataLines, GeneralArrayResistancesBecomeApparentResistivities) {
  std::string t = "Resistances\n1.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n1\n24\n1\n0\n";
  for (int i = 0; i < 24; ++i) t += "2 " + std::to_string(i) + " 0 " + std::to_string(i + 2) + " 0 " + std::to_string(3 + i) + "\n";
  Reader r;
  ASSERT_EQ(r.text(t + "0\n0\n0\n0\n0\n"), 1) << r.ui.dump();
  EXPECT_EQ(r.s.meastype, 0);
  // Pole-pole pairs 2 apart: rho = 2 pi r R = 4 pi R.
  for (int i = 0; i < 24; ++i) {
    const size_t d = static_cast<size_t>(i);
    const double R = 3 + std::lround(r.s.xc1[d]);
    EXPECT_NEAR(r.s.ares[d], 4 * M_PI * R, 1e-4 * R);
  }
}

// A resistance becomes the apparent resistivity R x 2 pi / G; one that no
// float carries (a G of 0, or one small beside R) or that a float holds
// only as a subnormal (a G large beside a small R) refuses the datum, and
// so does one beyond what the modelling can take (1e30) or, as every
// reading of a one-series general array is fitted as a logarithm, outside
// 2e-6 .. 5e7, with the value and the limit. Datum 5 is a pole-pole pair:
// C1 and P1 1 apart (G = 1), 0.002 apart (G = 500), or C1 with P1 and P2 at
// equal distances (G = 1 - 1 = 0).
TEST(ReaderDataLines, ResistancesWhoseApparentResistivityNoFloatCarriesAreRefused) {
  const std::string unreadable = "There is a problem in reading datum point 5!";
  const struct {
    const char* line;
    double rho;           // the apparent resistivity read, 0 when the datum is refused
    std::string message;  // how the refusal begins
  } cases[] = {
      {"2 4.0 0 5.0 0 1e38", 0, unreadable},      // 6.28e38
      {"3 4.0 0 5.0 0 3.0 0 50", 0, unreadable},  // G = 0
      {"2 4.0 0 4.002 0 2e-38", 0, unreadable},   // 2.5e-40
      {"2 4.0 0 5.0 0 5e37", 0, "Data point 5 has an apparent resistivity\nvalue of 3.14"},  // 3.14e38
      {"2 4.0 0 5.0 0 1.6e29", 0, "Data point 5 has an apparent resistivity\nvalue of 1.005"},
      {"2 4.0 0 5.0 0 1.5e29", 0, "Data point 5 has an apparent resistivity\nvalue of 9.42478e+29! The modelling can"},
      {"2 4.0 0 5.0 0 7957747", 7957747 * 6.28318531, ""},  // 5e7
      {"2 4.0 0 5.0 0 8116902", 0, "Data point 5 has an apparent resistivity\nvalue of 5.1e+07! The modelling can"},
      {"2 4.0 0 4.002 0 1e-30", 0, "Data point 5 has an apparent resistivity\nvalue of 1.25"},
      {"2 4.0 0 4.002 0 1.6e-4", 1.6e-4 * 6.28318531 / 500, ""},  // 2.01e-6
      {"2 4.0 0 4.002 0 1.5e-4", 0, "Data point 5 has an apparent resistivity\nvalue of 1.88"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string t = "Resistances\n1.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n1\n24\n1\n0\n";
    for (int i = 0; i < 24; ++i) t += i == 4 ? std::string(c.line) + "\n" : strf("2 %d.0 0 %d.0 0 10\n", i, i + 1);
    Reader r;
    // Rounded onto the grid of 0.1, electrodes 0.002 apart would be one.
    r.set.roundpos = 0;
    if (c.rho == 0) {
      EXPECT_EQ(r.text(t + "0\n0\n0\n0\n0\n"), 0);
      EXPECT_EQ(r.s.mdata, 0);
      ASSERT_EQ(r.ui.boxes().size(), 1u) << r.ui.dump();
      EXPECT_EQ(r.ui.boxes()[0].rfind(c.message, 0), 0u) << r.ui.boxes()[0];
      continue;
    }
    ASSERT_EQ(r.text(t + "0\n0\n0\n0\n0\n"), 1) << r.ui.dump();
    bool found = false;
    for (int i = 0; i < r.s.mdata; ++i)
      if (std::fabs(r.s.ares[static_cast<size_t>(i)] - c.rho) <= 1e-3 * c.rho) found = true;
    EXPECT_TRUE(found) << r.ui.dump();
  }
}

// A reading outside what the modelling can take (1e-30 to 1e18 in
// magnitude, or 0) refuses its datum at the read, with its value and the
// range, in any series; one at the edges reads. In a set fitted as
// logarithms (every reading above 0) a reading outside 2e-6 .. 5e7 refuses
// its datum with that range, in any series; a negative reading makes the
// set fitted directly, where only the first range holds. Datum 6 of
// wennerip has the value 105.
TEST(ReaderDataLines, ReadingsBeyondTheModellingAreRefused) {
  const std::string tl = "Time sequence data\nNumber of time sections\n2\nTime unit\nDays\nSecond\n1.0\n";
  auto datum6 = [](const std::string& value) {
    std::string body = wennerip("110");
    return body.replace(body.find(",105,110"), 8, "," + value);
  };
  const struct {
    const char* id;
    std::string text;
    const char* box;  // nullptr: read
    const char* line;
  } cases[] = {
      {"3.3e38", stdhead(1, 24) + tl + datum6("3.3e38,110"),
       "Datum point 6 has an apparent resistivity\nvalue of 3.3e+38! The modelling can take\nvalues of either sign\nfrom 1e-30 to 1e+18, and 0.",
       "Datum point 6 has an apparent resistivity value of 3.3e+38! The modelling can take values of either sign from 1e-30 to 1e+18, and 0."},
      {"-2e18", stdhead(1, 24) + tl + datum6("-2e18,110"),
       "Datum point 6 has an apparent resistivity\nvalue of -2e+18! The modelling can take\nvalues of either sign\nfrom 1e-30 to 1e+18, and 0.",
       "Datum point 6 has an apparent resistivity value of -2e+18! The modelling can take values of either sign from 1e-30 to 1e+18, and 0."},
      {"the second series", stdhead(1, 24) + tl + datum6("105,1.5e18"),
       "Datum point 6 of time series 2 has an apparent resistivity\nvalue of 1.5e+18! The modelling can take\nvalues of either sign\nfrom 1e-30 to 1e+18, and 0.",
       "Datum point 6 of time series 2 has an apparent resistivity value of 1.5e+18! The modelling can take values of either sign from 1e-30 to 1e+18, and 0."},
      {"-9e-31", stdhead(1, 24) + tl + datum6("-9e-31,110"),
       "Datum point 6 has an apparent resistivity\nvalue of -9e-31! The modelling can take\nvalues of either sign\nfrom 1e-30 to 1e+18, and 0.",
       "Datum point 6 has an apparent resistivity value of -9e-31! The modelling can take values of either sign from 1e-30 to 1e+18, and 0."},
      {"1e18 in both series", stdhead(1, 24) + tl + datum6("1e18,-1e18"), nullptr, nullptr},
      {"-1e-30 and 1e-30", stdhead(1, 24) + tl + datum6("-1e-30,1e-30"), nullptr, nullptr},
      {"above the fitted range", stdhead(1, 24) + tl + datum6("5.1e7,110"),
       "Datum point 6 has an apparent resistivity\nvalue of 5.1e+07! The modelling can take\nvalues from 2e-06 to "
       "5e+07.",
       "Datum point 6 has an apparent resistivity value of 5.1e+07! The modelling can take values from 2e-06 to "
       "5e+07."},
      {"below the fitted range in the second series", stdhead(1, 24) + tl + datum6("105,1.9e-6"),
       "Datum point 6 of time series 2 has an apparent resistivity\nvalue of 1.9e-06! The modelling can take\n"
       "values from 2e-06 to 5e+07.",
       "Datum point 6 of time series 2 has an apparent resistivity value of 1.9e-06! The modelling can take values "
       "from 2e-06 to 5e+07."},
      {"the fitted range's edges", stdhead(1, 24) + tl + datum6("5e7,2e-6"), nullptr, nullptr},
      {"fitted directly", stdhead(1, 24) + tl + datum6("1e9,-5"), nullptr, nullptr},
  };
  for (const auto& c : cases)
    for (const int batch : {0, 1}) {
      SCOPED_TRACE(std::string(c.id) + (batch ? " (batch)" : ""));
      Reader r(testcapacity(), batch);
      if (!c.box) {
        ASSERT_EQ(r.text(c.text), 1) << r.ui.dump();
        continue;
      }
      EXPECT_EQ(r.text(c.text), 0);
      expectrefused(r, batch, c.line, c.box);
    }
}

TEST(ReaderDataLines, GeneralArrayDatumErrors) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"5 0 0 1 0 2 0 3 0 4 0 50", "Error in data point 1!\nNumber of electrodes is 5.\nThere can only be 2 to 4 electrodes."},
      {"2 3.0 0 3.0 0 50",
       "Error in data point 1 with resistivity of 50.000!\nCheck the location of the C1 and P1 electrodes.\nC1 is "
       "located at 3.00,0.00\nP1 is located at 3.00,0.00\nThe distance between them is 0.0000."},
      {"4 0 0 1 0 1 0 2 0 50", "Check the location of the C2 and P1 electrodes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string t = "General\n1.0\n11\n0\nType\n0\n24\n1\n0\n" + std::string(c.line) + "\n";
    for (int i = 1; i < 24; ++i) t += "2 " + std::to_string(i) + " 0 " + std::to_string(i + 1) + " 0 50\n";
    Reader r;
    EXPECT_EQ(r.text(t), 0);
    EXPECT_EQ(r.s.mdata, 0);
    const UiEvent* box = r.ui.findbox(c.message);
    ASSERT_NE(box, nullptr) << r.ui.dump();
    EXPECT_EQ(box->caption, "Data Error");
  }
}

TEST(ReaderDataLines, FileCutShortNamesTheDatum) {
  Reader r;
  EXPECT_EQ(r.fixture("cut_short.dat"), 0);
  EXPECT_EQ(r.s.mdata, 0);
  const UiEvent* box = r.ui.findbox("There is a problem in reading datum point 37!");
  ASSERT_NE(box, nullptr) << r.ui.dump();
  EXPECT_EQ(box->caption, "Data Error");
  Reader batch(testcapacity(), 1);
  EXPECT_EQ(batch.fixture("cut_short.dat"), 0);
  EXPECT_EQ(batch.ui.redlines(), std::vector<std::string>{"There is a problem in reading datum point 37!"});
}

// Damaged files end the read with a message; none crashes or leaves a set.
TEST(ReaderDataLines, DamagedFilesAreRefused) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::string body = wennerip();
  std::string missing = body;
  missing.erase(missing.find(",100\n"), 4);  // the first value is missing: every later number shifts
  const Case cases[] = {
      {"missing number", stdhead(1, 24) + missing},
      {"letter in number", stdhead(1, 24) + "3.0,1.x,90\n" + body},
      {"negative spacing", stdhead(1, 24) + "3.0,-1.0,90\n" + body},
      {"zero count", stdhead(1, 0) + body},
      {"negative count", stdhead(1, -5) + body},
      {"count far above capacity", stdhead(1, 2000000000) + body},
      {"huge numbers", stdhead(1, 24) + "1e400,1e39,1e999\n" + body},
      {"general count of electrodes", "General\n1.0\n11\n0\nType\n0\n24\n1\n0\n-7 0 0 1 0 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int batch : {0, 1}) {
      Reader r(testcapacity(), batch);
      const int result = r.text(c.text);
      if (result == 0) {
        EXPECT_EQ(r.s.mdata, 0);
        // (a batch read refuses a spacing off the grid without a word)
        if (!batch) {
          EXPECT_FALSE(r.ui.boxes().empty()) << r.ui.dump();
        }
      }
    }
  }
  Reader bin;
  EXPECT_EQ(bin.fixture("binary.dat"), 0);
  EXPECT_EQ(bin.s.mdata, 0);
}

}  // namespace
