// Helpers of the results-file tests: small data sets and model layouts built
// by hand with the writer calls on them, results files and the hand-written
// golden files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/numeric.h"
#include "data/readertestutil.h"
#include "data/resultstext.h"
#include "data/servicestestutil.h"
#include "data/survey.h"
#include "forward/handlayout.h"
#include "forward/modelgeometry.h"
#include "invert/resultsfile.h"
#include "platform/system.h"

namespace resultstest {

using Scratch = servicestest::ScratchFolder;

using servicestest::filebytes;
inline std::string filetext(const std::string& path) {
  const std::vector<unsigned char> b = filebytes(path);
  return std::string(b.begin(), b.end());
}
// A golden file of tests/fixtures/results.
inline std::string golden(const std::string& name) {
  return filetext(std::string(KAL_FIXTURES_DIR "/results/").append(name));
}
// Creates the file empty, as the driver does when the name is chosen.
inline void createempty(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
}
// Writes text as the whole file.
inline void spitfile(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// The work file beside path in which a data part waits for the first
// block (".<name>.<k>.part"); empty when there is none.
inline std::string waitingfile(const std::string& path) {
  const std::filesystem::path p(path);
  const std::string head = "." + p.filename().string() + ".", tail = ".part";
  const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string n = e.path().filename().string();
    if (n.size() > head.size() + tail.size() && n.rfind(head, 0) == 0 &&
        n.compare(n.size() - tail.size(), tail.size(), tail) == 0)
      return e.path().string();
  }
  return std::string();
}
// The text of the data part waiting beside path for its first block; its
// work file then goes, as at the end of a run that wrote no block.
inline std::string waitingdatapart(const std::string& path) {
  const std::string work = waitingfile(path);
  std::string text = work.empty() ? std::string() : filetext(work);
  dropunfinishedresults(path);
  return text;
}
// Puts the data part waiting beside path at path itself: a file of the data
// part alone, as the readers are given one.
inline void keepdatapart(const std::string& path) { spitfile(path, waitingdatapart(path)); }

// A datum of a standard array: first electrode (1-based), spacing in unit
// spacings, n factor, the stored value of each series.
struct StdDatum {
  int first;
  int spacing;
  float n;
  std::vector<float> values;
};
// A datum of the general array: stored x, z (unit spacings, x from xfirst)
// of C1, C2 (4 electrodes only), P1, P2 (3 or 4 only), and its values.
struct GenDatum {
  int nelec;
  std::vector<float> xz;
  std::vector<float> values;
};

// A data set of a few datum points with its model layout.
struct SmallRun {
  SurveyData s;
  ModelGeometry g;

  explicit SmallRun(int maxtimes = 3) {
    Capacities cap = readertest::testcapacity();
    cap.maxtimes = maxtimes;
    EXPECT_EQ(allocsurvey(s, cap), 0);
    EXPECT_EQ(allocmodelgeometry(g, 6, 40, 200), 0);
  }

  void head(const char* title, int earray, float unitspac, float xfirst) {
    std::snprintf(s.title, sizeof s.title, "%s", title);
    s.earray = s.earray2 = earray;
    s.unitspac = unitspac;
    s.xfirst = xfirst;
  }
  void standard(const std::vector<StdDatum>& data) {
    s.mdata = static_cast<int>(data.size());
    s.ntime = static_cast<int>(data[0].values.size());
    for (size_t i = 0; i < data.size(); ++i) {
      s.firstelec[i] = data[i].first;
      s.spacunits[i] = data[i].spacing;
      s.nfac[i] = data[i].n;
      for (size_t k = 0; k < data[i].values.size(); ++k) s.ares[k * data.size() + i] = data[i].values[k];
    }
  }
  void general(const std::vector<GenDatum>& data) {
    s.mdata = static_cast<int>(data.size());
    s.ntime = static_cast<int>(data[0].values.size());
    for (size_t i = 0; i < data.size(); ++i) {
      const GenDatum& d = data[i];
      s.nelec[i] = d.nelec;
      size_t at = 0;
      auto take = [&](std::vector<float>& x, std::vector<float>& z) {
        x[i] = d.xz[at++];
        z[i] = d.xz[at++];
      };
      take(s.xc1, s.zc1);
      if (d.nelec == 4) take(s.xc2, s.zc2);
      take(s.xp1, s.zp1);
      if (d.nelec >= 3) take(s.xp2, s.zp2);
      for (size_t k = 0; k < d.values.size(); ++k) s.ares[k * data.size() + i] = d.values[k];
    }
  }
  // The time unit and the intervals of series 2, 3, ...
  void timeseries(const char* unit, const std::vector<float>& intervals) {
    std::snprintf(s.tunit, sizeof s.tunit, "%s", unit);
    for (size_t k = 0; k < intervals.size(); ++k) s.tsec[k + 1] = intervals[k];
  }
  // Calls of the two writers on this set and layout.
  PrintResCall res(const std::string& path, int iteration) const {
    PrintResCall c;
    c.path = path.c_str();
    c.s = &s;
    c.g = &g;
    c.iteration = iteration;
    c.ntime = s.ntime;
    return c;
  }
  PrintResIpCall resip(const std::string& path, int iteration) const {
    PrintResIpCall c;
    c.path = path.c_str();
    c.s = &s;
    c.g = &g;
    c.iteration = iteration;
    return c;
  }
  // Layers by hand (modeltest::handlayers) in columns of 12 closed by 40.
  void layers(const std::vector<float>& bottoms, const std::vector<std::vector<float>>& inner) {
    modeltest::handlayers(g, 12, 40.0f, bottoms, inner);
  }
};

// A results file created empty, as the driver does when the name is chosen,
// in a folder of its own.
struct EmptyFile {
  Scratch dir;
  std::string path = dir.file("run.inv");
  EmptyFile() { createempty(path); }
};

// Restores the write hook of the file layer.
struct WriteHookGuard {
  ~WriteHookGuard() { plat::failwritesafter(-1); }
};

// A writer whose writes fail after each count of bytes in cuts, appending to
// a file that holds before: it must report the failure (1) and leave before
// and the first bytes of full, those that reached the file.
template <class Write>
void expectcutwrites(const std::string& before, const std::string& full, const std::vector<size_t>& cuts,
                     Write write) {
  WriteHookGuard guard;
  for (const size_t n : cuts) {
    SCOPED_TRACE(n);
    EmptyFile f;
    {
      std::FILE* out = std::fopen(f.path.c_str(), "wb");
      ASSERT_NE(out, nullptr);
      std::fputs(before.c_str(), out);
      std::fclose(out);
    }
    plat::failwritesafter(static_cast<int64_t>(n));
    const int result = write(f.path);
    plat::failwritesafter(-1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(filetext(f.path), before + full.substr(0, n));
  }
}

}  // namespace resultstest
