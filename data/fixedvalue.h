// Values written with a fixed-point format so that the readers take a
// positive value back as the positive number it is: the one rule that the
// results-file writers and the survey data file writers share.
#pragma once

#include <cstdio>
#include <string>

// The text of v formatted with format, a printf format holding one
// fixed-point conversion and any literal text around it (such as "%10.3f",
// ",%12.4f", " %.2f\n"). A positive value that the fixed form would show as
// nothing but zeros goes in the exponent form of the same width ("%10.4e"),
// so that it reads back as the positive number it is instead of a zero the
// readers refuse; every other value (zero, negative, not finite, or with a
// non-zero digit in the fixed form) is written exactly as the fixed form
// writes it. Values beyond any float are fixed too: the widest (3.4e38 with
// five decimals, 45 characters) is still one token for the readers' number
// scanner.
std::string fixedvalue(const char* format, double v);

// Writes fixedvalue(format, v) to f.
void fputfixed(std::FILE* f, const char* format, double v);
