// The batch file: a count of jobs, then per job the data file, the results file and the inversion settings, read with a cursor through the whole file held in memory.
//
// Sections: 1 the file and its cursor, 2 one job, 3 the check of the whole
// file, 4 the echo of a job's settings.
//
// Items are taken with the text scanners: a line item is the next non-blank
// line, a number item the next number after any other characters (so a label
// without digits, signs or points may stand before it). After the seventeen
// items of a job up to five optional blocks follow, each recognised by the
// first letter of the next non-blank line (B "I", C "T", D "U", E "L", F "T"),
// each reached only through the blocks before it. A consequence that files
// rely on and that is kept: when a job ends without its optional blocks and
// the next job's first line begins with one of those letters, that line is
// read as a block of this job.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "state/inversionsettings.h"

// ---- 1. the file and its cursor -------------------------------------------------------

struct BatchFile {
  std::vector<unsigned char> buf;  // the file's bytes (and 4 zero bytes after them)
  int end = 0;                     // bytes of the file in buf
  int cursor = 0;                  // 0-based position of the next item
  // Items of the jobs read so far, and of them those the file held: an item
  // read past the end of the file is not there (it reads as an empty line or 0).
  int items = 0, found = 0;
};

// Largest number of jobs of one batch file; a larger count is cut to it.
inline constexpr int kMaxBatchJobs = 150;

// The file's bytes as a batch file with the cursor at its start.
BatchFile batchfromtext(const std::string& text);

// The first item of the file: the number of jobs as written (the check
// refuses a count below 1; the run cuts a larger one to kMaxBatchJobs). A
// plain decimal reads as its whole part ("1.0" is 1).
int readjobcount(BatchFile& f);

// ---- 2. one job -------------------------------------------------------------------------------

// What a job's items gave beside the settings.
struct BatchJob {
  std::string title;       // the job's own (title) line, blanks trimmed at both ends
  int titleline = 0;       // the line of the file (1-based) it was read from
  std::string datafile;    // the input data file, whole, blanks trimmed at both ends
  std::string resultfile;  // the output results file, likewise
  int blocks = 0;          // optional blocks read: 0 none, 1 B, 2 B and C, ... 5 B to F
  int items = 0;           // items the job read: its seventeen and those of its blocks (a label
                           // and its value are one item)
  int found = 0;           // of them, those the file held; fewer than items when it ended first
  int emptyline = 0;       // 2 when the line after the job's own line (its data file) is blank, 3
                           // when the line after that (its results file) is: the next non-blank
                           // line was taken for the name, and every item after it moved up
  bool blankbefore = false;  // a blank line stands between the item before the job (the count, or
                             // the last item of the job before) and the job's own line, which may
                             // therefore be an empty own line rather than a line between jobs
  int resultline = 0;      // the line of the file (1-based) the results file name was read from
  // False when a name holds a zero byte, which no file name can: the job
  // cannot be run under that name.
  bool namesok() const;
};

// Reads one job at the cursor into job and set: A1 to A17 with their rules,
// then the optional blocks present. Settings the job does not read stay as
// they are. Never reads beyond f.end: items past the end read as empty lines
// and zero numbers, which the rules turn into their fallbacks.
void readbatchjob(BatchFile& f, InversionSettings& set, BatchJob& job);

// ---- 3. the check of the whole file ---------------------------------------------------------

// The longest count line a message quotes whole.
inline constexpr int kCountQuote = 80;

// What stops a batch file from running, found before any job runs.
enum class BatchFault {
  none,
  binary,    // bytes that no text holds (a zero byte, control bytes other than tab, line and page ends)
  nocount,   // no number at all
  badcount,  // the count line does not end with a whole number of 1 or more in the digits 0 to 9
  shortjob,  // a job ends before its items: the file ends first
  mismatch,  // the count is not the number of jobs the file holds
  emptyname, // a job's data file line or results file line is blank
  notitle,   // a blank line before a job may be its empty own line, and the job reads as one whose
             // lines moved up by one (the caller's test): its title line names a file as its data
             // file line would, and its data file line a results name
  overdata,    // a job's results file is the data file of another job (checkresultnames; one
               // that is its own data file is refused when the job runs, and the next job runs)
  overresults, // a job's results file is the results file of a job before it (checkresultnames)
  overbatch,   // a job's results file is the batch file (checkresultnames)
};

struct BatchCheck {
  BatchFault fault = BatchFault::none;
  std::string countline;  // the line of the first number, or of the first digit of another script
                          // before it, blanks trimmed (at most kCountQuote bytes, then "...")
  int count = 0;          // its value as readjobcount gives it
  int held = 0;           // jobs after the count: a job begins wherever a non-blank line is left
  int job = 0;            // shortjob, emptyname, notitle, over...: the job, 1-based
  int items = 0;          // shortjob: its items
  int found = 0;          // shortjob: those the file held
  int emptyline = 0;      // emptyname: 2 the data file line, 3 the results file line
  int line = 0;           // notitle, over...: the line of the job's results file name
  std::string name;       // notitle: the text read as the results file name
  int titleline = 0;      // notitle: the line of the job's title
  std::string title;      // notitle: the title, the name of a file
  int other = 0;          // overdata, overresults: the other job, 1-based
  std::vector<BatchJob> jobs;  // the jobs held, first to last (names, lines), for the check of
                               // what the results files would be written over
};

// Whether a job reads as one whose own line was left empty: its title line
// names a file, other than the job's data file, where the job's data file
// line would name one, and its data file line names what a results file line
// would. Asked of the jobs that follow a blank line only.
using TitleTest = std::function<bool(const BatchJob&)>;

// Checks the whole file: text, a count line that ends with a count of 1 or
// more written as a whole number in the digits 0 to 9 (a plain decimal with
// nothing after its point but zeros counts as one: "1.0"; "1.5", "1e3",
// "0x10", "3abc", "2 jobs", "2," and a count beyond the int range do not; a
// label without digits, signs or points may stand before it), every job
// with a data file and a results file line that are not blank, whose lines
// have not moved up after a blank line, and with all its items, as many
// jobs as the count says. A blank line before a job may be a separator or
// the job's own line left empty, which the format cannot tell apart: with
// an empty own line the data file line is read as the title, the results
// line as the data file and the line after it (a label or a value) as the
// results file. The check takes a job after a blank line as moved up when
// namesfile finds that its title line and data file line name what a data
// file line and a results file line would (no test given: no job is taken
// as moved up); how its results name looks does not matter. A line that holds a digit of another script
// (full-width, Arabic-Indic, ...) before the first number is the count line,
// and refused: the scanners know the digits 0 to 9 only.
// The jobs are read as the run reads them, optional blocks included. Once
// the count is read, the cursor is left after it, where the first job begins.
BatchCheck checkbatchfile(BatchFile& f, const TitleTest& namesfile = nullptr);

// The refusal in words, empty when nothing stops the file. For a file that
// is no batch file, what shows it, to follow "<name> is not a batch file: "
// (batchnotfile); for the faults of a batch file's jobs and count, the whole
// sentence.
std::string batchfault(const BatchCheck& c);
// True when the fault makes the file no batch file at all: bytes that are
// not text, no count or a count line that is not one, a job cut short.
bool batchnotfile(const BatchCheck& c);

// ---- 4. the echo of a job's settings ----------------------------------------------------------

// The lines that show a job's settings before it runs: the job number
// (ibatch + 1), the file names, the settings of A4 to A17, then those of
// each optional block the job read.
std::vector<std::string> batchecho(const BatchJob& job, const InversionSettings& set, int ibatch);
