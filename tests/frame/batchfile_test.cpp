// The batch file parser: the rules of every item of a job, the optional blocks in their order, the fallbacks past the end of the file, the check of a whole file before it runs (its count line, the jobs whose lines moved up after a blank line), and the echo of the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data/textscan.h"
#include "frame/batchfile.h"

namespace frametest {
namespace {

// The seventeen items of a job; any one can be replaced.
std::vector<std::string> jobitems() {
  return {"Job one",  "line1.dat", "line1.inv", "0.16", "0.01",    "Sometimes", "5",          "0.5", "6",
          "1.0",      "10",        "4",         "Yes",  "No",      "No",        "Average",    "Recalculate"};
}
std::string text(const std::vector<std::string>& items) {
  std::string t;
  for (const std::string& i : items) t += i + "\n";
  return t;
}
std::string blockb(const char* type, const char* dataconstr) {
  return std::string("Increase of damping factor with depth\n1.05\nType of topographic modelling\n") + type +
         "\nRobust data constraint\n" + dataconstr +
         "\n0.05\nRobust model constraint\nno\n0.01\nAllow more blocks\nno\nExtended model\nno\n"
         "Reduce side blocks\nyes\nType of mesh\n1\nOptimise damping factor\nyes\n";
}
const char* const kBlockC = "Thickness of first layer\n0.4\nFactor\n1.15\nTime constraint\n2\nTime method\n1\n";
const char* const kBlockD =
    "Use finite element\n0\nBlock width\n9\nSame width\n1\nRMS limit\n40\nInversion variable\n3\n"
    "IP method\n1\nIP auto\n1\nIP damping\n0.001\nIP damping auto\n2\nBorehole cutoff\n0.5\nBorehole model\n1\n";
const char* const kBlockE = "Limit resistivity\n1\nUpper limit\n2\nLower limit\n0.5\nReference\n1\n";
std::string blockf(const char* restart) {
  return std::string("Time weight\n20\nBlock ratio\n0.5\nDepth range\n3\nRound positions\n1\nSwitch\n7\n") +
         "Jacobian restart\n" + restart + "\nSolver flag\n1\nFlag\n1\n";
}

BatchJob readone(const std::string& t, InversionSettings& set) {
  BatchFile f = batchfromtext(t);
  BatchJob job;
  readbatchjob(f, set, job);
  return job;
}

TEST(BatchFileParser, EveryItemOfAJobFollowsItsRule) {
  using Get = std::function<double(const InversionSettings&)>;
  struct Case {
    int item;  // index in jobitems (A1 is 0)
    const char* value;
    Get get;
    double want;
  };
  const Get dampinit = [](const InversionSettings& s) { return s.dampinit; };
  const Get dampmin = [](const InversionSettings& s) { return s.dampmin; };
  const Get search = [](const InversionSettings& s) { return s.linesearch; };
  const Get conv = [](const InversionSettings& s) { return s.convlimit; };
  const Get rmschange = [](const InversionSettings& s) { return s.lsrmschange; };
  const Get niter = [](const InversionSettings& s) { return s.niter; };
  const Get vh = [](const InversionSettings& s) { return s.vhratio; };
  const Get incrm = [](const InversionSettings& s) { return s.incrm; };
  const Get nodes = [](const InversionSettings& s) { return s.nodesper; };
  const Get filter = [](const InversionSettings& s) { return s.filtertype; };
  const Get reduce = [](const InversionSettings& s) { return s.topreduce; };
  const Get topo = [](const InversionSettings& s) { return s.topomodel * 100 + s.usefem * 10 + s.tcal; };
  const Get trend = [](const InversionSettings& s) { return s.toptrend; };
  const Get jac = [](const InversionSettings& s) { return s.jactype; };
  const Case cases[] = {
      {3, "0.6", dampinit, 0.4},   {3, "0.01", dampinit, 0.05},  {3, "0.2", dampinit, 0.2},
      {4, "0.001", dampmin, 0.005}, {4, "0.5", dampmin, 0.1},
      {5, "sometimes", search, 1}, {5, "Never", search, 0},       {5, "always", search, 2}, {5, "maybe", search, 2},
      {6, "-3", conv, 1.0},        {6, "0.05", conv, 0.1},        {6, "30", conv, 20},
      {7, "-1", rmschange, 0.2},   {7, "0.001", rmschange, 0.01}, {7, "5", rmschange, 2},
      {8, "0", niter, 5},          {8, "25", niter, 20},          {8, "7", niter, 7},
      {9, "3.0", vh, 3.0},         {9, "5.0", vh, 2.0},           {9, "0.2", vh, 0.5},      {9, "-1", vh, 1.0},
      {10, "25", incrm, 1},        {10, "15", incrm, 2},          {10, "10", incrm, 0},
      {11, "3", nodes, 2},         {11, "4", nodes, 4},
      {12, "1", filter, 1},        {12, "yes", filter, 1},        {12, "no", filter, 0},    {12, "0", filter, 0},
      {13, "Yes", reduce, 1},      {13, "nY", reduce, 0},
      {14, "yes", topo, 112},      {14, "no", topo, 0},
      {15, "A", trend, 0},         {15, "least-squares", trend, 1}, {15, "Line", trend, 1}, {15, "end", trend, 2},
      {16, "Quasi-Newton", jac, 0}, {16, "r", jac, 1},            {16, "first 2", jac, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.item + 1) + " " + k.value);
    std::vector<std::string> items = jobitems();
    items[static_cast<size_t>(k.item)] = k.value;
    InversionSettings set;
    readone(text(items), set);
    EXPECT_NEAR(k.get(set), k.want, 1e-6);
  }
  // Labels without digits, signs or points may stand before number items;
  // file names are trimmed at both ends.
  std::vector<std::string> items = jobitems();
  items[1] = "  my line.dat  ";
  items[3] = "Initial damping factor\n0.2";
  InversionSettings set;
  const BatchJob job = readone(text(items), set);
  EXPECT_EQ(job.datafile, "my line.dat");
  EXPECT_EQ(job.resultfile, "line1.inv");
  EXPECT_FLOAT_EQ(set.dampinit, 0.2f);
  EXPECT_EQ(job.blocks, 0);
}

TEST(BatchFileParser, OptionalBlocksAreFoundByTheirLetterAndOnlyInOrder) {
  struct Case {
    const char* name;
    std::string after;  // what follows the seventeen items
    int blocks;
    int tcal, usefem;
  };
  const Case cases[] = {
      {"B2 3", blockb("3", "nY"), 1, 4, 1},
      {"B2 4", blockb("4", "nY"), 1, 5, 1},
      {"B2 2", blockb("2", "nY"), 1, 2, 1},
      // D1 asks for finite differences, but the topography modelling of B2 needs elements.
      {"B to F", blockb("2", "nY") + kBlockC + kBlockD + kBlockE + blockf("5"), 5, 2, 1},
      // Block D cannot be reached without B and C: its line is the next job's first.
      {"D alone", kBlockD, 0, 0, 0},
      {"next job beginning with J", "Job two\n", 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::string> items = jobitems();
    items[11] = "2";  // nodes per spacing, which a finer mesh raises
    InversionSettings set;
    set.usefem = 0;
    BatchFile f = batchfromtext(text(items) + k.after);
    BatchJob job;
    readbatchjob(f, set, job);
    EXPECT_EQ(job.blocks, k.blocks);
    EXPECT_EQ(set.tcal, k.tcal);
    EXPECT_EQ(set.usefem, k.usefem);
    if (k.blocks == 0) {
      // The cursor stops before the line that follows.
      char next[64] = {};
      readline(f.buf.data(), next, f.cursor, f.end, sizeof next);
      EXPECT_EQ(std::string(next), k.after.substr(0, k.after.find('\n')));
      continue;
    }
    EXPECT_FLOAT_EQ(set.dampdepth, 1.05f);
    EXPECT_EQ(set.dataconstr, 1);  // "nY" is Yes
    EXPECT_FLOAT_EQ(set.datacutoff, 0.05f);
    EXPECT_EQ(set.robustmodel, 0);
    EXPECT_EQ(set.reduceside, 1);
    EXPECT_EQ(set.meshtype, 1);
    EXPECT_EQ(set.nodesper, 4);  // a finer mesh raises 2 to 4
    EXPECT_EQ(set.optdamp, 1);
    if (k.blocks < 5) continue;
    EXPECT_FLOAT_EQ(set.firstlayer, 0.4f);
    EXPECT_EQ(set.timemethod, 1);
    EXPECT_EQ(set.usefem, 1);
    EXPECT_EQ(set.blockwidth, 7);
    EXPECT_EQ(set.samewidth, 1);
    EXPECT_FLOAT_EQ(set.rmslimit, 30.0f);
    EXPECT_EQ(set.invvariable, 0);
    EXPECT_EQ(set.ipmethod, 1);
    EXPECT_FLOAT_EQ(set.ipdamp, 0.01f);
    EXPECT_EQ(set.ipdampauto, 0);
    EXPECT_FLOAT_EQ(set.borecutoff, 0.02f);
    EXPECT_EQ(set.boremodel, 1);
    EXPECT_EQ(set.limitres, 1);
    EXPECT_FLOAT_EQ(set.upperlimit, 3.0f);
    EXPECT_FLOAT_EQ(set.lowerlimit, 0.3333f);
    EXPECT_FLOAT_EQ(set.timeweight, 10.0f);
    EXPECT_FLOAT_EQ(set.blockratio, 1.0f);
    EXPECT_FLOAT_EQ(set.depthfactor, 3.0f);
    EXPECT_EQ(set.autoswitch, 0);
    EXPECT_EQ(set.jacrestart, 0);  // A17 recalculates every iteration (jactype 1)
    EXPECT_EQ(set.cgflag, 1);
  }
}

TEST(BatchFileParser, JacobianRestartFollowsItsIterationAndTheJacobianType) {
  struct Case {
    const char* restart;
    const char* jacobian;
    int jacrestart;
  };
  const Case cases[] = {{"5", "Quasi", 1}, {"20", "Quasi", 0}, {"0", "Quasi", 0}, {"5", "Recalculate", 0}};
  const std::string before = blockb("1", "no") + kBlockC + kBlockD + kBlockE;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.restart) + " " + k.jacobian);
    std::vector<std::string> items = jobitems();
    items[16] = k.jacobian;
    InversionSettings set;
    readone(text(items) + before + blockf(k.restart), set);
    EXPECT_EQ(set.jacrestart, k.jacrestart);
    if (k.jacrestart == 1) {
      EXPECT_EQ(set.jacrestartiter, 5);
    }
  }
}

TEST(BatchFileParser, ItemsPastTheEndTakeTheirFallbacks) {
  InversionSettings set;
  set.dampdepth = 1.3f;
  BatchFile f = batchfromtext("");
  EXPECT_EQ(readjobcount(f), 0);
  BatchJob job;
  readbatchjob(f, set, job);
  EXPECT_EQ(job.datafile, "");
  EXPECT_FLOAT_EQ(set.dampinit, 0.05f);
  EXPECT_FLOAT_EQ(set.dampmin, 0.005f);
  EXPECT_EQ(set.linesearch, 2);
  EXPECT_FLOAT_EQ(set.convlimit, 0.1f);
  EXPECT_FLOAT_EQ(set.lsrmschange, 0.01f);
  EXPECT_EQ(set.niter, 5);
  EXPECT_FLOAT_EQ(set.vhratio, 0.5f);
  EXPECT_EQ(set.incrm, 2);
  EXPECT_EQ(set.nodesper, 2);
  EXPECT_EQ(set.tcal, 0);
  EXPECT_EQ(set.toptrend, 2);
  EXPECT_EQ(set.jactype, 2);
  EXPECT_EQ(job.blocks, 0);
  EXPECT_FLOAT_EQ(set.dampdepth, 1.3f);  // no block: untouched
}

TEST(BatchFileParser, AJobWithoutBlocksKeepsTheBlockValuesOfTheJobBefore) {
  std::vector<std::string> second = jobitems();
  second[0] = "Job two";
  second[1] = "line2.dat";
  second[2] = "line2.inv";
  BatchFile f = batchfromtext("2\n" + text(jobitems()) + blockb("3", "yes") + text(second));
  EXPECT_EQ(readjobcount(f), 2);
  InversionSettings set;
  BatchJob job;
  readbatchjob(f, set, job);
  EXPECT_EQ(job.blocks, 1);
  readbatchjob(f, set, job);
  EXPECT_EQ(job.datafile, "line2.dat");
  EXPECT_EQ(job.blocks, 0);
  EXPECT_FLOAT_EQ(set.dampdepth, 1.05f);
  EXPECT_EQ(set.tcal, 0);  // A15 of job two sets it again
  EXPECT_EQ(set.dataconstr, 1);
}

TEST(BatchFileParser, ANextJobBeginningWithABlockLetterIsReadAsABlock) {
  // Kept as files have it: the first line of job two begins with "I", so
  // job one takes it (and what follows) as its block B.
  std::vector<std::string> second = jobitems();
  second[0] = "Inverted line two";
  BatchFile f = batchfromtext(text(jobitems()) + text(second));
  InversionSettings set;
  BatchJob job;
  readbatchjob(f, set, job);
  EXPECT_EQ(job.blocks, 1);
}

TEST(BatchFileParser, LongNamesAreKeptWhole) {
  std::vector<std::string> items = jobitems();
  items[1] = "/data/" + std::string(300, 'd') + ".dat";
  items[2] = std::string(200, 'r') + ".inv";
  InversionSettings set;
  const BatchJob job = readone(text(items), set);
  EXPECT_EQ(job.datafile, items[1]);
  EXPECT_EQ(job.resultfile, items[2]);
  EXPECT_TRUE(job.namesok());
  EXPECT_FLOAT_EQ(set.dampinit, 0.16f);  // the items after the names are where they were
  items[1] = std::string("a\0b.dat", 7);
  EXPECT_FALSE(readone(text(items), set).namesok());
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct CheckCase {
  const char* id;
  std::string text;
  BatchFault fault;
  std::string why;  // the refusal in words
};

// Files that are no batch file, or whose count is not the number of jobs
// they hold, are refused before any job runs, with what is wrong.
TEST(BatchFileCheck, RefusesWhatIsNoBatchFileOrDoesNotMatchItsCount) {
  const std::string one = text(jobitems());
  std::string lastcut = one;
  lastcut.erase(lastcut.rfind("Recalculate"));
  // Block B up to its fifth item, B5 (its label and answer).
  std::string bcut = blockb("1", "no");
  bcut.erase(bcut.find("0.01\n"));
  const auto countline = [](const std::string& line) {
    return "its count line, \"" + line + "\", must end with the number of jobs, a whole number above 0 written in the digits 0 to 9.";
  };
  // A job whose data file or results file line was left blank: the next
  // line (here a label, so every later item still finds its value) would
  // become the name.
  std::vector<std::string> labelled = jobitems();
  labelled[3] = "Initial damping factor\n0.16";
  std::vector<std::string> noresults = labelled, nodata = labelled;
  noresults[2] = "";
  nodata[1] = "  \t";
  std::string crlfnodata;
  for (const std::string& i : nodata) crlfnodata += i + "\r\n";
  const CheckCase cases[] = {
      {"count -3", "-3\n" + one + one + one, BatchFault::badcount, countline("-3")},
      {"count 0", "0\n" + one, BatchFault::badcount, countline("0")},
      {"an empty results line", "2\n" + one + text(noresults), BatchFault::emptyname,
       "Batch file job 2 has an empty line for its results file."},
      {"an empty data line of blanks", "1\n" + text(nodata), BatchFault::emptyname,
       "Batch file job 1 has an empty line for its data file."},
      {"an empty data line, CR LF", "2\r\n" + crlfnodata + one, BatchFault::emptyname,
       "Batch file job 1 has an empty line for its data file."},
      {"count 1 with two jobs", "1\n" + one + one, BatchFault::mismatch, "The batch file holds 2 jobs, not 1."},
      {"count 3 with two jobs", "3\n" + one + one, BatchFault::mismatch, "The batch file holds 2 jobs, not 3."},
      {"a count and no job", "5\n\n  \n", BatchFault::mismatch, "The batch file holds 0 jobs, not 5."},
      {"no number", "Jobs\nnone at all\n", BatchFault::nocount, "it holds no number of jobs."},
      {"a zero byte", "1\n" + one + std::string("\0", 1), BatchFault::binary, "it holds bytes that are not text."},
      {"random bytes", slurp(std::string(KAL_FIXTURES_DIR) + "/binary.dat"), BatchFault::binary,
       "it holds bytes that are not text."},
      {"the last job without its last line", "2\n" + one + lastcut, BatchFault::shortjob,
       "job 2 ends after 16 of its 17 items."},
      {"a block cut short", "1\n" + one + bcut, BatchFault::shortjob, "job 1 ends after 22 of its 28 items."},
      // A survey data file: its first number, the unit electrode spacing
      // 2.0, reads as a count of two, and the lines after it are no jobs.
      {"a survey data file", slurp(std::string(KAL_FIXTURES_DIR) + "/model_wenner.dat"), BatchFault::shortjob,
       "job 12 ends after 4 of its 17 items."},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.id);
    BatchFile f = batchfromtext(c.text);
    const BatchCheck check = checkbatchfile(f);
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(batchfault(check), c.why);
    EXPECT_EQ(batchnotfile(check), c.fault != BatchFault::mismatch && c.fault != BatchFault::emptyname);
  }
  // A survey data file whose title holds a digit: the title is the count line.
  BatchFile survey = batchfromtext(slurp(std::string(KAL_FIXTURES_DIR) + "/field-rb2.dat"));
  const BatchCheck check = checkbatchfile(survey);
  EXPECT_EQ(check.fault, BatchFault::badcount);
  EXPECT_EQ(check.countline, "RB2 field line, Wenner 3 m, 72 electrodes, surface distances (reda_testing, MIT)");
  // The next job's first line beginning with "I" makes it a block B of job
  // one, which the rest of the file cannot fill.
  std::vector<std::string> second = jobitems();
  second[0] = "Inverted line two";
  BatchFile quirk = batchfromtext("2\n" + one + text(second));
  const BatchCheck read = checkbatchfile(quirk);
  EXPECT_EQ(read.fault, BatchFault::shortjob);
  EXPECT_EQ(read.job, 1);
}

// The count line ends with the count, a whole number as people write one
// in the digits 0 to 9 (a plain decimal with nothing but zeros after its
// point counts too), and a label without digits may stand before it. Any
// other count line is refused, quoted: a word or a separator after the
// count would otherwise become the first job's own line, a count beyond the
// int range would read as another number, and digits of another script
// would leave the count to a digit further on (here the "1" of "Job 1").
TEST(BatchFileCheck, TakesACountLineThatEndsWithAWholeCountAndQuotesAnyOther) {
  std::vector<std::string> first = jobitems();
  first[0] = "Job 1";
  const std::string one = text(first);
  struct Case {
    std::string count;  // the text before the first job
    int jobs;           // jobs that follow; 0: the count line is refused
    std::string quoted; // the count line as the message quotes it
  };
  const std::string longline = "Number of jobs in this file, one for each line of the survey of " + std::string(30, 'x') + " 1 job";
  const Case cases[] = {
      {"1", 1, ""},
      {"1.0", 1, ""},
      {"2.", 2, ""},
      {"+2.00", 2, ""},
      {"Number of jobs\n2", 2, ""},
      {"Number of jobs: 2", 2, ""},
      {"2 \t", 2, ""},
      {"2 jobs", 0, "2 jobs"},
      {"2,", 0, "2,"},
      {"2, 3", 0, "2, 3"},
      {"  Jobs: 2 (two lines)  ", 0, "Jobs: 2 (two lines)"},
      {"2147483648", 0, "2147483648"},
      {"99999999999999999999", 0, "99999999999999999999"},
      {"\xEF\xBC\x92", 0, "\xEF\xBC\x92"},                      // a full-width 2
      {"Jobs \xD9\xA2", 0, "Jobs \xD9\xA2"},                      // an Arabic-Indic 2
      {"Number of jobs\n\xF0\x9D\x9F\x90", 0, "\xF0\x9D\x9F\x90"},  // a mathematical bold 2
      {"1e3", 0, "1e3"},
      {"0x10", 0, "0x10"},
      {"3abc", 0, "3abc"},
      {"-1", 0, "-1"},
      {"1.5", 0, "1.5"},
      {"1.01", 0, "1.01"},
      {".0", 0, ".0"},
      {"Jobs - two of them\n2", 0, "Jobs - two of them"},
      {longline, 0, longline.substr(0, 80) + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::string t = c.count + "\n";
    for (int k = 0; k < std::max(c.jobs, 1); ++k) t += one;
    BatchFile f = batchfromtext(t);
    const BatchCheck check = checkbatchfile(f);
    if (c.jobs > 0) {
      EXPECT_EQ(check.fault, BatchFault::none) << batchfault(check);
      EXPECT_EQ(check.count, c.jobs);
      // The first job begins where the check left the cursor.
      InversionSettings set;
      BatchJob job;
      readbatchjob(f, set, job);
      EXPECT_EQ(job.datafile, "line1.dat");
    } else {
      EXPECT_EQ(check.fault, BatchFault::badcount);
      EXPECT_TRUE(batchnotfile(check));
      EXPECT_EQ(batchfault(check), "its count line, \"" + c.quoted +
                                       "\", must end with the number of jobs, a whole number above 0 written in the "
                                       "digits 0 to 9.");
    }
  }
  // The largest int is a count: the file does not hold that many jobs.
  BatchFile most = batchfromtext("2147483647\n" + one + one);
  EXPECT_EQ(batchfault(checkbatchfile(most)), "The batch file holds 2 jobs, not 2147483647.");
  // Without any number there is no count at all.
  BatchFile words = batchfromtext("abc\n");
  EXPECT_EQ(checkbatchfile(words).fault, BatchFault::nocount);
}

// A job's own line left empty would move its lines up by one: the data
// file becomes the own line, the results file the data file, and the next
// line (a label, with or without digits, or a value) the results file. After
// a blank line the format cannot tell an empty own line from a line between
// jobs; the check asks of each job after one whether it reads as moved up
// (here a stand-in: the title "line1.dat" for a job that reads another
// file; the run's own test looks at the files the lines name) and names the
// job, its title line and the line that would be its results file. A job right after the item before it is never asked, and
// what a results name looks like plays no part.
TEST(BatchFileCheck, RefusesAJobAfterABlankLineWhoseTitleNamesItsDataFile) {
  std::vector<std::string> labelled = jobitems();
  labelled[3] = "Initial damping factor\n0.16";
  labelled[4] = "Minimum damping factor\n0.01";
  // The job as written with its own line left empty (a blank line).
  std::vector<std::string> untitled = labelled, untitleddigits = labelled, untitledbare = jobitems();
  untitled[0] = untitleddigits[0] = untitledbare[0] = "";
  untitleddigits[3] = "Initial damping factor (0.05 to 0.4):\n0.16";
  std::string crlf;
  for (const std::string& i : untitled) crlf += i + "\r\n";
  std::vector<std::string> named = jobitems();
  named[0] = "line1.dat";  // a title that names a data file, right after the count
  const std::string one = text(jobitems());
  std::vector<std::string> asked;
  const TitleTest namesfile = [&asked](const BatchJob& j) {
    asked.push_back(j.title);
    return j.title == "line1.dat" && j.datafile != "line1.dat";
  };
  const auto why = [](int job, int titleline, int line, const char* name) {
    return strf("Batch file job %d follows a blank line that may be its empty title line: its title line, line %d, "
                "names the file \"line1.dat\" as a data file line would, and line %d, \"%s\", would be its results "
                "file.",
                job, titleline, line, name);
  };
  struct Case {
    const char* id;
    std::string text;
    std::string message;  // empty: the file passes
    size_t asked;         // jobs the check asked about
  };
  std::vector<Case> cases = {
      {"an empty own line, labels before the numbers", "1\n" + text(untitled), why(1, 3, 5, "Initial damping factor"),
       1},
      {"an empty own line, a label with digits", "1\n" + text(untitleddigits),
       why(1, 3, 5, "Initial damping factor (0.05 to 0.4):"), 1},
      // Found before the items that moved up run out at the end of the file.
      {"an empty own line, no labels", "1\n" + text(untitledbare), why(1, 3, 5, "0.16"), 1},
      {"an empty own line, CR LF", "1\r\n" + crlf, why(1, 3, 5, "Initial damping factor"), 1},
      {"job 2 with an empty own line", "2\n" + one + text(untitled), why(2, 20, 22, "Initial damping factor"), 1},
      {"blank lines after the count and between jobs", "2\n\n\n" + text(labelled) + "\n  \n" + one, "", 2},
      {"a title naming a data file right after the count", "1\n" + text(named), "", 0},
  };
  for (const char* name : {"results", "results2", "res", "out2", "line-3", "r2.", "out/res"}) {
    std::vector<std::string> items = jobitems();
    items[2] = name;
    cases.push_back({name, "2\n" + one + "\n" + text(items), "", 1});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    asked.clear();
    BatchFile f = batchfromtext(c.text);
    const BatchCheck check = checkbatchfile(f, namesfile);
    EXPECT_EQ(batchfault(check), c.message);
    EXPECT_EQ(asked.size(), c.asked);
    if (c.message.empty()) {
      EXPECT_EQ(check.fault, BatchFault::none);
      continue;
    }
    EXPECT_EQ(check.fault, BatchFault::notitle);
    EXPECT_FALSE(batchnotfile(check));
  }
}

// Files the program and its users write pass, however their items are
// spread over lines, and the first job begins where the check leaves the
// cursor.
TEST(BatchFileCheck, PassesEveryFormOfAValidFile) {
  const std::string one = text(jobitems());
  std::vector<std::string> labelled = jobitems();
  labelled[3] = "Initial damping factor\n0.16";
  labelled[6] = "Convergence limit in percent\n5";
  std::string crlf;
  for (const std::string& i : jobitems()) crlf += i + "\r\n";
  const std::string allblocks = one + blockb("2", "yes") + kBlockC + kBlockD + kBlockE + blockf("5");
  std::string many;
  for (int k = 0; k < kMaxBatchJobs + 1; ++k) many += one;
  struct Case {
    const char* id;
    std::string text;
    int jobs;
  };
  const Case cases[] = {
      {"one job", "1\n" + one, 1},
      {"labels before numbers", "2\n" + text(labelled) + one, 2},
      {"a label before the count", "Number of jobs\n2\n" + one + one, 2},
      {"CR LF line ends", "2\r\n" + crlf + crlf, 2},
      {"every block, then a job without blocks", "2\n" + allblocks + one, 2},
      {"blank lines and an end-of-file mark after the last job", "1\n" + one + "\n\n  \n\x1a", 1},
      {"a count above the limit", std::to_string(kMaxBatchJobs + 1) + "\n" + many, kMaxBatchJobs + 1},
      {"the example", slurp(std::string(KAL_SOURCE_DIR) + "/examples/field-rb2.bth"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    BatchFile f = batchfromtext(c.text);
    const BatchCheck check = checkbatchfile(f);
    EXPECT_EQ(check.fault, BatchFault::none) << batchfault(check);
    EXPECT_EQ(check.held, c.jobs);
    EXPECT_EQ(check.count, c.jobs);
    InversionSettings set;
    BatchJob job;
    readbatchjob(f, set, job);
    EXPECT_EQ(job.items, job.found);
    EXPECT_NE(job.datafile.find(".dat"), std::string::npos) << job.datafile;
  }
}

TEST(BatchFileParser, EchoShowsTheSettingsOfTheBlocksRead) {
  InversionSettings set;
  const BatchJob job = readone(text(jobitems()) + blockb("4", "no") + kBlockC + kBlockD + kBlockE + blockf("5"), set);
  const std::vector<std::string> lines = batchecho(job, set, 2);
  auto has = [&lines](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_EQ(lines.front(), "Batch file job 3");
  EXPECT_TRUE(has("Name of input data file is line1.dat"));
  EXPECT_TRUE(has("Damping factors -  Initial 0.16   Minimum 0.01"));
  EXPECT_TRUE(has("Minimum change in RMS error for line search is   0.50 %."));
  EXPECT_TRUE(has("Line search is sometimes used."));
  EXPECT_TRUE(has("Finite-element topographic modelling method with inverse S-C trans. grid used"));
  EXPECT_TRUE(has("Least-squares smoothness constrain is used in time-lapse inversion."));
  // ipmethod 1 is the sequential method everywhere else in the program.
  EXPECT_TRUE(has("Resistivity/IP data are inverted sequentially"));
  EXPECT_TRUE(has("Recalcuation of Jacobian matrix is not restarted in quasi-Newton steps."));
  // Without blocks only the seventeen items are echoed.
  InversionSettings plain;
  EXPECT_EQ(batchecho(readone(text(jobitems()), plain), plain, 0).size(), 15u);
}

}  // namespace
}  // namespace frametest
