// Builders of the sections of the results-file trailer, in memory, for
// printtrailer and the spectral-IP driver's trailer. Each appends its section
// to t, or nothing when the run has none.
#pragma once

#include <cstddef>
#include <vector>

#include "data/resultstext.h"
#include "data/survey.h"
#include "invert/resultstrailer.h"

// Topography and its modelling, fixed regions, water layer.
void puttopography(const TrailerCall& c, ResultsText& t);
void putregions(const TrailerCall& c, ResultsText& t);
void putwater(const TrailerCall& c, ResultsText& t);
// Block sensitivities (only when computed in this run).
void putsensitivities(const TrailerCall& c, ResultsText& t);
// The plain-language summary of the settings; its head (damping factors,
// filter ratio, flatness filter and Jacobian lines) serves every driver.
void putsettings(const TrailerCall& c, ResultsText& t);
void putsettingshead(const TrailerCall& c, ResultsText& t);
// Error statistics of the final model and the iteration times (only after a
// completed iteration), and the closing line.
void putstatistics(const TrailerCall& c, ResultsText& t);
void puttimes(const TrailerCall& c, ResultsText& t);
void putclosing(const TrailerCall& c, ResultsText& t);

// Mean, mean absolute value and root mean square (about 0, not about the
// mean) of the errors of the error statistics; sums in double precision. The
// root mean square stays 0 when every value is 0.
struct ErrorSpread {
  float mean = 0, meanabs = 0, sd = 0;
};
ErrorSpread errorspread(const std::vector<double>& errors);
// A datum's error is marked "   ***" when it lies beyond 2.5 standard
// deviations on either side (exactly 2.5 is not marked).
bool beyondspread(double error, float sd);

// Where a row of the error table places datum i (0-based), in unit
// spacings: its first electrode's distance from the line's first electrode
// and its spacing a. The level sort gives the standard arrays and the
// general arrays of a stated arrangement their grid number and spacing; a
// general-array datum without an arrangement has neither, so its leftmost
// electrode and the distance between its potential electrodes (between C1
// and P1 with two electrodes) stand for them.
struct DatumPlace {
  float first = 0, spacing = 0;
};
DatumPlace datumplace(const SurveyData& s, size_t i);
