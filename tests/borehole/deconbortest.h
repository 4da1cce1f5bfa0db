// The fixture of the cross-borehole driver tests: a data set of surface
// electrodes and boreholes laid out by setmodelbor4, a stand-in modelling
// that counts its calls, and the checks of the end of every run.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "borehole/bore4run.h"
#include "borehole/boreholemodel.h"
#include "borehole/calresisbor.h"
#include "data/capacities.h"
#include "data/progress.h"
#include "data/readertestutil.h"
#include "data/filedialogs.h"
#include "data/servicestestutil.h"
#include "data/tracelog.h"
#include "invert/drivers.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "platform/uitest_fixture.h"
#include "state/inversionsettings.h"
#include "state/mainframe.h"

namespace deconbortest {


namespace hl = plat::headless;

inline std::vector<unsigned char> bytesof(const std::string& path) {
  std::vector<unsigned char> b;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    int ch;
    while ((ch = std::fgetc(f)) != EOF) b.push_back(static_cast<unsigned char>(ch));
    std::fclose(f);
  }
  return b;
}
inline float floatat(const std::vector<unsigned char>& b, size_t at) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(b[at + k]) << (8 * k);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// The run state of one deconbor4 call on a data set, for its steps taken
// one by one.
struct Bore4Run {
  InversionRun c;
  Bore4DriverRun r;
  explicit Bore4Run(const InversionRun& call) : c(call), r(c) {
    r.mdata = r.s.mdata;
    r.nblocks = boreholemodel.nblocks;
  }
};

class Deconbor : public uitest::UiFixture {
 protected:
  servicestest::ScratchFolder work;
  SurveyData s;
  std::vector<float> sens;
  float avg = -1, misfit = -1;
  int senscomputed = 0;
  std::string results;
  int calls = 0;
  std::vector<std::vector<float>> resists;  // block resistivities of each modelling call
  std::vector<int> jacreqs;

  void SetUp() override {
    UiFixture::SetUp();
    ASSERT_TRUE(registerprogressclasses());
    ASSERT_TRUE(createprogresswindows(main));
    hl::setforeground(main);
    setinvdefaults(invset);
    invset.nodesper = 2;
    invset.boremodel = 0;
    mainframe = MainFrame{};
    mainframe.mainwnd = main;
    mainframe.workfiles.dumpcorn = work.file("dumpcorn.xxx");
    traceflag = 0;
    quitflag = nextflag = 0;
    ASSERT_EQ(allocsurvey(s, readertest::testcapacity()), 0);
    // The stand-in modelling: every datum at the block value of block 1, and
    // a Jacobian whose row of block i is (i + 1) / 100 for every datum.
    boremodellinghook = [this](BoreholeForward& f) {
      ++calls;
      resists.emplace_back(f.resist, f.resist + f.nblocks);
      jacreqs.push_back(f.jacreq);
      for (int i = 0; i < f.mdata; ++i) f.appres[i] = f.resist[0];
      if (f.jacreq) {
        std::FILE* out = std::fopen(f.jacpath, "wb");
        for (int b = 0; b < f.nblocks; ++b)
          for (int i = 0; i < f.mdata; ++i) {
            const float v = static_cast<float>(b + 1) / 100.0f;
            std::fwrite(&v, 4, 1, out);
          }
        std::fclose(out);
      }
      return 0;
    };
  }
  void TearDown() override {
    boremodellinghook = nullptr;
    destroyprogresswindows();
    mainframe = MainFrame{};
    quitflag = nextflag = 0;
    UiFixture::TearDown();
  }

  // Surface electrodes at x 0 .. surface - 1, boreholes at xs with
  // electrodes at depths 1 .. n (the last borehole's depths times depthlast),
  // pole-pole data between every pair of the first and last borehole and
  // from every surface electrode to the first borehole's top electrode.
  void survey(int surface, std::vector<float> xs, int n, float depthlast = 1.0f) {
    s.earray = kCrossBorehole;
    s.unitspac = 1.0f, s.xfirst = 0.0f;
    s.nsurfelec = surface;
    for (int i = 0; i < surface; ++i) s.xsurf[i] = static_cast<float>(i), s.zsurf[i] = 0;
    const int nb = static_cast<int>(xs.size());
    s.nbore = nb;
    s.nbelec1 = s.nbelec2 = n;
    s.nbelectot = nb * n;
    for (int b = 0; b < nb; ++b) {
      s.nbelec[b] = n;
      const float f = b == nb - 1 ? depthlast : 1.0f;
      for (int k = 0; k < n; ++k) s.xbore[b * n + k] = xs[b], s.zbore[b * n + k] = f * static_cast<float>(k + 1);
    }
    const int last = (nb - 1) * n;
    int d = 0;
    auto datum = [&](float xa, float za, float xb, float zb) {
      s.nelec[d] = 2;
      s.xc1[d] = xa, s.zc1[d] = za, s.xp1[d] = xb, s.zp1[d] = zb;
      s.ares[d] = 100.0f + static_cast<float>(d % 7);
      ++d;
    };
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) datum(xs[0], s.zbore[a], xs[nb - 1], s.zbore[last + b]);
    for (int i = 0; i < surface; ++i) datum(static_cast<float>(i), 0, xs[0], 1);
    s.mdata = d;
    s.ares[d] = 100.0f;  // the start resistivity after the last datum
    ASSERT_EQ(setmodelbor4(s, invset.boremodel), 0);
  }
  void survey(int surface, float x1, float x2, int n, float depth2 = 1.0f) { survey(surface, {x1, x2}, n, depth2); }
  InversionRun call(int drawblocks) {
    sens.assign(2 * static_cast<size_t>(boreholemodel.nblocks), -1.0f);
    InversionRun c;
    c.data = &s;
    c.settings = invset;
    c.jacfile = work.file("gradarra.dat");
    c.hessfile = work.file("hessarra.dat");
    c.jacnewfile = work.file("gradnew.dat");
    c.resultfile = &results;
    c.sensonly = 1;
    c.drawblocks = drawblocks;
    c.hwnd = main;
    c.hdc = plat::getdc(main);
    c.finalrms = &misfit;
    c.senscomputed = &senscomputed;
    c.avgsens = &avg;
    c.blocksens = sens.data();
    return c;
  }
  // A batch job's inversion (no dialog), its results file in the work folder.
  InversionRun inversion() {
    InversionRun c = call(0);
    c.sensonly = 0;
    c.batchjobs = 1;
    results = work.file("job.inv");
    return c;
  }
  // The mesh the driver lays out, built here from the same layout.
  BoreholeModel mesh(BoreholeMeshKind kind = BoreholeMeshKind::twoborehole) const {
    BoreholeModel m = boreholemodel;
    setmeshbor(boreholeelectrodes(s), invset.nodesper, invset.boremodel, kind, 0, nullptr, m);
    return m;
  }
  // Two regions over the first layer: the first covers block 1 whole, the
  // second block 1's left half and block 3's left half.
  void overlappingregions() {
    const BoreholeModel m = mesh();
    auto cx = [&](int b, int j) { return m.cornerx[4 * static_cast<size_t>(b) + j]; };
    auto cz = [&](int b, int j) { return m.cornerz[4 * static_cast<size_t>(b) + j]; };
    const float left = cx(0, 0) - 0.5f, right = cx(0, 2), top = cz(0, 0) - 0.5f, bottom = cz(0, 1);
    const float half0 = 0.5f * (cx(0, 0) + cx(0, 3));
    const float r1[4][2] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    const float r2[4][2] = {{cx(0, 0), top}, {cx(0, 0), bottom}, {half0, bottom}, {half0, top}};
    s.nregions = 3;
    for (int v = 0; v < 4; ++v) {
      s.regx[v] = r1[v][0], s.regz[v] = r1[v][1];
      s.regx[4 + v] = r2[v][0], s.regz[4 + v] = r2[v][1];
    }
    const float half2 = 0.5f * (cx(2, 0) + cx(2, 3));
    const float r3[4][2] = {{cx(2, 0), top}, {cx(2, 0), bottom}, {half2, bottom}, {half2, top}};
    for (int v = 0; v < 4; ++v) s.regx[8 + v] = r3[v][0], s.regz[8 + v] = r3[v][1];
    s.regnvert[0] = s.regnvert[1] = s.regnvert[2] = 4;
    s.regres[0] = 50.0f, s.regres[1] = 400.0f, s.regres[2] = 400.0f;
    s.regweight[0] = s.regweight[1] = s.regweight[2] = 1.0f;
  }
  bool ended() const {
    return !plat::iswindowvisible(statuswnd.wnd) && !plat::iswindowvisible(quitwnd.wnd) &&
           !plat::iswindowvisible(nextwnd.wnd) && quitflag == 0 && nextflag == 0;
  }
  bool drawn(const std::string& text) const {
    for (const std::string& t : hl::texts(plat::EventKind::text))
      if (t == text) return true;
    return false;
  }
};

}  // namespace deconbortest
