// The finite-element Jacobian with the potentials on disk (storage mode 3):
// the same JacobianFile and apparent resistivities as in memory for every
// multiplicity, the caller's arrays and order kept, the conversion in place
// and in passes, the window of records, the sort key, and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/chunkio.h"
#include "data/membudget.h"
#include "data/survey.h"
#include "data/tracelog.h"
#include "fdsurvey.h"
#include "femjactest.h"
#include "femsurvey.h"
#include "forward/calresisfem.h"
#include "forward/femrun.h"
#include "forward/gradfem.h"
#include "lsq/lsqtestutil.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"

namespace {

using femjactest::FemJacobian;
using femsurvey::FemLine;

// The same data described as a general array: all six data arrays of the call.
struct GeneralArrays {
  std::vector<int> nelec, elec;  // electrodes per datum; C1 C2 P1 P2 per datum
  std::vector<float> geofac;

  explicit GeneralArrays(const FemLine& l) {
    for (const fdsurvey::Datum& d : l.data) {
      const fdsurvey::Electrodes e = fdsurvey::electrodes(l.earray, d);
      nelec.push_back(4);
      elec.insert(elec.end(), {e.c1, e.c2, e.p1, e.p2});
      auto inv = [](int a, int b) { return 1.0 / std::abs(a - b); };
      geofac.push_back(static_cast<float>(2 * M_PI / (inv(e.c1, e.p1) - inv(e.c1, e.p2) - inv(e.c2, e.p1) +
                                                      inv(e.c2, e.p2))));
    }
  }
  FwdCall& call(FemLine& l, int jacreq) {
    FwdCall& c = l.prepare(jacreq);
    c.earray = 11;
    c.gennelec = nelec.data();
    c.genelec = elec.data();
    c.gengeofac = geofac.data();
    return c;
  }
};

// Restores the program-wide values a mode-3 test sets.
class SortedSurvey {
 public:
  SortedSurvey() : c1sorted_(survey.c1sorted), tracefile_(tracefile) {}
  ~SortedSurvey() {
    survey.c1sorted = c1sorted_;
    tracefile = tracefile_;
    traceflag = 0;
  }

 private:
  int c1sorted_;
  std::string tracefile_;
};

std::string filetext(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool endswith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

long countending(const std::vector<std::string>& lines, const char* tail) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& s) { return endswith(s, tail); });
}

class FemJacobianOnDisk : public FemJacobian {
 protected:
  // The plan's bytes that give the multiplicity step the raw value raw: the
  // call's sorted copies (perm, inverse, apparent resistivities and the data
  // arrays it was given, 4 bytes each per datum), 148 bytes per datum, 36
  // per cell and 16 per node for every vector, with half a vector to spare.
  int64_t availformultiplicity(const FemLine& l, int raw, int dataarrays) {
    const int64_t m = l.mdata(), nn = int64_t{l.mesh.nx} * l.mesh.nz;
    const int64_t cells = int64_t{l.mesh.nx - 1} * (l.mesh.nz - 1);
    const int64_t copies = 4 * (2 * (m + 1) + m) + 4 * m * dataarrays;
    return copies + 148 * m + 36 * cells + 16 * nn * raw + 8 * nn;
  }
  // Whether the plan takes mode 3 with avail bytes: neither the potentials
  // and the solver nor the potentials and the raw Jacobian fit.
  bool mode3(const FemLine& l, int64_t avail) {
    const int64_t nn = int64_t{l.mesh.nx} * l.mesh.nz;
    const int64_t full = 4 * nn * l.iss + 8 * nn * (l.mesh.nz + 1) + 4 * nn, pot = 4 * nn * l.iss;
    return avail <= full && avail <= pot + 4 * int64_t{l.mdata()} * l.nblocks();
  }
};

TEST_F(FemJacobianOnDisk, EveryMultiplicityGivesTheJacobianFileAndValuesOfMemory) {
  SortedSurvey guard;
  plat::headless::setdiskfree(int64_t{1} << 40);
  tracefile = tmp_.file("trace.txt");
  FemLine l = blockline(5, 5, 6, 20);  // 184 data, 114 blocks
  l.applyblocks();
  // The line measures level by level; sorted by the smallest electrode the
  // data change places, and the smallest electrode of many data is the same.
  {
    std::vector<int> key;
    for (const fdsurvey::Datum& d : l.data) key.push_back(fdsurvey::electrodes(5, d).c2);
    ASSERT_FALSE(std::is_sorted(key.begin(), key.end()));
    std::sort(key.begin(), key.end());
    ASSERT_NE(std::adjacent_find(key.begin(), key.end()), key.end());
  }
  GeneralArrays general(l);

  // Mode 0 of both descriptions.
  std::vector<float> refres[2];
  std::vector<unsigned char> refjac[2];
  for (int g : {0, 1}) {
    FwdCall& c = g ? general.call(l, 1) : l.prepare(1);
    ASSERT_EQ(calresisfem(c), 0);
    refres[g] = l.appres;
    refjac[g] = lsqtest::filebytes(l.jacpath);
    ASSERT_EQ(refjac[g].size(), 4u * l.mdata() * l.nblocks());
  }

  const struct {
    const char* name;
    int c1sorted, general;
    int64_t avail;
    int rawmul, mul;     // the trace of the multiplicity step (0: none)
    bool window;         // gradfemdbuf
    bool inplace;        // the conversion on the "Z" file
  } cases[] = {
      {"no budget, data not sorted by their leftmost electrode", 0, 0, 0, 0, 0, false, true},
      {"no budget", 1, 0, 0, -1, 1, false, true},
      {"raw multiplicity 1", 1, 0, availformultiplicity(l, 1, 3), 1, 1, false, false},
      {"raw multiplicity 3", 1, 0, availformultiplicity(l, 3, 3), 3, 2, true, false},
      {"general array, raw multiplicity 3", 1, 1, availformultiplicity(l, 3, 6), 3, 2, true, false},
      {"raw multiplicity 4", 1, 0, availformultiplicity(l, 4, 3), 4, 3, true, false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    ASSERT_TRUE(mode3(l, tc.avail)) << tc.avail;
    survey.c1sorted = tc.c1sorted;
    memlimit = limitfor(l, tc.avail);
    std::remove(tracefile.c_str());
    traceflag = 1;
    plat::headless::cleartranscript();
    std::fill(l.appres.begin(), l.appres.end(), -1.0f);
    const FemLine before = l;
    const GeneralArrays generalbefore = general;
    FwdCall& c = tc.general ? general.call(l, 1) : l.prepare(1);
    ASSERT_EQ(calresisfem(c), 0);
    traceflag = 0;
    EXPECT_EQ(c.jacreq, 1);
    EXPECT_EQ(l.appres, refres[tc.general]);
    EXPECT_TRUE(lsqtest::filebytes(l.jacpath) == refjac[tc.general]);
    EXPECT_FALSE(femsurvey::workfilesleft(l.jacpath));
    // The caller's arrays as they were.
    EXPECT_EQ(l.firstelec, before.firstelec);
    EXPECT_EQ(l.spacing, before.spacing);
    EXPECT_EQ(l.nfac, before.nfac);
    EXPECT_EQ(general.nelec, generalbefore.nelec);
    EXPECT_EQ(general.elec, generalbefore.elec);
    EXPECT_EQ(general.geofac, generalbefore.geofac);

    const std::string trace = filetext(tracefile);
    EXPECT_NE(trace.find("Permdata\n"), std::string::npos);
    if (tc.mul > 0) {
      // A raw value below 0 (no budget at all) is any negative number.
      const std::string raw = tc.rawmul < 0 ? "original mul -" : "original mul " + std::to_string(tc.rawmul) + "\n";
      EXPECT_NE(trace.find(raw), std::string::npos);
      EXPECT_NE(trace.find("\nmul " + std::to_string(tc.mul) + "\n"), std::string::npos);
    } else {
      EXPECT_EQ(trace.find("mul "), std::string::npos);
    }
    const std::vector<std::string> lines = plat::headless::texts(plat::EventKind::status);
    const long inwindow = countending(lines, "Dm"), loads = countending(lines, "DM"),
               singles = countending(lines, "D1");
    if (tc.window) {
      // Every datum of every wavenumber says how it was served, and every
      // 32nd of more than 128 once more.
      EXPECT_EQ(inwindow + loads + singles, int64_t{invset.nwavenum} * (l.mdata() + l.mdata() / 32));
      EXPECT_GT(inwindow, loads);
      EXPECT_GT(singles, 0);
    } else {
      EXPECT_EQ(inwindow + loads + singles, 0);
    }
    const bool passes = std::find(lines.begin(), lines.end(), "Resorting Jacobian with fem") != lines.end();
    EXPECT_EQ(passes, tc.inplace);
    if (tc.inplace) {
      // Several passes, the last of them short: no whole number of blocks
      // per pass gives that many full passes.
      const long npasses = std::count_if(lines.begin(), lines.end(), [](const std::string& s) {
        return s.rfind("Resorting Jacobian ", 0) == 0 && s != "Resorting Jacobian with fem";
      });
      EXPECT_GE(npasses, 2);
      EXPECT_NE(l.nblocks() % npasses, 0) << npasses << " passes";
      const std::string last = "Resorting Jacobian " + std::to_string(npasses - 1) + "/" + std::to_string(npasses);
      EXPECT_NE(std::find(lines.begin(), lines.end(), last), lines.end());
    }
  }
}

// ---- the window of records ---------------------------------------------------------------------------
TEST_F(FemJacobianOnDisk, WindowReadsOnlyWhatItDoesNotHold) {
  // Twelve records of five values; value q of record e is 100 e + q.
  const int nrec = 12, nn = 5, m = 2;
  std::vector<float> file;
  for (int e = 1; e <= nrec; ++e)
    for (int q = 0; q < nn; ++q) file.push_back(100.0f * e + q);
  const std::string path = tmp_.file("gradarrY.dat");
  lsqtest::writebytes(path, file.data(), file.size() * 4);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<float> buf(4 * m * nn);
  PotentialRecords window(f, nn, nrec, m, buf.data());
  PotentialRecords single(f, nn, nrec, 0, buf.data());

  const struct {
    const char* name;
    PotentialRecords* source;
    int n, c1, c2, p1, p2;
    PotentialRecords::Load load;
    int reads, records;  // read calls and records they moved
    int first, last;     // the window afterwards
  } steps[] = {
      {"first datum loads 8 records from its smallest", &window, 4, 2, 1, 3, 4, PotentialRecords::kWindowLoad, 1, 8, 1,
       8},
      {"inside the window", &window, 4, 6, 3, 4, 5, PotentialRecords::kInWindow, 0, 0, 1, 8},
      {"pole-dipole inside, C2 and P2 slots ignored", &window, 3, 8, 12, 7, 6, PotentialRecords::kInWindow, 0, 0, 1,
       8},
      {"spanning 8 records: four single loads", &window, 4, 1, 9, 2, 3, PotentialRecords::kSingles, 4, 4, 1, 1},
      {"the next datum reloads its window", &window, 4, 2, 3, 4, 5, PotentialRecords::kWindowLoad, 1, 8, 2, 9},
      {"near the last record the window is shortened", &window, 4, 10, 9, 11, 12, PotentialRecords::kWindowLoad, 1,
       4, 9, 12},
      {"pole-pole inside", &window, 2, 12, 0, 10, 0, PotentialRecords::kInWindow, 0, 0, 9, 12},
      {"one record at a time", &single, 3, 5, 0, 7, 9, PotentialRecords::kSingles, 3, 3, 0, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    const PotentialReads r0 = potentialreads();
    const long chunks = chunkcallcount();
    const float* rec[4];
    ASSERT_TRUE(s.source->fetch(s.n, s.c1, s.c2, s.p1, s.p2, rec));
    const PotentialReads r1 = potentialreads();
    EXPECT_EQ(s.source->lastload(), s.load);
    EXPECT_EQ(r1.calls - r0.calls, s.reads);
    EXPECT_EQ(r1.floats - r0.floats, int64_t{s.records} * nn);
    if (s.reads == 0) {
      EXPECT_EQ(chunkcallcount(), chunks) << "nothing read from the file";
    }
    EXPECT_EQ(s.source->first(), s.first);
    EXPECT_EQ(s.source->last(), s.last);
    // Each electrode's record, whatever served it.
    const int want[4] = {s.c1, s.n > 3 ? s.c2 : 0, s.p1, s.n > 2 ? s.p2 : 0};
    for (int k = 0; k < 4; ++k) {
      if (want[k] == 0) {
        EXPECT_EQ(rec[k], nullptr) << k;
        continue;
      }
      ASSERT_NE(rec[k], nullptr) << k;
      for (int q = 0; q < nn; ++q) EXPECT_EQ(rec[k][q], 100.0f * want[k] + q) << k << " " << q;
    }
  }

  // A file that ends early: the fetch fails and the window is empty.
  std::fclose(f);
  lsqtest::writebytes(path, file.data(), 10 * nn * 4);
  f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  PotentialRecords shortwindow(f, nn, nrec, m, buf.data());
  const float* rec[4];
  EXPECT_FALSE(shortwindow.fetch(4, 8, 6, 7, 9, rec));  // 8 records from 6 pass the end
  EXPECT_EQ(shortwindow.last(), 0);
  PotentialRecords shortsingle(f, nn, nrec, 0, buf.data());
  EXPECT_FALSE(shortsingle.fetch(4, 1, 11, 2, 3, rec));
  std::fclose(f);
}

// ---- the sort key ----------------------------------------------------------------------------------------
TEST(FemSortByElectrode, KeyIsTheSmallestElectrodeTheDatumUses) {
  const struct {
    int n, c1, c2, p1, p2, key;
  } data[] = {
      {4, 9, 5, 7, 8, 5},   // C2 counts with 4 electrodes
      {3, 6, 1, 8, 7, 6},   // C2 does not with 3
      {2, 4, 1, 11, 2, 4},  // nor C2 and P2 with 2
      {4, 12, 0, 10, 3, 3}, // a C2 of 0 does not count
      {3, 8, 0, 10, 0, 8},  // nor a P2 of 0
      {4, 2, 6, 3, 4, 2},
  };
  std::vector<int> elec, nelec;
  for (const auto& d : data) {
    elec.insert(elec.end(), {d.c1, d.c2, d.p1, d.p2});
    nelec.push_back(d.n);
  }
  const int m = static_cast<int>(nelec.size());
  std::vector<int> perm(m);
  ASSERT_EQ(sortbyelec(m, elec.data(), nelec.data(), perm.data()), 0);
  // Keys 5 6 4 3 8 2 in ascending order: data 6, 4, 3, 1, 2, 5.
  EXPECT_EQ(perm, (std::vector<int>{6, 4, 3, 1, 2, 5}));
  for (int p = 1; p < m; ++p) EXPECT_LT(data[perm[p - 1] - 1].key, data[perm[p] - 1].key);
}

// ---- failures --------------------------------------------------------------------------------------------
TEST_F(FemJacobianOnDisk, FailuresEndWithACodeAndLeaveTheCallersOrder) {
  SortedSurvey guard;
  plat::headless::setdiskfree(int64_t{1} << 40);
  survey.c1sorted = 1;
  invset.nwavenum = 2;
  FemLine l = femsurvey::femline(24, 5, fdsurvey::alllevels(5, 24, 2, 2), 3);
  l.jacpath = tmp_.file("gradarra.dat");
  const std::vector<float> refres = forward(l);
  const std::vector<unsigned char> refjac = (jacobian(l), lsqtest::filebytes(l.jacpath));
  const std::string yname = l.jacpath.substr(0, l.jacpath.size() - 2) + "Y" + l.jacpath.substr(l.jacpath.size() - 1);
  const int64_t avail = availformultiplicity(l, 3, 3);  // gradfemdbuf with m 2
  ASSERT_TRUE(mode3(l, avail));
  memlimit = limitfor(l, avail);
  int failures = 0, nostore = 0, shortreads = 0;
  for (int kind : {0, 1}) {  // allocations, then file transfers
    for (long n = 0;; ++n) {
      SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(n));
      plat::headless::cleartranscript();
      std::fill(l.appres.begin(), l.appres.end(), -1.0f);
      FwdCall& c = l.prepare(1);
      const auto [rc, allfit] = femjactest::withfailures(kind, n, [&] { return calresisfem(c); });
      // The values come back whole in the caller's order, or not at all (or
      // all 0 when the transform to space failed).
      if (l.appres != refres && l.appres != std::vector<float>(l.mdata(), 0.0f)) {
        EXPECT_EQ(l.appres, std::vector<float>(l.mdata(), -1.0f));
      }
      if (rc != 0) {
        ++failures;
        const std::vector<std::string> lines = plat::headless::texts(plat::EventKind::status);
        if (std::find(lines.begin(), lines.end(),
                      "Insufficient memory to calculate Jacobian matrix.\n Please remove other active programs from "
                      "memory\nor use the quasi-Newton option only.") != lines.end()) {
          ++nostore;
          EXPECT_EQ(rc, 1);
          EXPECT_EQ(c.jacreq, 0);
        }
        for (const auto& box : plat::headless::entries(plat::EventKind::messagebox))
          if (box.text == "Error in reading file " + yname) {
            ++shortreads;
            EXPECT_EQ(rc, 2) << "the Jacobian routine failed";
          }
      } else {
        EXPECT_EQ(l.appres, refres);
        if (c.jacreq == 1) {
          EXPECT_TRUE(lsqtest::filebytes(l.jacpath) == refjac);
        }
      }
      EXPECT_FALSE(femsurvey::workfilesleft(l.jacpath));
      if (allfit) break;
      ASSERT_LT(n, 1000) << "no end";
    }
  }
  EXPECT_GT(failures, 20);
  EXPECT_GT(nostore, 0);
  EXPECT_GT(shortreads, 0);
}

}  // namespace
