// The real cylinder modelling: four-electrode values of a homogeneous
// cylinder against the disk series integrated over the wavenumber, the
// potential matrix's symmetries, the Jacobian against perturbed models, and
// the work files and the JacobianFile through every failure.
#include "sip/cylfem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "cyltestmesh.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/survey.h"
#include "lsq/workfiles.h"
#include "platform/dialogs.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/system.h"
#include "sip/cylelec.h"

namespace {

using cyltest::Data;
using cyltest::Mesh;

bool exists(const std::string& p) {
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

class SipCylinderModelling : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    plat::headless::usefakeclock();
    quitflag = 0;
    jacpath_ = ::testing::TempDir() + "cylfem_" + std::to_string(getpid()) + "_gradarra.dat";
    std::remove(jacpath_.c_str());
  }
  void TearDown() override {
    plat::failallocsafter(-1);
    std::remove(jacpath_.c_str());
  }
  static bool workfilesgone() {
    for (const char* n : {"jtemp1.bin", "jtemp2.bin", "jtemp3.bin"})
      if (exists(workfilepath(n))) return false;
    return true;
  }
  std::vector<float> jacobian(const Data& d) const {
    std::vector<float> j(static_cast<size_t>(d.f.mdata) * d.f.nblocks);
    EXPECT_EQ(loadjacob(jacpath_.c_str(), j.data(), d.f.mdata, d.f.nblocks), 0);
    return j;
  }
  std::string jacpath_;
};

// Wenner a = 1 to 4 and dipole-dipole n = 1 to 3 (a = 1) round 24 electrodes
// against the transfer resistances of the disk series (1 ohm.m, radius
// 2.5): every modelled value is the resistance itself, of its sign.
// Measured: Wenner 0.971, 0.998, 1.004, 1.005 and dipole-dipole 0.958,
// 0.986, 1.001 of the series (the closest electrodes lowest); bound 6 %.
// The finite elements alone are within 0.6 % at these wavenumbers
// (SipCylinderElements); the rest is the transform of 15 wavenumbers, which
// stops at the last one. One potential matrix serves both arrays.
TEST_F(SipCylinderModelling, FourElectrodeValuesMatchTheIntegratedDiskSeries) {
  const Mesh mesh(24);
  Data wenner(mesh, kWenner, {1, 3, 7, 10}, {1, 2, 3, 4}, {1, 1, 1, 1}, 2.5f);
  Data dd(mesh, kDipoleDipole, {2, 5, 20}, {1, 1, 1}, {1, 2, 3}, 2.5f);
  std::vector<float> sigma(static_cast<size_t>(mesh.nblocks()), 1.0f), v(24 * 24);
  std::vector<int> nodes(24);
  ASSERT_EQ(femcyl(wenner.f, sigma.data(), v.data(), nodes.data()), 0);
  for (Data* d : {&wenner, &dd}) {
    std::vector<float> app(static_cast<size_t>(d->f.mdata));
    cylelecfem(d->f.array, d->f.mdata, d->x.data(), d->a.data(), d->nf.data(), d->elec.data(), d->factor.data(), 24);
    calappcyl(d->factor.data(), 24, v.data(), app.data(), d->f.mdata, d->x.data(), d->a.data(), d->nf.data(),
              d->f.array);
    std::vector<std::array<int, 4>> readings;
    for (int i = 0; i < d->f.mdata; ++i) {
      const int* e = &d->elec[4 * static_cast<size_t>(i)];
      readings.push_back({e[0], e[1], e[2], e[3]});
    }
    const std::vector<double> want = cyltest::diskresistances(24, readings, 1.0, 2.5);
    for (size_t i = 0; i < want.size(); ++i)
      EXPECT_NEAR(app[i] / want[i], 1.0, 0.06) << "array " << d->f.array << " datum " << i;
  }
}

// The potential matrix of a homogeneous cylinder: symmetric, zero diagonal,
// a function of the angular distance only (to 2e-5 relative: the mesh's
// float coordinates and the rounding of the natural order), and halved
// exactly when the radius doubles.
TEST_F(SipCylinderModelling, PotentialMatrixDependsOnTheAngleOnlyAndScalesWithTheRadius) {
  const Mesh mesh(12);
  Data d1(mesh, kWenner, {1}, {1}, {1}, 1.0f), d2(mesh, kWenner, {1}, {1}, {1}, 2.0f);
  std::vector<float> sigma(static_cast<size_t>(mesh.nblocks()), 0.5f);
  std::vector<float> v1(144, -1), v2(144, -1);
  std::vector<int> nodes(12);
  ASSERT_EQ(femcyl(d1.f, sigma.data(), v1.data(), nodes.data()), 0);
  ASSERT_EQ(femcyl(d2.f, sigma.data(), v2.data(), nodes.data()), 0);
  for (int e = 1; e <= 12; ++e) EXPECT_EQ(nodes[static_cast<size_t>(e - 1)], electrodenode(e, mesh.r));
  auto at = [](const std::vector<float>& v, int i, int j) { return v[static_cast<size_t>((i - 1) + 12 * (j - 1))]; };
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(at(v1, i, i), 0.0f);
    for (int j = 1; j <= 12; ++j) {
      EXPECT_EQ(at(v1, i, j), at(v1, j, i));
      EXPECT_EQ(at(v2, i, j), at(v1, i, j) / 2) << i << " " << j;
      if (i == j) continue;
      const int i1 = i % 12 + 1, j1 = j % 12 + 1;
      EXPECT_NEAR(at(v1, i1, j1) / at(v1, i, j), 1.0, 2e-5) << i << " " << j;
      EXPECT_GT(at(v1, i, j), 0.0f);
    }
  }
  // Farther electrodes see a smaller potential (up to the opposite one).
  for (int j = 2; j < 7; ++j) EXPECT_GT(at(v1, 1, j), at(v1, 1, j + 1)) << j;
}

// The Jacobian against central differences of blocks changed by 1 % (outer
// ring by electrode 1, a middle ring, the central disk) and by 20 % (the
// central disk, whose 1 % change lies within the noise of the float solves,
// measured at 1e-5 on these values of 0.05 to 0.5 ohm), and the sum of
// each row against the datum's value. Bound: 8 % of the difference quotient
// plus 1.3e-5 / change.
// Trapezoid weights against the spline of the values give a common scale of
// the row sums: measured 1.027 to 1.041; bound 1 +- 5 %.
TEST_F(SipCylinderModelling, JacobianMatchesPerturbationsAndSumsToTheValues) {
  const Mesh mesh(8);
  Data d(mesh, kWenner, {1, 2, 7}, {1, 2, 1}, {1, 1, 1});
  Data dd(mesh, kDipoleDipole, {8, 3}, {1, 1}, {2, 1});
  const int mid = mesh.r / 2, centre = (mesh.r - 1) * mesh.s + 3;
  const struct {
    int block;
    double h;  // ln of the change
  } changes[] = {{0, 0.01}, {(mid - 1) * mesh.s + 5, 0.01}, {centre, 0.01}, {centre, 0.2}};
  for (Data* data : {&d, &dd}) {
    SCOPED_TRACE(testing::Message() << "array " << data->f.array);
    std::vector<float> res(static_cast<size_t>(mesh.nblocks()));
    for (int b = 0; b < mesh.nblocks(); ++b) res[static_cast<size_t>(b)] = 2.0f + 0.5f * std::sin(0.7f * b);
    std::vector<float> app(static_cast<size_t>(data->f.mdata)), up(app.size()), down(app.size());
    data->f.jacpath = jacpath_.c_str();
    data->f.jacreq = 1;
    ASSERT_EQ(calresfemcyl(data->f, res.data(), app.data()), 0);
    EXPECT_TRUE(workfilesgone());
    const std::vector<float> jac = jacobian(*data);
    data->f.jacreq = 0;
    for (int i = 0; i < data->f.mdata; ++i) {
      double sum = 0;
      for (int b = 0; b < mesh.nblocks(); ++b) sum += jac[static_cast<size_t>(b) * data->f.mdata + i];
      EXPECT_NEAR(sum / app[static_cast<size_t>(i)], 1.0, 0.05) << i;
    }
    for (const auto& ch : changes) {
      std::vector<float> r2 = res;
      r2[static_cast<size_t>(ch.block)] = static_cast<float>(res[static_cast<size_t>(ch.block)] * std::exp(ch.h));
      ASSERT_EQ(calresfemcyl(data->f, r2.data(), up.data()), 0);
      r2[static_cast<size_t>(ch.block)] = static_cast<float>(res[static_cast<size_t>(ch.block)] * std::exp(-ch.h));
      ASSERT_EQ(calresfemcyl(data->f, r2.data(), down.data()), 0);
      for (int i = 0; i < data->f.mdata; ++i) {
        const double fd = (up[static_cast<size_t>(i)] - down[static_cast<size_t>(i)]) / (2 * ch.h);
        const double j = jac[static_cast<size_t>(ch.block) * data->f.mdata + i];
        EXPECT_NEAR(j, fd, 0.08 * std::fabs(fd) + 1.3e-5 / ch.h)
            << "block " << ch.block << " h " << ch.h << " datum " << i;
      }
    }
  }
}

// Every allocation of a call with the Jacobian failing in turn, and a block
// of negative resistivity by electrode 1: the message, a non-zero result, no
// work file left, and the JacobianFile written once its array was had.
TEST_F(SipCylinderModelling, FailuresRemoveTheWorkFilesAndStillWriteTheJacobian) {
  const Mesh mesh(8, 4);
  Data d(mesh, kWenner, {1, 3}, {1, 2}, {1, 1});
  d.f.jacpath = jacpath_.c_str();
  d.f.jacreq = 1;
  std::vector<float> res(static_cast<size_t>(mesh.nblocks()), 10.0f), app(2);
  ASSERT_EQ(calresfemcyl(d.f, res.data(), app.data()), 0);
  const std::vector<float> ref = app;
  const size_t jacbytes = sizeof(float) * 2 * static_cast<size_t>(mesh.nblocks());
  int failures = 0;
  for (long n = 0;; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n);
    plat::headless::cleartranscript();
    std::remove(jacpath_.c_str());
    const long before = plat::workalloccount();
    plat::failallocsafter(n);
    const int rc = calresfemcyl(d.f, res.data(), app.data());
    plat::failallocsafter(-1);
    EXPECT_TRUE(workfilesgone());
    if (plat::workalloccount() - before <= n) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(app, ref);
      break;
    }
    ++failures;
    EXPECT_EQ(rc, kCylNoMemory);
    const auto boxes = plat::headless::entries(plat::EventKind::messagebox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Insufficient memory!.");
    EXPECT_EQ(boxes[0].caption, "Error Message");
    EXPECT_EQ(boxes[0].flags & plat::kMbIconWarning, plat::kMbIconWarning);
    // The first three buffers are the entry's; the Jacobian's array is the fourth.
    if (n >= 4) { EXPECT_EQ(plat::filesize(jacpath_.c_str()), static_cast<int64_t>(jacbytes)); }
    ASSERT_LT(n, 100);
  }
  EXPECT_GT(failures, 10);

  plat::headless::cleartranscript();
  std::remove(jacpath_.c_str());
  res[0] = -0.01f;  // the block centred on electrode 1
  const int rc = calresfemcyl(d.f, res.data(), app.data());
  EXPECT_GT(rc, 0);
  const auto boxes = plat::headless::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Error in envfac");
  EXPECT_TRUE(workfilesgone());
  EXPECT_EQ(plat::filesize(jacpath_.c_str()), static_cast<int64_t>(jacbytes));
}

// The progress lines of a call with the Jacobian: every wavenumber's line,
// then its " J" line.
TEST_F(SipCylinderModelling, ProgressShowsEveryWavenumberAndItsJacobianPass) {
  const Mesh mesh(8, 3);
  Data d(mesh, kWenner, {1}, {1}, {1});
  d.f.jacpath = jacpath_.c_str();
  d.f.jacreq = 1;
  std::vector<float> res(static_cast<size_t>(mesh.nblocks()), 1.0f), app(1);
  ASSERT_EQ(calresfemcyl(d.f, res.data(), app.data()), 0);
  const std::vector<std::string> lines = plat::headless::texts(plat::EventKind::status);
  std::vector<std::string> plain, jpass;
  for (const std::string& l : lines) (l.size() > 2 && l.substr(l.size() - 2) == " J" ? jpass : plain).push_back(l);
  ASSERT_EQ(plain.size(), 15u);
  EXPECT_EQ(plain[0], "Finite-Element Calculations -   0.0% completed");
  EXPECT_EQ(plain[14], "Finite-Element Calculations -  93.3% completed");
  EXPECT_EQ(jpass.size(), 30u);
  EXPECT_EQ(jpass[1], "Finite-Element Calculations -   0.0% completed J");
}

}  // namespace
