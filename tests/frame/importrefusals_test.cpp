// Damaged and foreign files given to every instrument importer: a file cut short, random bytes or another
// instrument's file converts nothing, says why, and leaves the folder as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/servicestestutil.h"
#include "dataedit/importtestutil.h"
#include "frame/commandfixture.h"
#include "settings/dialogs.h"

namespace frametest {
namespace {

using namespace importtest;

// text cut chars characters into its k-th measurement line (1-based), the
// measurements starting after `before` lines: the lines before it whole and
// the first few numbers of it.
std::string cutinline(const std::string& text, int before, int k, size_t chars = 12) {
  size_t at = 0;
  for (int l = 0; l < before + k - 1; ++l) at = text.find('\n', at) + 1;
  return text.substr(0, at + chars);
}

std::string randombytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 255);
  return out;
}

// 25 dipole-dipole measurements of an Imager 25 (relays 1 .. 19).
std::string imager25() {
  std::vector<Meas> m;
  for (int i = 0; i < 25; ++i) m.push_back({5 + i % 15, 6 + i % 15, 2 + i % 15, 1 + i % 15, 0.25 + 0.01 * i});
  return imagerfile(m, -1, 0);
}
// 40 Wenner measurements of a RESISTAR file; two lines before them.
std::string resistar40() {
  std::vector<Rst> m;
  for (int i = 0; i < 40; ++i) m.push_back({i + 1, i + 4, i + 2, i + 3, 0.5 + 0.01 * i});
  return rstfile("a=1m\r\n", m, 0);
}
// 60 dipole-dipole measurements; four header lines.
std::string pasi60() {
  std::vector<Pasi> m;
  for (int i = 0; i < 60; ++i) m.push_back({i + 1, i + 2, i + 3, i + 4, 0.25});
  return pasifile("Dipole", 1, m, 0);
}
// 15 records, each on two lines.
std::string bgs15() {
  std::vector<Bgs> m;
  for (int i = 0; i < 15; ++i) {
    const double x = i;
    m.push_back({0.5, {{x + 1, 0, 0}, {x, 0, 0}, {x + 2, 0, 0}, {x + 3, 0, 0}}});
  }
  return bgsfile(m, 0);
}
// 30 dipole-dipole measurements; five header lines.
std::string mcohm30() {
  std::vector<Oyo> m;
  for (int i = 0; i < 30; ++i) m.push_back({1002 + i, 1001 + i, 1003 + i, 1004 + i, 0.5});
  return oyofile(m, 25, 48, -1, 0);
}
// 25 dipole-dipole measurements with electrode coordinates; 27 header lines.
std::string amp25() {
  AmpHead h;
  h.array = 5;
  std::vector<Amp> m;
  for (int i = 0; i < 25; ++i) {
    Amp x{};
    const double b = i;
    x.e[0][0] = b + 1, x.e[1][0] = b, x.e[2][0] = b + 2, x.e[3][0] = b + 3;
    x.i = 100;
    x.v = 0.5;
    m.push_back(x);
  }
  return ampfile(h, m, 0);
}

// A SCINTREX file: a text record, the array record and 20 data records (the
// record number of data record k is 2 + k); at names the byte where each
// data record starts.
std::string sgd20(std::vector<size_t>& at) {
  SgdFile f;
  f.note().spacing(0, 1);
  for (int k = 0; k < 20; ++k) {
    at.push_back(f.b.size());
    f.data(10.0f + static_cast<float>(k), 0, 1, -3, -4, 120);
  }
  return f.b;
}

struct BadFile {
  const char* id;
  int command;
  std::string bytes;
  std::string message;  // the last box; %s stands for the input path
};

class ImportRefusals : public CommandFixture {
 protected:
  servicestest::ScratchFolder folder;
};

TEST_F(ImportRefusals, DamagedAndForeignFilesConvertNothingAndSayWhy) {
  const std::string cut = "The file ends after %d of %d measurements.\nNothing was converted.";
  const std::string cutin = "The file ends in the middle of measurement %d.\nNothing was converted.";
  const std::string noformat = "No measurement of the %s format\nwas found in file\n%%s.\nNothing was converted.";
  std::vector<size_t> records;
  const std::string sgd = sgd20(records);
  const std::string random = randombytes(4096, 104);
  const BadFile cases[] = {
      {"Imager cut in datum 13", kCmdImportImager, cutinline(imager25(), 3, 13), strf(cut.c_str(), 12, 25)},
      {"Imager random bytes", kCmdImportImager, random, strf(noformat.c_str(), "CAMPUS Imager")},
      {"Imager given a McOhm file", kCmdImportImager, mcohm30(), strf(noformat.c_str(), "CAMPUS Imager")},
      {"RESISTAR cut in measurement 25", kCmdImportResistar, cutinline(resistar40(), 2, 25), strf(cutin.c_str(), 25)},
      {"RESISTAR random bytes", kCmdImportResistar, random, strf(noformat.c_str(), "RESISTAR")},
      {"RESISTAR given an Imager file", kCmdImportResistar, imager25(), strf(noformat.c_str(), "RESISTAR")},
      {"PASI cut in measurement 30", kCmdImportPasi, cutinline(pasi60(), 4, 30), strf(cutin.c_str(), 30)},
      {"PASI random bytes", kCmdImportPasi, random, strf(noformat.c_str(), "PASI")},
      {"PASI given an AMP file", kCmdImportPasi, amp25(),
       std::string("I do not recognise this array.\n") + kImportSupportText},
      {"BGS cut in record 8", kCmdImportBgs, cutinline(bgs15(), 1, 2 * 8 - 1), strf(cutin.c_str(), 8)},
      {"BGS random bytes", kCmdImportBgs, random, "Error in format of file\n%s."},
      {"BGS given a McOhm file", kCmdImportBgs, mcohm30(), "Error in format of file\n%s."},
      {"McOhm cut in measurement 20", kCmdImportMcOhm, cutinline(mcohm30(), 5, 20), strf(cut.c_str(), 19, 30)},
      {"McOhm random bytes", kCmdImportMcOhm, random, strf(noformat.c_str(), "OYO McOhm")},
      {"McOhm given an Imager file", kCmdImportMcOhm, imager25(), strf(noformat.c_str(), "OYO McOhm")},
      {"AMP cut in measurement 13", kCmdImportSas, cutinline(amp25(), 27, 13), strf(cut.c_str(), 12, 25)},
      {"AMP random bytes", kCmdImportSas, random, "There has been some sort of error in the AMP file."},
      {"AMP given a PASI file", kCmdImportSas, pasi60(), "There has been some sort of error in the AMP file."},
      {"SGD cut in data record 9", kCmdImportSgd, sgd.substr(0, records[8] + 20),
       "The file ends in the middle of record 11.\nNothing was converted."},
      {"SGD given a text file", kCmdImportSgd, imager25(), "Error in reading file\n%s."},
      {"SGD without data records", kCmdImportSgd, SgdFile().note().spacing(0, 1).b,
       "No survey data were found in the file.\nNothing was converted."},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_GE(c.bytes.size(), static_cast<size_t>(kMinImportSize));
    const std::string in = folder.file("survey.in"), old = folder.file("survey.dat");
    spit(in, c.bytes);
    spit(old, "an older file\n");
    imagermodel = 0;
    relayfirst = 0;
    relaylast = 48;
    imagerarray = 3;
    rstararray = 2;
    rstarspacing = 1;
    hl::cleartranscript();
    const bool asks = c.command == kCmdImportMcOhm;  // asks for its own file
    if (asks) hl::answerfiledialog(in);
    runimporter(ImportCall{c.command, asks ? std::string() : in, w, nullptr, 16});
    EXPECT_EQ(hl::pendinganswers(), 0);
    const std::vector<std::string> b = boxtexts();
    EXPECT_EQ(b.empty() ? std::string("(no message)") : b.back(), strf(c.message.c_str(), in.c_str()));
    for (const std::string& t : b) EXPECT_EQ(t.find("Survey file number"), std::string::npos) << t;
    // No save dialog was offered, nothing was written and the older file stays.
    EXPECT_EQ(hl::entries(plat::EventKind::filedialog).size(), asks ? 1u : 0u);
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"survey.in", "survey.dat"}));
    EXPECT_EQ(slurp(old), "an older file\n");
  }
}

// A BGS file under 500 bytes: the path and the size on lines of their own.
TEST_F(ImportRefusals, ShortBgsFilesSayTheirSizeOnALineOfItsOwn) {
  for (const size_t size : {size_t{0}, size_t{499}}) {
    SCOPED_TRACE(size);
    const std::string in = folder.file("empty.bin");
    spit(in, std::string(size, ' '));
    hl::cleartranscript();
    runimporter(ImportCall{kCmdImportBgs, in, w, nullptr, 16});
    const std::vector<plat::TranscriptEntry> b = hl::entries(plat::EventKind::messagebox);
    ASSERT_EQ(b.size(), 1u) << hl::transcripttext();
    EXPECT_EQ(b[0].text, "Error in reading file\n" + in + ".\nFile size is " + std::to_string(size) + " bytes.");
    EXPECT_EQ(b[0].caption, "File Error");
    EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
  }
}

TEST_F(ImportRefusals, MeasurementsThatNoneFitTheSettingsAreSaid) {
  // Dipole-dipole data converted as Wenner: every datum fails the Wenner geometry.
  const std::string in = folder.file("survey.in");
  spit(in, imager25());
  imagermodel = 0;
  relayfirst = 0;
  relaylast = 48;
  imagerarray = 1;
  runimporter(ImportCall{kCmdImportImager, in, w, nullptr, 16});
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"None of the 25 measurements in the file\ncould be converted with "
                                                 "the chosen settings."});
  EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
}

}  // namespace
}  // namespace frametest
