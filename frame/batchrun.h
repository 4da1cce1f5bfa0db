// The batch routine (command 508): every job of a batch file read, laid out and inverted without attention.
#pragma once

#include <string>

#include "frame/batchfile.h"
#include "frame/invertcommand.h"
#include "platform/types.h"

// The state of the batch run beside MainFrame.
struct BatchState {
  int batchactive = 0;    // 1 from the choice of the batch file until every job has run
  std::string batchpath;  // the batch file
  std::string folder;     // the batch file's folder, absolute, with its trailing '/': relative
                          // data and results names of its jobs stand there
  int failedjobs = 0;     // jobs of the last run that wrote no complete results file: a data file
                          // missing or refused, a cylinder data set, a results file that would be
                          // its data file, a layout that failed, a driver whose set-up was not
                          // complete, that ended by an error or wrote no whole iteration (a stop
                          // in the first iteration among them)
  int notrun = 0;         // jobs of the last run that never started: the user stopped the run
                          // before them, or they lie beyond the kMaxBatchJobs a file may hold
  int refused = 0;        // 1 when the last run's file ran no job: it could not be read, or its
                          // check found it no batch file, a blank name line, a job whose lines
                          // moved up after a blank line, a count that does not match its jobs or
                          // a results file that would be written over another job's file or the
                          // batch file
  int exitstatus = 0;     // the program's exit status: 1 once a command-line run failed (its file
                          // not there, not readable or refused, a job that failed or did not run)
};
extern BatchState batchstate;

// The notice of a batch job whose data file holds a cylinder data set,
// which only the inversion command lays out and inverts.
inline constexpr const char* kCylinderBatchText = "Cylinder data sets are inverted from the Inversion menu only.";
// The notice of a batch job whose results file would be written over its
// own data file (the same name, or a link to the same file), before the
// results name.
inline constexpr const char* kSameFileBatchText = "The results file would be written over its data file:";

// The line that names the jobs first to last (1-based) of a batch run that
// were not run, with why after a colon when given: "Batch file jobs 3 to 5
// were not run." or "Batch file job 5 was not run."
std::string notrunline(int first, int last, const char* why = nullptr);

// The name of a job's data or results file as it is opened: a relative name
// stands in folder (the batch file's), an absolute one as it is written.
std::string besidebatch(const std::string& name, const std::string& folder);

// True when writing results would write over data: the two names give the
// same path once resolved (links in their folders followed), or name the
// same file (its device and inode: a hard link, or a symbolic link to it).
bool samefile(const std::string& data, const std::string& results);

// The check of what a batch file's results files would be written over,
// for a file whose check (checkbatchfile) found nothing else: sets
// c.fault to overbatch, overdata or overresults, with the job, the other
// job and the line of the results name, when a job's results file would be
// the batch file, another job's data file or the results file of a job
// before it. The names are taken as the jobs open them (beside the batch
// file, in folder) and compared as samefile compares them; a name with
// nothing under it yet compares by its path alone.
void checkresultnames(BatchCheck& c, const std::string& folder, const std::string& batchfile);

// The test of a job after a blank line (checkbatchfile): true when the job
// reads as one whose own line was left empty, its lines moved up by one. Its
// title line then names its data file, and its data file line its results
// name: nothing on a first run, on a rerun the results file of the run
// before, which begins with its data and so reads as data. So a job is taken
// as moved up when its title line names a regular file (beside the batch
// file, in folder, or as an absolute name) other than the job's data file,
// and its data file line names nothing or a file that holds inversion
// results. A title that names a file beside the batch file (the original of
// an edited data file, the data file of the job before, a README) over a data
// file line that names survey data is a title.
bool shiftedbyemptytitle(const BatchJob& job, const std::string& folder);

// True when the file at path holds inversion results: a line after its first
// (the title, free text in any file) that begins with the heading the
// results writers put after the data part, "INVERSION RESULTS".
bool holdsresults(const std::string& path);

// What stands under a name that is to be read as a file.
enum class FileAccess {
  readable,    // a regular file that opens for reading
  missing,     // nothing by that name, or a folder of its path is missing
  unreadable,  // something that is no regular file that can be read: a folder, a named pipe,
               // a device, a link that loops, a file without read permission
};
FileAccess fileaccess(const std::string& path);

// The driver of a batch job: kalvrn8 for data with IP values, kalvrn7
// otherwise, and for time-lapse data with IP values (kalvrn8 would keep only
// their first series). Spectral-IP, cylinder and reference-model data are
// inverted like other surface data.
DriverChoice batchdriver(const SurveyData& s);

// Command 508: the batch file named on the command line (batchline 1) or
// chosen in the open dialog, its jobs one after another. A command-line run
// asks no questions and closes the program at the end.
void batchroutine(plat::Window w);

// The exit status of the program: 1 after a command-line batch run whose
// file was missing, unreadable or refused, that had a job that failed, or
// that left jobs not run (the user stopped it, or the file held more than
// kMaxBatchJobs); else 0.
int batchexitstatus();
