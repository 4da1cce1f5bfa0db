// printres and printresip: each call appends the data part with the header
// (iteration 0) or one block to the results file.
#include "invert/resultsfile.h"

#include <cassert>

#include "data/tracelog.h"
#include "invert/resultsrows.h"

int printres(const PrintResCall& c) {
  const bool datapart = c.iteration <= 0;
  assert(c.s && c.g && c.ntime >= 1 && c.ntime <= c.s->ntime &&
         "printres: no data set or layout, or a bad series count");
  assert((datapart || (c.model && c.calc)) && "printres: a block without its model or calculated values");
  // printresblock reads rmslater for every series after the first that it writes; a sequential
  // block writes the first series alone and needs none.
  assert((datapart || c.ntime < 2 || c.tsmode == kTimeSequential || c.rmslater) &&
         "printres: later series without their RMS errors");
  // With one series a section would have headings and positions but no values, since its loop runs
  // from series 2 to ntime.
  assert((c.tsmode != kTimeSection || c.ntime >= 2) && "printres: a sequential section of a single series");
  ResultsText t;
  if (datapart) printresdata(c, t);
  else printresblock(c, t);
  const int result =
      appendresults(c.path, t.str(), datapart ? AppendRule::newfile : AppendRule::wholeblock);
  if (result != 0) tracelogf(traceflag, "printres iteration %d mode %d not written\n", c.iteration, c.tsmode);
  return result;
}

int printresip(const PrintResIpCall& c) {
  const bool datapart = c.iteration <= 0;
  assert(c.s && c.g && "printresip: no data set or layout");
  // Iteration 0 is not exempt: printresipdata works out the starting model's IP misfit from both
  // arrays.
  assert((c.iptype == 0 || (c.calc && c.calcip)) && "printresip: IP values without the calculated ones");
  assert((datapart || (c.model && c.calc && (c.iptype == 0 || c.modelip))) &&
         "printresip: a block without its model or calculated values");
  ResultsText t;
  const float misfit = datapart ? printresipdata(c, t) : printresipblock(c, t);
  const int result =
      appendresults(c.path, t.str(), datapart ? AppendRule::newfile : AppendRule::wholeblock);
  if (result != 0) tracelogf(traceflag, "printresip iteration %d not written\n", c.iteration);
  // The misfit is handed over even when the append failed, so only the result tells whether it
  // reached the file. Without IP the caller's variable stays untouched.
  if (c.iptype != 0 && c.ipmisfit) *c.ipmisfit = misfit;
  return result;
}
