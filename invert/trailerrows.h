// Builders of the sections of the results-file trailer, in memory, for
// printtrailer (invert/ only). Each appends its section to t, or nothing when
// the run has none.
#pragma once

#include "data/resultstext.h"
#include "invert/resultstrailer.h"

// Topography and its modelling, fixed regions, water layer.
void puttopography(const TrailerCall& c, ResultsText& t);
void putregions(const TrailerCall& c, ResultsText& t);
void putwater(const TrailerCall& c, ResultsText& t);
// Block sensitivities (only when computed in this run).
void putsensitivities(const TrailerCall& c, ResultsText& t);
// The plain-language summary of the settings.
void putsettings(const TrailerCall& c, ResultsText& t);
// Error statistics of the final model and the iteration times (only after a
// completed iteration), and the closing line.
void putstatistics(const TrailerCall& c, ResultsText& t);
void puttimes(const TrailerCall& c, ResultsText& t);
void putclosing(const TrailerCall& c, ResultsText& t);
