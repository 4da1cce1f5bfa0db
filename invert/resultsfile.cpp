// printres and printresip: each call appends the data part with the header
// (iteration 0) or one block to the results file.
#include "invert/resultsfile.h"

#include "data/tracelog.h"
#include "invert/resultsrows.h"

int printres(const PrintResCall& c) {
  ResultsText t;
  const bool datapart = c.iteration <= 0;
  if (datapart) printresdata(c, t);
  else printresblock(c, t);
  const int result =
      appendresults(c.path, t.str(), datapart ? AppendRule::keepwritten : AppendRule::wholeblock);
  if (result != 0) tracelogf(traceflag, "printres iteration %d mode %d not written\n", c.iteration, c.tsmode);
  return result;
}

int printresip(const PrintResIpCall& c) {
  ResultsText t;
  const bool datapart = c.iteration <= 0;
  const float misfit = datapart ? printresipdata(c, t) : printresipblock(c, t);
  const int result =
      appendresults(c.path, t.str(), datapart ? AppendRule::keepwritten : AppendRule::wholeblock);
  if (result != 0) tracelogf(traceflag, "printresip iteration %d not written\n", c.iteration);
  if (c.iptype != 0 && c.ipmisfit) *c.ipmisfit = misfit;
  return result;
}
