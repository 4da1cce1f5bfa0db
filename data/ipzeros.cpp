// IP values beside readings of 0 in one-series standard-array sets, judged after the repeat merge.
#include <algorithm>

#include "data/readstate.h"

namespace {

// Only a one-series set with IP values (IP flag 1) is judged here: in a
// time-lapse set a 0 is a missing reading whose IP value the inversion
// leaves out, a spectral-IP reading of 0 is refused as its line is read, and
// a general-array reading of 0 is dropped with the suspicious measurements.
bool judged(const ReadState& r) {
  return r.ipflag == 1 && r.s.ntime == 1 && r.s.earray != kGeneralArray;
}

bool before(const GridPlace& a, const GridPlace& b) {
  if (a.first != b.first) return a.first < b.first;
  if (a.spacing != b.spacing) return a.spacing < b.spacing;
  if (a.n != b.n) return a.n < b.n;
  return a.number < b.number;
}

bool sameplace(const GridPlace& a, const GridPlace& b) {
  return a.first == b.first && a.spacing == b.spacing && a.n == b.n;
}

// The place of datum i as it stands now, with the number given (0 sorts
// before every datum of the place).
GridPlace placeof(const SurveyData& s, size_t i, int number) {
  return {s.firstelec[i], s.spacunits[i], s.nfac[i], number};
}

// True when the place holds two data or more in the file (r.places): the
// datum standing there is measured again.
bool repeated(const ReadState& r, const GridPlace& here) {
  const auto first = std::lower_bound(r.places.begin(), r.places.end(), here, before);
  return first != r.places.end() && first + 1 != r.places.end() && sameplace(first[0], here) &&
         sameplace(first[1], here);
}

// The refusal, naming the datum by its number in the file; merged: its
// reading of 0 is the mean of its repeated readings.
bool refuse(ReadState& r, int number, bool merged) {
  std::string box = strf("Datum point %d has an IP value with an\napparent resistivity value of 0!\n", number);
  if (merged) box += "Its repeated readings average to 0.\n";
  box += "An IP value needs a non-zero\napparent resistivity.";
  std::vector<std::string> lines = {
      strf("Datum point %d has an IP value with an apparent resistivity value of 0!", number)};
  if (merged) lines.push_back("Its repeated readings average to 0.");
  readererror(r, box, "Data Error", lines, false);
  return false;
}

}  // namespace

bool ipzeroreadings(ReadState& r) {
  SurveyData& s = r.s;
  r.places.clear();
  if (!judged(r)) return true;
  const size_t n = static_cast<size_t>(s.mdata);
  r.places.reserve(n);
  for (size_t i = 0; i < n; ++i) r.places.push_back(placeof(s, i, static_cast<int>(i) + 1));
  std::sort(r.places.begin(), r.places.end(), before);
  for (size_t i = 0; i < n; ++i) {
    if (s.ares[i] != 0.0f) continue;
    if (!repeated(r, placeof(s, i, 0))) return refuse(r, static_cast<int>(i) + 1, false);
  }
  return true;
}

bool ipzeromerged(ReadState& r) {
  const SurveyData& s = r.s;
  // Kept repeats (the user's choice) leave a set that is not inverted.
  if (!judged(r) || s.repstate == 1) return true;
  for (size_t i = 0; i < static_cast<size_t>(s.mdata); ++i) {
    if (s.ares[i] != 0.0f) continue;
    const GridPlace here = placeof(s, i, 0);
    const auto first = std::lower_bound(r.places.begin(), r.places.end(), here, before);
    return refuse(r, first != r.places.end() && sameplace(*first, here) ? first->number : static_cast<int>(i) + 1,
                  repeated(r, here));
  }
  return true;
}
