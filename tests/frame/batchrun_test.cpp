// The batch routine: jobs run one after another with the drivers replaced by recorders, the check of the file before any job runs, a job that writes no complete results file told with its cause and counted in the exit status, the stop between jobs and the jobs it leaves, the jobs beyond the limit of a file, names relative to the batch file, a results file refused that would be its own data file, a file refused whose results files would be written over another job's files or the batch file, a job after a blank line that runs as written unless its empty title line would make a file of a label, a borehole layout that fails without a box, the Schwarz-Christoffel set-up of a job, and the topography of a borehole job, which the borehole driver then inverts into its results file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "borehole/deconbor4.h"
#include "data/budgetguard.h"
#include "data/capacities.h"
#include "data/paths.h"
#include "data/textscan.h"
#include "display/readifileitestutil.h"
#include "frame/batchfixture.h"
#include "frame/batchrun.h"
#include "frame/commandfixture.h"
#include "frame/readdata.h"
#include "state/inversionsettings.h"
#include "frame/sctransform.h"
#include "frame/supportfiles.h"

namespace frametest {
namespace {

namespace fs = std::filesystem;

class BatchRun : public BatchFixture {
 protected:
  void SetUp() override {
    BatchFixture::SetUp();
    inversiondrivers.kalvrn7 = [this](InversionRun run) { return record("kalvrn7", run); };
    inversiondrivers.kalvrn8 = [this](InversionRun run) { return record("kalvrn8", run); };
  }
  struct Call {
    std::string driver, resultfile;
    int batchjobs, tcal;
    InversionSettings settings;
  };
  int record(const char* driver, const InversionRun& run) {
    calls.push_back({driver, run.resultfile ? *run.resultfile : "", run.batchjobs, run.settings.tcal, run.settings});
    if (stopafter == static_cast<int>(calls.size())) plat::postmessage(w, plat::kMsgChar, 'Q', 0);
    return 1;
  }
  std::string title() {
    char buf[512] = {};
    plat::getwindowtext(w, buf, sizeof buf);
    return buf;
  }
  // The index in the transcript of the text entry, from `from` on; its size when there is none.
  static size_t findtext(const std::string& text, size_t from = 0) {
    const std::deque<plat::TranscriptEntry>& t = hl::transcript();
    for (size_t i = from; i < t.size(); ++i)
      if (t[i].kind == plat::EventKind::text && t[i].text == text) return i;
    return t.size();
  }
  // True when an entry between from and to (of any kind) holds part in its text.
  static bool between(const std::string& part, size_t from, size_t to) {
    const std::deque<plat::TranscriptEntry>& t = hl::transcript();
    for (size_t i = from; i < to && i < t.size(); ++i)
      if (t[i].text.find(part) != std::string::npos) return true;
    return false;
  }

  servicestest::BudgetGuard budget;
  std::vector<Call> calls;
  int stopafter = 0;  // the driver call after which Q is pressed (0: never)
};

TEST_F(BatchRun, AMissingDataFileEndsItsJobByAnErrorAndTheNextJobRuns) {
  runmenu("2\n" + job("Job one", "nosuch.dat", "one.inv") + job("Job two", fixture("model_wenner.dat"), "two.inv"));
  ASSERT_EQ(calls.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(calls[0].driver, "kalvrn7");
  EXPECT_EQ(calls[0].resultfile, home.file("two.inv"));  // beside the batch file
  EXPECT_EQ(calls[0].batchjobs, 2);
  EXPECT_TRUE(drew("Batch file job 1")) << hl::transcripttext();
  EXPECT_TRUE(drew("Name of input data file is nosuch.dat"));
  // The cause, then the end of the job.
  const size_t cause = findtext("The following file could not be located!");
  const size_t end = findtext("Batch file job 1 ended by an error.");
  EXPECT_LT(cause, end) << hl::transcripttext();
  EXPECT_LT(end, hl::transcript().size());
  EXPECT_TRUE(between("Batch File Error Message!", 0, end));
  EXPECT_FALSE(drew("Batch file job 1 completed."));
  EXPECT_TRUE(drew("Batch file job 2 completed."));
  EXPECT_TRUE(drew("The program will now exit from this routine."));
  EXPECT_EQ(batchstate.failedjobs, 1);
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_EQ(mainframe.recentfile, fixture("model_wenner.dat"));
  EXPECT_EQ(dataset.batchjobs, 2);
  EXPECT_EQ(batchstate.batchactive, 0);
  EXPECT_EQ(title(), kProgramTitle);
  // The settings of the jobs stay.
  EXPECT_EQ(invset.niter, 3);
  EXPECT_EQ(invset.toptrend, 1);
  EXPECT_TRUE(plat::iswindow(w));  // a menu run leaves the program open
}

// The pauses that let a person read the window (3 s at the start, 5 s after
// the job's items, 2.2 s after the read, 0.2 + 1 s at the end of the job and
// 2 s at the end) take no time without a screen; KALVORIN_PAUSES=1 keeps them.
TEST_F(BatchRun, WithoutAScreenTheReadingPausesAreSkippedUnlessKept) {
  const std::string text = "1\n" + job("Job one", fixture("model_wenner.dat"), "one.inv");
  struct Case {
    const char* pauses;
    bool kept;
  } const cases[] = {{nullptr, false}, {"1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pauses ? c.pauses : "unset");
    servicestest::EnvGuard env("KALVORIN_PAUSES", c.pauses);
    calls.clear();
    const uint32_t before = plat::tickcount();
    runmenu(text);
    ASSERT_EQ(calls.size(), 1u) << hl::transcripttext();
    const uint32_t waited = plat::tickcount() - before;
    if (c.kept)
      EXPECT_GE(waited, 3000u + 5000u + 2200u + 200u + 1000u + 2000u);
    else
      EXPECT_EQ(waited, 0u);
  }
}

// The count lines start again at the top of a cleared window: drawn over
// the longer "Processing batch file" line, the batch file's name would have
// that line's tail after it. Looked at during the three-second pause that
// follows them: right of "Batch file is <name>" the first line is white.
TEST_F(BatchRun, TheCountLinesStandOnAClearedWindow) {
  servicestest::EnvGuard env("KALVORIN_PAUSES", "1");
  static plat::Window main;
  static int whiteafter;  // -1 before the pause, else 1 when the band is white
  main = w;
  whiteafter = -1;
  static uint32_t now;
  now = 0;
  plat::ClockHook hook;
  hook.tick = [] { return now; };
  hook.sleep = [](uint32_t ms) {
    now += ms;
    if (whiteafter != -1 || findtext("Press Q now if you wish to stop this batch routine.") ==
                                hl::transcript().size())
      return;
    const std::string shown = "Batch file is " + batchstate.batchpath;
    const std::string longer = "Processing batch file " + batchstate.batchpath + ".";
    const int from = 8 + plat::gettextextent(mainframe.maindc, shown.c_str()).cx + 1;
    const int to = 8 + plat::gettextextent(mainframe.maindc, longer.c_str()).cx;
    const int height = mainframe.lineheight > 0 ? mainframe.lineheight : 16;
    whiteafter = 1;
    for (int y = 8; y < 8 + height; ++y)
      for (int x = from; x < to; ++x)
        if (hl::pixel(main, x, y) != plat::rgb(255, 255, 255)) whiteafter = 0;
  };
  plat::setclockhook(&hook);
  runmenu("1\n" + job("Job one", fixture("model_wenner.dat"), "one.inv"));
  plat::setclockhook(nullptr);
  ASSERT_EQ(calls.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(whiteafter, 1);
}

TEST_F(BatchRun, QBetweenJobsAsksFromTheMenuButNotAtTheLastJob) {
  const std::string data = fixture("model_wenner.dat");
  const std::string two = "2\n" + job("Job one", data, "one.inv") + job("Job two", data, "two.inv");
  struct Case {
    const char* name;
    std::string text;
    int answer;
    size_t runs;
    size_t boxes;
    int notrun;  // jobs the run says it left
  };
  const Case cases[] = {
      {"No goes on", two, plat::kIdNo, 2, 1, 0},
      {"Yes stops", two, plat::kIdYes, 1, 1, 1},
      {"the last job does not ask", "1\n" + job("Job one", data, "one.inv"), plat::kIdYes, 1, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    calls.clear();
    stopafter = 1;
    hl::answermessagebox(k.answer);
    runmenu(k.text);
    EXPECT_EQ(calls.size(), k.runs) << hl::transcripttext();
    EXPECT_EQ(drew("Batch file job 2 was not run."), k.notrun == 1) << hl::transcripttext();
    EXPECT_EQ(batchstate.notrun, k.notrun);
    const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
    ASSERT_EQ(boxes.size(), k.boxes);
    if (k.boxes == 1) {
      EXPECT_EQ(boxes[0].caption, "Quit batch routine?");
      EXPECT_EQ(boxes[0].text,
                "Do you wish to quit from the batch file inversion routine?\n"
                "Please click YES to quit, or NO to continue.");
    }
  }
}

// A run stopped by the user names the jobs it did not run, and the
// command-line run, which asks nothing, exits with status 1: Q during the
// pause before the first job leaves them all, Q at the end of a job those
// after it; Q at the end of the last job leaves none.
TEST_F(BatchRun, AStoppedRunNamesTheJobsNotRunAndExitsWith1) {
  const std::string data = fixture("model_wenner.dat");
  std::string three = "3\n";
  for (const char* results : {"one.inv", "two.inv", "three.inv"}) three += job("Job", data, results);
  struct Case {
    const char* id;
    int stopafter;  // -1: Q typed before the run
    size_t runs;
    const char* line;  // nullptr: no job was left
  };
  const Case cases[] = {
      {"Q before the first job", -1, 0, "Batch file jobs 1 to 3 were not run."},
      {"Q after job 1", 1, 1, "Batch file jobs 2 to 3 were not run."},
      {"Q after job 2", 2, 2, "Batch file job 3 was not run."},
      {"Q after the last job", 3, 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    calls.clear();
    stopafter = c.stopafter;
    if (c.stopafter < 0) plat::postmessage(w, plat::kMsgChar, 'Q', 0);
    EXPECT_EQ(commandline(three), c.line ? 1 : 0);
    EXPECT_EQ(calls.size(), c.runs) << hl::transcripttext();
    if (c.line) {
      EXPECT_EQ(count(c.line), 1) << hl::transcripttext();
      if (c.runs > 0) { EXPECT_LT(findtext("Quitting from command line batch routine"), findtext(c.line)); }
    }
    for (const std::string& t : hl::texts(plat::EventKind::text))
      if (!c.line || t != c.line) { EXPECT_EQ(t.find("not run"), std::string::npos) << t; }
    EXPECT_TRUE(boxtexts().empty());
    reopen();
  }
}

// A file of more than 150 jobs runs its first 150; one line names the jobs
// beyond them and why, before the first job and again at the end, and the
// command-line run exits with status 1. A run stopped early names both the
// jobs the stop left and those beyond the limit.
TEST_F(BatchRun, JobsBeyond150AreNamedBeforeTheFirstAndAtTheEnd) {
  // Every job its own results file.
  const auto jobs = [](int n) {
    std::string text = std::to_string(n) + "\n";
    for (int k = 1; k <= n; ++k) text += job("Job", fixture("count_20.dat"), "job" + std::to_string(k) + ".inv");
    return text;
  };
  const std::string jobs152 = jobs(152);
  EXPECT_EQ(commandline(jobs152), 1);
  ASSERT_EQ(calls.size(), 150u) << hl::transcripttext();
  EXPECT_EQ(calls[0].batchjobs, 150);
  EXPECT_EQ(batchstate.failedjobs, 0);
  EXPECT_EQ(batchstate.notrun, 2);
  const std::string beyond = "Batch file jobs 151 to 152 were not run: one batch file holds at most 150 jobs.";
  const size_t first = findtext(beyond);
  const size_t last = findtext(beyond, first + 1);
  EXPECT_LT(findtext("The program will now invert 150 data files."), first);
  EXPECT_LT(first, findtext("Batch file job 1"));
  EXPECT_LT(findtext("Batch file job 150 completed."), last);
  EXPECT_LT(last, hl::transcript().size());
  EXPECT_EQ(count(beyond), 2);
  reopen();

  calls.clear();
  stopafter = 1;
  EXPECT_EQ(commandline(jobs(151)), 1);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(count("Batch file jobs 2 to 150 were not run."), 1) << hl::transcripttext();
  EXPECT_EQ(count("Batch file job 151 was not run: one batch file holds at most 150 jobs."), 2);
  EXPECT_EQ(batchstate.notrun, 150);
}

// Relative names of a batch file stand beside it, wherever the program was
// started and whatever input folder was used last, so that a folder of data
// with its batch file can be moved and run from anywhere; its results are
// written there too.
TEST_F(BatchRun, RelativeNamesStandBesideTheBatchFile) {
  servicestest::ScratchFolder line, used, start;
  fs::copy_file(fixture("model_wenner.dat"), line.file("line.dat"));
  // Another line under the same name in the folder used last and in the
  // folder the program was started in.
  fs::copy_file(fixture("model_schlumberger.dat"), used.file("line.dat"));
  fs::copy_file(fixture("model_schlumberger.dat"), start.file("line.dat"));
  mainframe.inputdir = used.path() + "/";
  const std::string before = plat::currentfolder();
  ASSERT_TRUE(plat::setcurrentfolder(start.path().c_str()));
  std::string title;
  inversiondrivers.kalvrn7 = [&](InversionRun run) {
    record("kalvrn7", run);
    title = run.data->title;
    spit(*run.resultfile, "results\n");
    return 1;
  };
  const int status = commandline("1\n" + job("Job", "line.dat", "line.inv"), line.file("jobs.bth"));
  plat::setcurrentfolder(before.c_str());
  EXPECT_EQ(status, 0) << hl::transcripttext();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(title, "Model layout test: Wenner");
  EXPECT_EQ(calls[0].resultfile, line.file("line.inv"));
  EXPECT_TRUE(fs::exists(line.file("line.inv")));
  EXPECT_FALSE(fs::exists(used.file("line.inv")));
  EXPECT_FALSE(fs::exists(start.file("line.inv")));
  // The echo shows the names as the batch file writes them.
  EXPECT_TRUE(drew("Name of input data file is line.dat"));
}

// A job whose results file would be written over its own data file (the
// same name, the same path written another way, a symbolic or a hard link
// to it) is refused before its data are read and ends by an error; the data
// file stays as it was, the next job runs, and the command-line run exits
// with status 1. The drivers here write their results file, as the real
// ones do.
TEST_F(BatchRun, AResultsFileThatIsItsOwnDataFileIsRefused) {
  servicestest::ScratchFolder folder;
  // Every job its own data file, which no other job writes over.
  std::vector<std::string> data;
  for (int k = 1; k <= 5; ++k) {
    data.push_back(folder.file("input" + std::to_string(k) + ".dat"));
    fs::copy_file(fixture("model_wenner.dat"), data.back());
  }
  const std::string original = slurp(data[0]);
  fs::create_symlink(data[2], folder.file("link.inv"));
  fs::create_hard_link(data[3], folder.file("hard.inv"));
  fs::create_directory(folder.file("sub"));
  inversiondrivers.kalvrn7 = [this](InversionRun run) {
    record("kalvrn7", run);
    spit(*run.resultfile, "results\n");
    return 1;
  };
  struct Case {
    const char* id;
    std::string data, results;
  };
  const Case cases[] = {
      {"the same name", "input1.dat", "input1.dat"},
      {"the same path written another way", data[1], "sub/../input2.dat"},
      {"a symbolic link to it", "input3.dat", "link.inv"},
      {"a hard link to it", "input4.dat", "hard.inv"},
  };
  const int n = static_cast<int>(std::size(cases));
  std::string text = std::to_string(n + 1) + "\n";
  for (const Case& c : cases) text += job(c.id, c.data, c.results);
  EXPECT_EQ(commandline(text + job("Last", "input5.dat", "last.inv"), folder.file("jobs.bth")), 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(slurp(data[static_cast<size_t>(k)]), original) << k;
  EXPECT_TRUE(fs::is_symlink(folder.file("link.inv")));
  ASSERT_EQ(calls.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(calls[0].resultfile, folder.file("last.inv"));
  size_t from = 0;
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(cases[k].id);
    const size_t end = findtext(strf("Batch file job %d ended by an error.", k + 1), from);
    ASSERT_LT(end, hl::transcript().size()) << hl::transcripttext();
    EXPECT_TRUE(between(kSameFileBatchText, from, end));
    from = end;
  }
  EXPECT_TRUE(drew(strf("Batch file job %d completed.", n + 1)));
  EXPECT_EQ(batchstate.failedjobs, n);
}

// A results file that would be written over another job's data file (the
// data read by a job after it, or already read by a job before it), over
// the batch file, or over the results file of an earlier job, whatever
// the name: the same name, the path written another way, absolute, a
// symbolic or a hard link. The check refuses the file with one message that
// names the jobs and the line of the results name, before any job runs:
// every data file and the batch file stay byte for byte, and the
// command-line run exits with status 1. The drivers here write their
// results file, as the real ones do.
TEST_F(BatchRun, AResultsFileOverAnotherJobsFileOrTheBatchFileIsRefusedBeforeAnyJob) {
  servicestest::ScratchFolder folder;
  for (const char* name : {"A.dat", "B.dat", "C.dat"}) fs::copy_file(fixture("model_wenner.dat"), folder.file(name));
  spit(folder.file("C.dat"), slurp(folder.file("C.dat")) + "\n");  // three different files
  fs::create_symlink(folder.file("B.dat"), folder.file("link.dat"));
  fs::create_hard_link(folder.file("B.dat"), folder.file("hard.dat"));
  fs::create_directory(folder.file("sub"));
  inversiondrivers.kalvrn7 = [this](InversionRun run) {
    record("kalvrn7", run);
    spit(*run.resultfile, "results\n");
    return 1;
  };
  const std::string batch = folder.file("jobs.bth");
  // Job 1's results name is on line 4, job 2's on line 21.
  const std::string over1 = "Batch file job 1 would write its results file, line 4, over ";
  const std::string over2 = "Batch file job 2 would write its results file, line 21, over ";
  struct Case {
    const char* id;
    std::string one, two;  // the two jobs
    std::string message;
  };
  const Case cases[] = {
      {"job 1 over the data of job 2", job("1", "A.dat", "B.dat"), job("2", "B.dat", "C.inv"),
       over1 + "the data file of job 2."},
      {"job 2 over the data of job 1", job("1", "A.dat", "B.inv"), job("2", "C.dat", "A.dat"),
       over2 + "the data file of job 1."},
      {"over the batch file", job("1", "A.dat", "B.inv"), job("2", "C.dat", "jobs.bth"), over2 + "the batch file."},
      {"one results file for two jobs", job("1", "A.dat", "X.inv"), job("2", "C.dat", "X.inv"),
       over2 + "the results file of job 1."},
      {"the path written another way", job("1", "A.dat", "sub/../B.dat"), job("2", "B.dat", "C.inv"),
       over1 + "the data file of job 2."},
      {"an absolute name", job("1", "A.dat", folder.file("B.dat")), job("2", "B.dat", "C.inv"),
       over1 + "the data file of job 2."},
      {"a symbolic link", job("1", "A.dat", "link.dat"), job("2", "B.dat", "C.inv"), over1 + "the data file of job 2."},
      {"a hard link", job("1", "A.dat", "hard.dat"), job("2", "B.dat", "C.inv"), over1 + "the data file of job 2."},
      {"one results file written another way", job("1", "A.dat", "B.inv"), job("2", "C.dat", "sub/../B.inv"),
       over2 + "the results file of job 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    calls.clear();
    const std::string text = "2\n" + c.one + c.two;
    std::vector<std::string> before;
    for (const char* name : {"A.dat", "B.dat", "C.dat"}) before.push_back(slurp(folder.file(name)));
    EXPECT_EQ(commandline(text, batch), 1);
    EXPECT_EQ(count(c.message), 1) << hl::transcripttext();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(drew("Batch file job 1"));
    EXPECT_EQ(batchstate.refused, 1);
    EXPECT_EQ(slurp(batch), text);
    size_t k = 0;
    for (const char* name : {"A.dat", "B.dat", "C.dat"}) EXPECT_EQ(slurp(folder.file(name)), before[k++]) << name;
    for (const char* name : {"B.inv", "C.inv", "X.inv"}) EXPECT_FALSE(fs::exists(folder.file(name))) << name;
    reopen();
  }
  // Two jobs that read one data file write nothing over each other.
  EXPECT_EQ(commandline("2\n" + job("1", "A.dat", "one.inv") + job("2", "sub/../A.dat", "two.inv"), batch), 0)
      << hl::transcripttext();
  EXPECT_EQ(calls.size(), 2u);
}

// The names in a folder, sorted, its subfolders' with their path.
std::vector<std::string> folderlist(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(e.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Blank lines between jobs are legal, and a job after one runs as written
// whatever its results name looks like (no extension, a digit or a point at
// its end, a folder), and whatever other file beside the batch file its title
// names while its data file line names survey data: the original of the
// edited copy it inverts, the data file of the job before (a name without an
// extension), a README. A job whose own line was left empty is read with its
// lines moved up by one: its data file's name on its title line, its results
// name as its data file and the line after it, a label or a value, as its
// results file. On a first run the results name names nothing; on a rerun it
// names the results file the run before wrote, which begins with its data and
// reads as data. The check refuses such a file on either run before any job
// runs, whatever its labels hold, with one message naming the job, its title
// line and the line that would be its results file: no file is written, none
// under a label's name, and every data file, the earlier results file and the
// batch file stay byte for byte. The drivers here write their results file,
// as the real ones do, and the earlier results file is the real driver's.
TEST_F(BatchRun, AJobAfterABlankLineRunsAsWrittenUnlessItsTitleLineWasLeftEmpty) {
  servicestest::ScratchFolder folder;
  fs::copy_file(fixture("model_wenner.dat"), folder.file("line.dat"));
  fs::copy_file(fixture("model_wenner.dat"), folder.file("line_edited.dat"));
  fs::copy_file(fixture("model_schlumberger.dat"), folder.file("line1"));
  spit(folder.file("README"), "Lines of the May survey, one data file each.\n");
  fs::create_directory(folder.file("out"));
  inversiondrivers.kalvrn7 = [this](InversionRun run) {
    record("kalvrn7", run);
    spit(*run.resultfile, "results\n");
    return 1;
  };
  const std::string batch = folder.file("jobs.bth");
  const std::string first = job("Line one", "line.dat", "one.inv");
  for (const char* name : {"results", "results2", "res", "out2", "line-3", "r2.", "out/res"}) {
    SCOPED_TRACE(name);
    calls.clear();
    EXPECT_EQ(commandline("2\n" + first + "\n" + job("Line two", "line.dat", name), batch), 0) << hl::transcripttext();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].resultfile, folder.file(name));
    EXPECT_EQ(slurp(folder.file(name)), "results\n");
    fs::remove(folder.file(name));
    reopen();
  }
  // Titles that name a file beside the batch file, each job after a blank
  // line: the data file of the job before (a name without an extension),
  // the original of the edited copy the job inverts, a README, the job's own
  // data file.
  calls.clear();
  EXPECT_EQ(commandline("5\n" + job("Line one", "line1", "one.inv") + "\n" + job("line1", "line.dat", "two.inv") + "\n" +
                            job("line.dat", "line_edited.dat", "three.inv") + "\n" + job("README", "line.dat", "four.inv") +
                            "\n" + job("line.dat", "./line.dat", "five.inv"),
                        batch),
            0)
      << hl::transcripttext();
  ASSERT_EQ(calls.size(), 5u);
  for (const char* name : {"one.inv", "two.inv", "three.inv", "four.inv", "five.inv"}) {
    EXPECT_EQ(slurp(folder.file(name)), "results\n") << name;
    fs::remove(folder.file(name));
  }
  reopen();

  // The job with its own line left empty, each label line before its
  // initial damping factor (none: the value itself).
  const auto untitled = [](const std::string& label) {
    std::string t = job("", "line.dat", "line.inv");
    if (!label.empty()) t.replace(t.find("0.16"), 4, label + "\n0.16");
    return t;
  };
  const auto why = [](int job, int titleline, const std::string& label) {
    return strf("Batch file job %d follows a blank line that may be its empty title line: its title line, line %d, "
                "names the file \"line.dat\" as a data file line would, and line %d, \"%s\", would be its results "
                "file.",
                job, titleline, titleline + 2, label.c_str());
  };
  struct Case {
    const char* id;
    std::string label;  // the line that would be the results file
    std::string text;
    std::string message;
  };
  const std::string digits = "Initial damping factor (0.05 to 0.4):";
  const Case cases[] = {
      {"a plain label", "Initial damping factor", "2\n" + first + "\n" + untitled("Initial damping factor"),
       why(2, 21, "Initial damping factor")},
      {"a label with digits", digits, "2\n" + first + "\n" + untitled(digits), why(2, 21, digits)},
      {"no label", "0.16", "2\n" + first + "\n" + untitled(""), why(2, 21, "0.16")},
      {"the first job", digits, "1\n" + untitled(digits), why(1, 3, digits)},
  };
  const auto refuseall = [&] {
    const std::vector<std::string> names = folderlist(folder.path());
    const std::string data = slurp(folder.file("line.dat")), earlier = slurp(folder.file("line.inv"));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      calls.clear();
      EXPECT_EQ(commandline(c.text, batch), 1);
      EXPECT_EQ(count(c.message), 1) << hl::transcripttext();
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(batchstate.refused, 1);
      EXPECT_EQ(folderlist(folder.path()), names);
      EXPECT_EQ(slurp(batch), c.text);
      EXPECT_EQ(slurp(folder.file("line.dat")), data);
      EXPECT_EQ(slurp(folder.file("line.inv")), earlier);
      reopen();
    }
  };
  {
    SCOPED_TRACE("first run");
    refuseall();
  }
  // The job as it stood with its title, inverted by the real driver.
  inversiondrivers.kalvrn7 = ::kalvrn7;
  EXPECT_EQ(commandline("1\n" + job("Line", "line.dat", "line.inv", "No", "", 1), batch), 0) << hl::transcripttext();
  reopen();
  ASSERT_NE(slurp(folder.file("line.inv")).find("Error Distribution"), std::string::npos);
  {
    SCOPED_TRACE("rerun over the earlier results file");
    refuseall();
  }
}

// A file that is no batch file, or whose count is not the number of jobs it
// holds, gets one message, runs no job, and the command-line run exits
// with status 1.
TEST_F(BatchRun, ABatchFileThatFailsItsCheckRunsNoJobAndExitsWith1) {
  const std::string data = fixture("model_wenner.dat");
  const std::string one = job("Job one", data, "one.inv"), two = one + job("Job two", data, "two.inv");
  // Job two without its results name: its next line would take its place.
  const std::string noresults = one + job("Job two", data, "");
  std::string cut = two;
  cut.erase(cut.rfind("Linear"));  // job two without its last two lines
  const std::string path = home.file("line jobs.bth");
  const std::string notbatch = path + " is not a batch file: ";
  const std::string whole = "must end with the number of jobs, a whole number above 0 written in the digits 0 to 9.";
  struct Case {
    const char* id;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"count -3", "-3\n" + two, notbatch + "its count line, \"-3\", " + whole},
      {"count 0", "0\n" + one, notbatch + "its count line, \"0\", " + whole},
      {"count 2 jobs", "2 jobs\n" + two, notbatch + "its count line, \"2 jobs\", " + whole},
      {"count 1 with two jobs", "1\n" + two, "The batch file holds 2 jobs, not 1."},
      {"count 3 with two jobs", "3\n" + two, "The batch file holds 2 jobs, not 3."},
      {"a binary file", slurp(fixture("binary.dat")), notbatch + "it holds bytes that are not text."},
      {"a survey data file", slurp(data), notbatch + "job 12 ends after 4 of its 17 items."},
      {"a job without its last lines", "2\n" + cut, notbatch + "job 2 ends after 15 of its 17 items."},
      {"a job without its results file", "2\n" + noresults, "Batch file job 2 has an empty line for its results file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    calls.clear();
    EXPECT_EQ(commandline(c.text), 1);
    EXPECT_EQ(count(c.message), 1) << hl::transcripttext();
    EXPECT_TRUE(calls.empty());
    for (const std::string& t : hl::texts(plat::EventKind::text)) {
      if (t != c.message) { EXPECT_EQ(t.find("Batch file job"), std::string::npos) << t; }
      EXPECT_EQ(t.find("The program will now invert"), std::string::npos) << t;
    }
    EXPECT_TRUE(boxtexts().empty());
    EXPECT_EQ(batchstate.refused, 1);
    reopen();
  }
}

// Every cause of a job that gives no data set to invert is told before the
// job ends by an error; the jobs after it run, the last one to its driver.
TEST_F(BatchRun, AJobWithoutADataSetToInvertIsToldWhyAndEndsByAnError) {
  servicestest::ScratchFolder scratch;
  const std::string pipe = scratch.file("pipe.dat"), folder = scratch.file("folder.dat");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  plat::createfolder(folder.c_str());
  // Text that is no survey data file: its first number is a lone point.
  std::string notes = "Notes on the survey\n";
  while (notes.size() < 600) notes += "The line was measured on a dry day.\n";
  spit(scratch.file("notes.dat"), notes);
  // 39 Wenner resistances round a cylinder of 24 electrodes.
  std::string cylinder = "Cylinder line\n1.0\n1\n39\n0\n0\nCylinder\n5.0\nNumber of electrodes\n24\nType\n1\n";
  for (int x = 0; x <= 20; ++x) cylinder += std::to_string(x) + ".0,1.0," + std::to_string(1.0 + 0.01 * x) + "\n";
  for (int x = 0; x <= 17; ++x) cylinder += std::to_string(x) + ".0,2.0," + std::to_string(0.5 + 0.01 * x) + "\n";
  spit(scratch.file("cylinder.dat"), cylinder + "0\n0\n0\n0\n0\n");
  struct Case {
    std::string data;
    std::string cause;  // a text shown before the job's end
  };
  const Case cases[] = {
      {"nosuch.dat", "The following file could not be located!"},
      {scratch.file("no folder/line.dat"), "The following file could not be located!"},
      {pipe, "The following is not a file that can be read!"},
      {folder, "The following is not a file that can be read!"},
      {"/dev/zero", "The following is not a file that can be read!"},
      {scratch.file("notes.dat"), "Error in the data format for the file"},
      {scratch.file("cylinder.dat"), kCylinderBatchText},
      // The data folder holds no support file for the dipole-dipole layers: the layout fails.
      {fixture("model_dipoledipole.dat"), "Disc error in reading partial derivative file " + home.file("graddip.10")},
      // The borehole layout fails (below), which its check tells on the status line.
      {fixture("borehole_two.dat"), "Insufficient number of datum points!"},
  };
  const BoreholeLayoutFn installedlayout = setmodelbor4hook;
  setmodelbor4hook = [](SurveyData&, int) { return 1; };
  const int n = static_cast<int>(std::size(cases));
  std::string text = std::to_string(n + 1) + "\n";
  for (int k = 0; k < n; ++k) text += job("Job", cases[k].data, "failed" + std::to_string(k + 1) + ".inv");
  runmenu(text + job("Last job", fixture("model_wenner.dat"), "last.inv"));
  setmodelbor4hook = installedlayout;
  ASSERT_EQ(calls.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(calls[0].resultfile, home.file("last.inv"));
  size_t from = 0;
  for (int k = 0; k < n; ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.data);
    const size_t end = findtext(strf("Batch file job %d ended by an error.", k + 1), from);
    ASSERT_LT(end, hl::transcript().size()) << hl::transcripttext();
    EXPECT_TRUE(between(c.cause, from, end)) << hl::transcripttext();
    // The cylinder set is refused before its layout.
    if (c.cause == kCylinderBatchText) {
      EXPECT_FALSE(between("xblock", from, end));
      EXPECT_FALSE(between("partial derivative", from, end));
    }
    from = end;
  }
  EXPECT_LT(findtext(strf("Batch file job %d completed.", n + 1), from), hl::transcript().size());
  EXPECT_EQ(batchstate.failedjobs, n);
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// A borehole job whose layout fails is told as a surface job's layout
// failure is, on the status line, and ends by an error: no box waits for an
// answer, and the next job runs. Here sixty blocks stand on 24 readings in a
// memory that takes no more datum points than those: not even the borehole
// jobs' allowance of more blocks than readings lays the model out.
TEST_F(BatchRun, AFailedBoreholeLayoutWaitsForNoAnswer) {
  const int capacity = capacities.maxdatamem;
  capacities.maxdatamem = 24;
  const int status = commandline("2\n" + job("Boreholes", fixture("borehole_two.dat"), "bore.inv") +
                                 job("Line", fixture("model_wenner.dat"), "line.inv"));
  capacities.maxdatamem = capacity;
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  const size_t end = findtext("Batch file job 1 ended by an error.");
  ASSERT_LT(end, hl::transcript().size()) << hl::transcripttext();
  EXPECT_TRUE(between("Insufficient number of datum points!", 0, end)) << hl::transcripttext();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].driver, "kalvrn7");
  EXPECT_TRUE(drew("Batch file job 2 completed."));
}

// A job keeps the items of the jobs before it (a job without optional
// blocks keeps the block values of the job before it), but nothing that an
// earlier job's data set adjusted for itself: a borehole job turns on the
// robust data constraint and the finite elements for its own inversion.
TEST_F(BatchRun, AJobKeepsTheItemsOfEarlierJobsButNotWhatTheirDataAdjusted) {
  const std::string blockb =
      "Increase of damping factor with depth\n1.05\nType of topographic modelling\n0\n"
      "Robust data constraint\nno\n0.05\nRobust model constraint\nyes\n0.02\nAllow more blocks\nno\n"
      "Extended model\nno\nReduce side blocks\nyes\nType of mesh\n1\nOptimise damping factor\nno\n";
  // The borehole layout fails (as above), after the job's adjustments.
  const int capacity = capacities.maxdatamem;
  capacities.maxdatamem = 24;
  runmenu("3\n" + job("Line with blocks", fixture("model_wenner.dat"), "one.inv", "No", blockb) +
          job("Boreholes", fixture("borehole_two.dat"), "bore.inv") + job("Line", fixture("model_wenner.dat"), "two.inv"));
  capacities.maxdatamem = capacity;
  ASSERT_EQ(calls.size(), 2u) << hl::transcripttext();
  EXPECT_TRUE(between("Insufficient number of datum points!", 0, hl::transcript().size()));
  const InversionSettings& first = calls[0].settings;
  const InversionSettings& last = calls[1].settings;
  ASSERT_EQ(first.robustmodel, 1);
  ASSERT_EQ(first.dataconstr, 0);
  ASSERT_EQ(first.usefem, 0);
  EXPECT_EQ(last.robustmodel, 1);
  EXPECT_FLOAT_EQ(last.modelcutoff, 0.02f);
  EXPECT_EQ(last.reduceside, 1);
  EXPECT_EQ(last.meshtype, 1);
  EXPECT_EQ(last.dataconstr, 0);
  EXPECT_EQ(last.usefem, 0);
}

// A job whose driver writes no complete results file ends by an error: a
// set-up that was not complete (no results file created), an error road,
// or no iteration written. The next job runs, and the command-line run
// exits with status 1; with every job complete it exits with 0.
TEST_F(BatchRun, AJobWithoutACompleteResultsFileEndsByAnError) {
  const std::string data = fixture("model_wenner.dat");
  const std::string two = "2\n" + job("Job one", data, "one.inv") + job("Job two", data, "two.inv");
  struct Case {
    const char* id;
    std::function<int(InversionRun&)> first;  // the driver's outcome in job one
    bool failed;
  };
  const Case cases[] = {
      {"complete", [](InversionRun&) { return 1; }, false},
      {"set-up not complete", [](InversionRun&) { return 0; }, true},
      {"ended by an error", [](InversionRun& r) { *r.runfailed = 1; return 1; }, true},
      {"no iteration written", [](InversionRun& r) { r.resultfile->clear(); return 1; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    calls.clear();
    inversiondrivers.kalvrn7 = [&](InversionRun run) {
      record("kalvrn7", run);
      return calls.size() == 1 ? c.first(run) : 1;
    };
    EXPECT_EQ(commandline(two), c.failed ? 1 : 0);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(drew("Batch file job 1 ended by an error."), c.failed) << hl::transcripttext();
    EXPECT_EQ(drew("Batch file job 1 completed."), !c.failed);
    EXPECT_TRUE(drew("Batch file job 2 completed."));
    EXPECT_EQ(batchstate.failedjobs, c.failed ? 1 : 0);
    reopen();
  }
}

TEST_F(BatchRun, AnElectrodeOutsideTheTopographyFallsBackToTheUniformGrid) {
  // The line of 27 electrodes with a topography list that ends at the
  // twenty-first: the last electrodes lie beyond it.
  std::string text = slurp(fixture("topo_xorder.dat"));
  const std::string refused = "1\n3\n0.0,0.0\n10.0,1.0\n10.0,1.0\n1\n";
  const size_t at = text.find(refused);
  ASSERT_NE(at, std::string::npos);
  std::string points = "1\n21\n";
  for (int i = 0; i < 21; ++i) points += std::to_string(i) + ".0," + std::to_string(0.25 * i * (i % 3)) + "\n";
  text.replace(at, refused.size(), points + "1\n");
  spit(home.file("short topo.dat"), text);
  const std::string blockb =
      "Increase of damping factor with depth\n1.05\nType of topographic modelling\n4\n"
      "Robust data constraint\nno\n0.05\nRobust model constraint\nno\n0.01\nAllow more blocks\nno\n"
      "Extended model\nno\nReduce side blocks\nno\nType of mesh\n0\nOptimise damping factor\nno\n";
  runmenu("1\n" + job("Job one", home.file("short topo.dat"), "one.inv", "Yes", blockb));
  const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(boxes[0].text, kScOutsideText);
  EXPECT_EQ(boxes[0].caption, "Error Message");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].tcal, 2);
  EXPECT_EQ(invset.tcal, 2);
  EXPECT_EQ(invset.usefem, 1);
  EXPECT_TRUE(dataset.scmap.elec.empty());
}

// Elevations of the eleven surface electrodes of borehole_three.dat (1 m
// apart), and the horizontal positions they give along the ground: each
// metre along it covers sqrt(1 - dz^2) horizontally.
const std::vector<double> kElevations = {0, 0.3, 0.8, 1.0, 1.0, 0.6, 0.0, -0.5, -0.4, 0.0, 0.2};
double meanof(const std::vector<double>& z) {
  double mean = 0;
  for (const double e : z) mean += e / static_cast<double>(z.size());
  return mean;
}
std::vector<double> alongtheground(const std::vector<double>& z) {
  std::vector<double> along(z.size(), 0.0);
  for (size_t i = 1; i < along.size(); ++i) along[i] = along[i - 1] + std::sqrt(1.0 - (z[i] - z[i - 1]) * (z[i] - z[i - 1]));
  return along;
}
// The surface electrode at the top of each borehole.
constexpr size_t kTops[] = {2, 5, 8};

// borehole_three.dat with the elevations z and the topography lines of tflag.
std::string boreholewithtopography(const std::vector<double>& z, int tflag) {
  std::string text = slurp(std::string(KAL_FIXTURES_DIR) + "/borehole_three.dat");
  for (size_t i = 0; i < z.size(); ++i) {
    const std::string row = std::to_string(i) + ".00  0.00\n";
    const size_t at = text.find(row);
    EXPECT_NE(at, std::string::npos) << row;
    if (at == std::string::npos) return text;
    char elevated[32];
    std::snprintf(elevated, sizeof elevated, "%zu.00  %.2f\n", i, z[i]);
    text.replace(at, row.size(), elevated);
  }
  const size_t surface = text.find("Surface Electrodes");
  EXPECT_NE(surface, std::string::npos);
  if (surface != std::string::npos)
    text.insert(surface, "Topography Present\nTopography information mode (0=wrt to surface electrodes)\n0\n"
                         "Type of x-distances\n" + std::to_string(tflag) + "\n");
  return text;
}

// Three boreholes (tops at 2, 5 and 8 m) under eleven surface electrodes 1 m
// apart with elevations: the trend level is their mean; with positions along
// the ground every borehole moves onto the horizontal position of its top
// electrode, with horizontal positions every borehole stays.
TEST_F(BatchRun, ABoreholeJobWithTopographyLevelsItAndMovesTheBoreholes) {
  const double mean = meanof(kElevations);
  const std::vector<double> along = alongtheground(kElevations);
  for (const int tflag : {1, 2}) {
    SCOPED_TRACE(tflag);
    spit(home.file("bore topo.dat"), boreholewithtopography(kElevations, tflag));
    std::vector<float> xbore;
    float trendlevel = -99;
    inversiondrivers.deconbor4 = [&](InversionRun run) {
      xbore.assign(run.data->xbore.begin(), run.data->xbore.begin() + 18);
      trendlevel = topostate.trendlevel;
      return 0;
    };
    topostate.trendlevel = -99;
    runmenu("1\n" + job("Job one", home.file("bore topo.dat"), "bore.inv"));
    ASSERT_EQ(xbore.size(), 18u) << hl::transcripttext();
    EXPECT_NEAR(trendlevel, mean, 1e-5);
    ASSERT_GE(topostate.ztopow.size(), 11u);
    EXPECT_NEAR(topostate.ztopow[3], kElevations[3] - mean, 1e-5);
    EXPECT_EQ(invset.dataconstr, 1);
    for (size_t b = 0; b < 3; ++b)
      for (size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(xbore[6 * b + k], tflag == 2 ? along[kTops[b]] : static_cast<double>(kTops[b]), 1e-4) << b << " " << k;
  }
}

// A job along steep ground, inverted by the borehole driver itself: the
// boreholes move by more than the 0.1 unit spacings within which a datum
// finds its borehole, so the data's electrodes must move with them. The
// results file holds its iterations, the mean elevation as the trend level
// of its topography section, the surface electrodes levelled by it and the
// boreholes where the job moved them; the display window's reader takes it
// back whole.
TEST_F(BatchRun, ABoreholeJobWithTopographyIsInvertedIntoItsResultsFile) {
  const std::vector<double> z = kElevations;
  ASSERT_GT(2.0 - alongtheground(z)[kTops[0]], 0.1);
  spit(home.file("bore topo.dat"), boreholewithtopography(z, 2));
  const std::string results = home.file("bore.inv");
  float trendlevel = -99;
  inversiondrivers.deconbor4 = [&](InversionRun run) {
    trendlevel = topostate.trendlevel;
    return deconbor4(run);
  };
  runmenu("1\n" + job("Job one", home.file("bore topo.dat"), results));
  EXPECT_TRUE(drew("Batch file job 1 completed.")) << hl::transcripttext();
  EXPECT_EQ(batchstate.failedjobs, 0);
  const double mean = meanof(z);
  EXPECT_NEAR(trendlevel, mean, 1e-5);
  const std::string text = slurp(results);
  size_t blocks = 0;
  for (size_t at = text.find("ITERATION "); at != std::string::npos; at = text.find("ITERATION ", at + 1)) ++blocks;
  ASSERT_EQ(blocks, 3u) << hl::transcripttext();  // the job asks for three iterations
  char middle[64];
  std::snprintf(middle, sizeof middle, "0.0,%14.5f,0.0\r\n", mean);
  EXPECT_NE(text.find(std::string("TOPOGRAPHICAL DATA\r\nFINITE-ELEMENT METHOD USED FOR TOPOGRAPHIC MODELLING\r\n"
                                  "PARAMETERS FOR TREND REMOVAL\r\n") + middle),
            std::string::npos);
  EXPECT_LT(text.rfind("ITERATION "), text.find("TOPOGRAPHICAL DATA"));

  readitest::ReadBack back(results, w, plat::getdc(w));
  ASSERT_EQ(back.result, 0) << hl::transcripttext();
  EXPECT_EQ(back.w.xborehole, 1);
  EXPECT_EQ(back.w.niter, static_cast<int>(blocks));
  EXPECT_EQ(back.w.tflag, 2);
  const std::vector<double> along = alongtheground(z);
  ASSERT_EQ(back.w.nbore, 3);
  for (size_t b = 0; b < 3; ++b)
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(back.w.xbh[6 * b + k], along[kTops[b]], 0.006) << b << " " << k;
  // The surface electrodes as the driver held them: horizontal, the mean elevation removed.
  for (size_t i = 0; i < z.size(); ++i) {
    EXPECT_NEAR(back.w.xsurf0[i], along[i], 0.006) << i;
    EXPECT_NEAR(back.w.zsurf0[i], z[i] - mean, 0.006) << i;
  }
}

}  // namespace
}  // namespace frametest
