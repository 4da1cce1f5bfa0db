// A read starts from an empty data set: a file read after files of other
// kinds (other arrays, IP values, series, topography, water, regions,
// boreholes, files the reader refuses) gives the data set that the same
// file gives to a data set that never held another.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/readertestutil.h"

namespace {

using readertest::Reader;

// The fixtures in an order that puts each after a file of another kind.
const char* const kFiles[] = {
    "model_wenner.dat",     "model_general.dat",    "timelapse_3.dat",       "borehole_three.dat",
    "model_dipoledipole.dat", "water_floating.dat", "general_mixed.dat",     "wenner_far.dat",
    "sip_ascending.dat",    "topo_cliff.dat",       "model_poledipole.dat",  "boundaries.dat",
    "polepole_remote.dat",  "count_19.dat",         "model_generalwenner.dat", "borehole_two.dat",
    "model_equatorial.dat", "wenner_ip.dat",        "cut_short.dat",         "wenner_midpoint.dat",
    "model_schlumberger.dat",
};

template <class T>
void samearrays(const SurveyData& a, const SurveyData& b, std::initializer_list<std::vector<T> SurveyData::*> arrays) {
  for (std::vector<T> SurveyData::*m : arrays) {
    const std::vector<T>&x = a.*m, &y = b.*m;
    ASSERT_EQ(x.size(), y.size());
    for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(x[i], y[i]) << "entry " << i << " of an array of " << x.size();
  }
}

// The fields that describe a set.
std::vector<double> fields(const SurveyData& s) {
  return {double(s.mdata),    double(s.iss),      double(s.nlevels),   double(s.earray),   double(s.earray2),
          double(s.ntime),    double(s.ntopo),    double(s.tflag),     double(s.xtelec1),  double(s.wkflag),
          double(s.rwater),   double(s.welev),    double(s.farflag),   double(s.ipflag),   double(s.iptype),
          double(s.ipscale),  double(s.sipform),  double(s.nfreq),     double(s.nregions), double(s.nfregions),
          double(s.nbounds),  double(s.nbore),    double(s.cylflag),   double(s.maxspread), double(s.psdmin),
          double(s.psdmax),   double(s.halfspac), double(s.nreverse),  double(s.nfwdlev),  double(s.xfirst),
          double(s.c1sorted), double(s.allvalid), double(s.meastype),  double(s.gcoord),   double(s.nsurfelec)};
}

// Every array over its whole length, and the fields that describe the set.
void expectsame(const SurveyData& a, const SurveyData& b) {
  using S = SurveyData;
  samearrays<float>(a, b, {&S::ares, &S::ipdata, &S::xc1, &S::zc1, &S::xc2, &S::zc2, &S::xp1, &S::zp1, &S::xp2,
                           &S::zp2, &S::nfac, &S::gfactor, &S::psdepth, &S::xmid, &S::xelec, &S::freq, &S::sipre,
                           &S::sipim, &S::tsec, &S::xtopo, &S::ztopo, &S::xglobal, &S::yglobal, &S::regx, &S::regz,
                           &S::regres, &S::regweight, &S::wdres, &S::bndx, &S::bndz, &S::bndweight, &S::xsurf,
                           &S::zsurf, &S::xbore, &S::zbore, &S::xbore2, &S::zbore2});
  samearrays<int>(a, b, {&S::nelec, &S::nvalid, &S::firstelec, &S::spacunits, &S::elecidx, &S::elecused,
                         &S::levcount, &S::regnvert, &S::bndtype, &S::bndnpts, &S::nbelec, &S::borepos});
  samearrays<uint8_t>(a, b, {&S::valflag});
  EXPECT_EQ(fields(a), fields(b));
}

TEST(ReadAfterAnother, EveryFileGivesTheSetItGivesAlone) {
  Reader reused;
  std::vector<std::string> order(std::begin(kFiles), std::end(kFiles));
  // Forwards, then backwards: every file follows two others.
  order.insert(order.end(), std::rbegin(kFiles) + 1, std::rend(kFiles));
  for (const std::string& name : order) {
    SCOPED_TRACE(name);
    Reader alone;
    const int expected = alone.fixture(name);
    EXPECT_EQ(reused.fixture(name), expected);
    expectsame(reused.s, alone.s);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
