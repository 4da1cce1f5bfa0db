// Builders of the pieces of the results file, in memory, for printres and
// printresip (invert/ only).
#pragma once

#include "data/resultstext.h"
#include "data/survey.h"
#include "forward/modelgeometry.h"
#include "invert/resultsfile.h"

// Data part and header.
void printresdata(const PrintResCall& c, ResultsText& t);
// Data part and header; returns the IP misfit of the starting model (0 without IP).
float printresipdata(const PrintResIpCall& c, ResultsText& t);
// An iteration block, or a sequential time-series section.
void printresblock(const PrintResCall& c, ResultsText& t);
// An iteration block; returns its IP misfit (0 without IP).
float printresipblock(const PrintResIpCall& c, ResultsText& t);
