// The value format of the results-file writers and the work file of a data
// part: values the fixed form would show as zeros are written so that the
// readers' scanner takes them back as the same positive float, every other
// value keeps the fixed form byte for byte; a data part written over the
// leftovers of killed runs removes them and nothing else; a data part
// reaches the results name only together with the first whole block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "data/resultstext.h"
#include "data/servicestestutil.h"
#include "data/textscan.h"
#include "platform/system.h"

namespace {

namespace fs = std::filesystem;

// What the fixed form alone writes, with the results file's CR LF line ends.
std::string fixedtext(const char* format, double v) {
  char text[128];
  std::snprintf(text, sizeof text, format, v);
  std::string out;
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') out += '\r';
    out += *c;
  }
  return out;
}

TEST(PutFixed, OrdinaryValuesKeepTheFixedForm) {
  struct Case {
    const char* format;
    double v;
  };
  // Zero, negative and non-finite values and all that show a digit stay as they were.
  const Case cases[] = {
      {"%10.3f", 5.25},   {"%10.3f", 0.0005},  {"%10.3f", 0.0},      {"%10.3f", -0.0001},
      {" %10.2f", 99.5},  {"%.3f\n", 1.5},     {"%10.5f ", 0.00001}, {"%.2f", 0.005},
      {"%12.7f ", 3e-7},  {"%10.0f ", 1500.4}, {"%7.2f ", 0.0},      {"%10.1f", 1e30},
      {"%10.5f ", FLT_MAX}, {"%10.3f", -1e30}, {"%10.3f", HUGE_VAL}, {"%10.3f", std::nan("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.v));
    ResultsText t;
    putfixed(t, c.format, c.v);
    EXPECT_EQ(t.str(), fixedtext(c.format, c.v));
  }
}

TEST(PutFixed, ValuesThatWouldShowAsZerosTakeTheExponentFormOfTheSameWidth) {
  struct Case {
    const char* format;
    double v;
    const char* text;  // worked out by hand
  };
  const Case cases[] = {
      {"%10.3f", 1e-4, "1.0000e-04"},
      {" %10.3f", 0.0004999, " 4.9990e-04"},
      {"%.3f\n", 1e-38, "1.0000e-38\r\n"},
      {"%12.7f ", 4e-8, "  4.0000e-08 "},
      {"%.2f", 0.004, "4.0000e-03"},
      {"%10.5f ", 1e-6, "1.0000e-06 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResultsText t;
    putfixed(t, c.format, c.v);
    EXPECT_EQ(t.str(), c.text);
  }
}

// Values as the writers put them, each after a separator (a row's "x, ", a
// blank or a line end), read back with the scanner of the readers: the same
// positive floats, tiny and huge alike.
TEST(PutFixed, ARowOfValuesReadsBackAsTheSameFloats) {
  const float values[] = {1e-38f, 1e-4f, 0.0004999f, 1e30f, FLT_MAX, 7.5f, 1e-30f, 1e30f, 1e-30f};
  const char* formats[] = {"%10.3f\n", " %10.3f", " %.3f ", "%10.1f ", "%10.5f ", "%10.3f\n", "%12.7f ", "%.1f ", "%.2f\n"};
  ResultsText t;
  for (size_t k = 0; k < std::size(values); ++k) putfixed(t, formats[k], values[k]);
  const std::string& text = t.str();
  int cursor = 0;
  for (const float v : values) {
    const double read = readvalue(text.data(), cursor, static_cast<int>(text.size()));
    EXPECT_EQ(static_cast<float>(read), v) << text;
  }
}

class WorkFiles : public ::testing::Test {
 protected:
  servicestest::ScratchFolder dir;
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) out.insert(e.path().filename().string());
    return out;
  }
  static std::string text(const std::string& path) {
    const std::vector<unsigned char> b = servicestest::filebytes(path);
    return std::string(b.begin(), b.end());
  }
  void plant(const std::string& name, const std::string& text = "left over") {
    std::FILE* f = std::fopen(dir.file(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
};

TEST_F(WorkFiles, ADataPartRemovesTheLeftoversOfItsOwnNameOnly) {
  plant(".run.inv.0.part");
  plant(".run.inv.7.part");
  plant("target.txt", "not a work file");
  ASSERT_EQ(symlink("target.txt", dir.file(".run.inv.3.part").c_str()), 0);
  fs::create_directory(dir.file(".run.inv.5.part"));
  const std::set<std::string> others = {".other.inv.0.part", ".run.inv.x.part", ".run.inv..part", "run.inv.0.part",
                                        ".run.inv.0.part.bak", ".run.inv.0.parts", "..run.inv.0.part"};
  for (const std::string& n : others) plant(n);

  const std::string path = dir.file("run.inv");
  EXPECT_EQ(appendresults(path.c_str(), "DATA\n", AppendRule::newfile), 0);
  EXPECT_EQ(appendresults(path.c_str(), "ITERATION 1\n", AppendRule::wholeblock), 0);
  std::set<std::string> want = others;
  want.insert({"run.inv", "target.txt", ".run.inv.3.part", ".run.inv.5.part"});
  EXPECT_EQ(names(), want);
  EXPECT_TRUE(fs::is_symlink(dir.file(".run.inv.3.part")));
  EXPECT_EQ(servicestest::filebytes(dir.file("target.txt")).size(), std::string("not a work file").size());
  EXPECT_EQ(servicestest::filebytes(path).size(), 17u);
}

// A results file named without a folder lives in the current one.
TEST_F(WorkFiles, AResultsFileInTheCurrentFolder) {
  plant(".here.inv.2.part");
  std::error_code ec;
  fs::path before = fs::current_path(ec);
  if (ec) before = ::testing::TempDir();  // an earlier test may have removed the folder it left
  fs::current_path(dir.path());
  int rc = appendresults("here.inv", "DATA\n", AppendRule::newfile);
  if (rc == 0) rc = appendresults("here.inv", "ITERATION 1\n", AppendRule::wholeblock);
  fs::current_path(before);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(names(), (std::set<std::string>{"here.inv"}));
}

// What stands at the results name, and beside it, after the data part and
// each way a run can go on: an older file (mode 0640) stays byte for byte
// until a whole block follows the data part, and then the file of the data
// part and the block takes its place with its mode.
TEST_F(WorkFiles, TheOlderFileStaysUntilTheFirstWholeBlock) {
  const std::string older = "OLDER RESULTS\r\n", data = "DATA\r\n", block = "ITERATION 1\r\n";
  const std::string trailer = "TRAILER\r\n";
  struct Step {
    const char* name;
    std::function<int(const char*)> then;  // what the run does after its data part
    int result;
    std::string atname;  // the results name afterwards
  };
  const Step steps[] = {
      {"nothing more: the run ends", [](const char*) { return 0; }, 0, older},
      {"a trailer: the run was stopped",
       [&](const char* p) { return appendresults(p, trailer, AppendRule::keepwritten); }, 0, older},
      {"a block that cannot be written",
       [&](const char* p) {
         plat::failwritesafter(3);
         const int rc = appendresults(p, block, AppendRule::wholeblock);
         plat::failwritesafter(-1);
         return rc;
       },
       1, older},
      {"a whole block, then the trailer",
       [&](const char* p) {
         return appendresults(p, block, AppendRule::wholeblock) + appendresults(p, trailer, AppendRule::keepwritten);
       },
       0, data + block + trailer},
  };
  const std::string path = dir.file("run.inv");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    plant("run.inv", older);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(appendresults(path.c_str(), data, AppendRule::newfile), 0);
    EXPECT_EQ(text(path), older) << "the data part alone reached the name";
    EXPECT_EQ(step.then(path.c_str()), step.result);
    dropunfinishedresults(path);
    EXPECT_EQ(text(path), step.atname);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(names(), (std::set<std::string>{"run.inv"}));
  }
  // Where no file stood, none appears.
  fs::remove(path);
  ASSERT_EQ(appendresults(path.c_str(), data, AppendRule::newfile), 0);
  EXPECT_EQ(appendresults(path.c_str(), trailer, AppendRule::keepwritten), 0);
  dropunfinishedresults(path);
  EXPECT_TRUE(names().empty());
}

}  // namespace
