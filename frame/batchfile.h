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
  std::string datafile;    // the input data file, whole, blanks trimmed at both ends
  std::string resultfile;  // the output results file, likewise
  int blocks = 0;          // optional blocks read: 0 none, 1 B, 2 B and C, ... 5 B to F
  int items = 0;           // items the job read: its seventeen and those of its blocks (a label
                           // and its value are one item)
  int found = 0;           // of them, those the file held; fewer than items when it ended first
  int emptyline = 0;       // 2 when the line after the job's own line (its data file) is blank, 3
                           // when the line after that (its results file) is: the next non-blank
                           // line was taken for the name, and every item after it moved up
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

// What stops a batch file from running, found before any job runs.
enum class BatchFault {
  none,
  binary,    // bytes that no text holds (a zero byte, control bytes other than tab, line and page ends)
  nocount,   // no number at all
  badcount,  // the first number is not a whole number of 1 or more
  shortjob,  // a job ends before its items: the file ends first
  mismatch,  // the count is not the number of jobs the file holds
  emptyname, // a job's data file line or results file line is blank
};

struct BatchCheck {
  BatchFault fault = BatchFault::none;
  std::string counttext;  // the first number as written, with the letters, digits, points and
                          // signs written on after it
  int count = 0;          // its value as readjobcount gives it
  int held = 0;           // jobs after the count: a job begins wherever a non-blank line is left
  int job = 0;            // shortjob, emptyname: the job, 1-based
  int items = 0;          // shortjob: its items
  int found = 0;          // shortjob: those the file held
  int emptyline = 0;      // emptyname: 2 the data file line, 3 the results file line
};

// Checks the whole file: text, a count of 1 or more written as a whole
// number (a plain decimal with nothing after its point but zeros counts as
// one: "1.0"; "1.5", "1e3", "0x10" and "3abc" do not), every job with a data
// file and a results file line that are not blank and with all its items, as
// many jobs as the count says.
// The jobs are read as the run reads them, optional blocks included. Once
// the count is read, the cursor is left after it, where the first job begins.
BatchCheck checkbatchfile(BatchFile& f);

// The refusal in words, empty when nothing stops the file. For a file that
// is no batch file, what shows it, to follow "<name> is not a batch file: "
// (batchnotfile); for a count that does not match and a blank name line, the
// whole sentence.
std::string batchfault(const BatchCheck& c);
// True when the fault makes the file no batch file at all (every fault but
// a count that does not match the jobs and a blank name line).
bool batchnotfile(const BatchCheck& c);

// ---- 4. the echo of a job's settings ----------------------------------------------------------

// The lines that show a job's settings before it runs: the job number
// (ibatch + 1), the file names, the settings of A4 to A17, then those of
// each optional block the job read.
std::vector<std::string> batchecho(const BatchJob& job, const InversionSettings& set, int ibatch);
