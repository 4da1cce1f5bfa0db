// Checks the two results-file readers share: electrode distances of a
// general-array datum, two datum points of one level at one place, and the
// model resistivities.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The electrode coordinates of the datum rows of a general array.
struct ElectrodeColumns {
  const std::vector<float>&c1x, &c1z, &c2x, &c2z, &p1x, &p1z, &p2x, &p2z;
};

// The first current/potential pair of datum d (ne electrodes) nearer than
// 0.001 or farther than 1000 unit spacings ("C1 and P1" .. "C2 and P2"), or
// nullptr when every pair lies within.
const char* badelectrodepair(const ElectrodeColumns& e, size_t d, int ne, float unitspac);

// A model block's resistivity that can be displayed: positive and finite.
bool modelvalueok(float v);
// The refusal text of a model block in layer (1-based) with the value v.
std::string badmodeltext(int layer, float v);

// The refusal text of a part of the file (what: "datum point 3", "the IP
// parameters") that ends the text or holds a number no float holds.
std::string problemtext(const std::string& what);

// The refusal text for the pair badelectrodepair named in datum i (0-based).
std::string badelectrodetext(int i, const char* names);

// The first datum (index) of a level whose first electrode is that of the
// datum before it, the levels given by their counts; -1 when there is none.
int samelocationdatum(const std::vector<int>& firstelec, const std::vector<int>& perlevel, int nlevels);

// The refusal text for such a datum: noun names the points ("datum" or
// "data"); withnfac adds the dipole 'n' factor.
std::string samelocationtext(const char* noun, bool withnfac, float metres, float nfactor);
