// Jacobian and Hessian work files: layout, round trips and failure codes.
#include "lsq/workfiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/progress.h"
#include "lsqtestutil.h"
#include "platform/platform.h"
#include "state/inversionsettings.h"

namespace {

using lsqtest::filebytes;
using lsqtest::TempFolder;

// Compares raw bytes with memcmp, not float values, because -0.0f == 0.0f holds and a lost sign
// would otherwise go unnoticed.
TEST(LsqWorkFiles, JacobianRoundTripIsByteIdentical) {
  TempFolder dir;
  const std::string path = dir.file("gradarra.dat");
  const int mdata = 37, n = 11;
  std::vector<float> jac = lsqtest::randomfloats(mdata * n, 7);
  jac[5] = -0.0f;  // the sign of zero survives too
  ASSERT_EQ(savejacob(path.c_str(), jac.data(), mdata, n), 0);

  std::vector<unsigned char> bytes = filebytes(path);
  // The file is bare 4-byte floats with no header: 37 x 11 = 407 values, 1628 bytes. The size must
  // be asserted first, since the memcmp below takes its length from the file and would read past
  // jac if the file were longer.
  ASSERT_EQ(bytes.size(), jac.size() * 4);
  EXPECT_EQ(std::memcmp(bytes.data(), jac.data(), bytes.size()), 0);

  // One element more than the matrix needs; its 99 is a sentinel that a load running too far would
  // overwrite.
  std::vector<float> back(jac.size() + 1, 99.0f);
  ASSERT_EQ(loadjacob(path.c_str(), back.data(), mdata, n), 0);
  EXPECT_EQ(std::memcmp(back.data(), jac.data(), jac.size() * 4), 0);
  EXPECT_EQ(back.back(), 99.0f);  // nothing beyond the matrix is written
}

TEST(LsqWorkFiles, EmptyJacobianGivesEmptyFile) {
  TempFolder dir;
  const std::string path = dir.file("gradarra.dat");
  // Old content is put there first, so an empty result shows that saving zero values still
  // truncates the file.
  lsqtest::writebytes(path, "old", 3);
  // With mdata 0 there are 0 x 5 = 0 values, so a null matrix pointer is acceptable.
  EXPECT_EQ(savejacob(path.c_str(), nullptr, 0, 5), 0);
  EXPECT_TRUE(filebytes(path).empty());
}

// Element (i, k) of a 3 x 3 symmetric matrix holds 10 max(i, k) + min(i, k).
double element3(int i, int k) { return i < k ? 10.0 * k + i : 10.0 * i + k; }

TEST(LsqWorkFiles, PackedHessianOfOrderThreeIsWrittenByRows) {
  TempFolder dir;
  const std::string path = dir.file("hessarra.dat");
  std::vector<double> packed(6);
  // Indices are 1-based while packedupper gives a 0-based offset: row 1 fills offsets 0 to 2, row
  // 2 fills 3 and 4, row 3 fills 5.
  for (int i = 1; i <= 3; ++i)
    for (int k = i; k <= 3; ++k) packed[packedupper(i, k, 3)] = element3(i, k);
  ASSERT_EQ(savehess(path.c_str(), packed.data(), 3), 0);
  std::vector<unsigned char> bytes = filebytes(path);
  ASSERT_EQ(bytes.size(), 48u);
  double got[6];
  std::memcpy(got, bytes.data(), 48);
  // (1,1), (1,2), (1,3), (2,2), (2,3), (3,3)
  const double upper[6] = {11, 21, 31, 22, 32, 33};
  for (int v = 0; v < 6; ++v) EXPECT_EQ(got[v], upper[v]) << "value " << v;

  // The lower form of the same matrix: (1,1), (2,1), (2,2), (3,1), (3,2), (3,3).
  std::vector<double> lower(6);
  // Checks the index function alone, without a file. The two forms differ only at offsets 2 and 3,
  // which hold 31, 22 in the upper form and 22, 31 here.
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= i; ++k) lower[packedlower(i, k)] = element3(i, k);
  const double expectlower[6] = {11, 21, 22, 31, 32, 33};
  for (int v = 0; v < 6; ++v) EXPECT_EQ(lower[v], expectlower[v]) << "value " << v;

  std::vector<double> back(6, 0.0);
  ASSERT_EQ(loadhess(path.c_str(), back.data(), 3), 0);
  EXPECT_EQ(back, packed);
}

TEST(LsqWorkFiles, ShortFilesGiveCodeOneWithTheCounts) {
  TempFolder dir;
  const std::string jpath = dir.file("gradarra.dat");
  const std::string hpath = dir.file("hessarra.dat");
  // One value short of the 3 x 2 matrix asked for below. The status text counts values, not bytes,
  // as read/expected, hence 5/6.
  std::vector<float> five(5, 1.0f);
  lsqtest::writebytes(jpath, five.data(), 5 * 4);
  std::vector<float> jac(6);
  EXPECT_EQ(loadjacob(jpath.c_str(), jac.data(), 3, 2), 1);
  EXPECT_EQ(std::string(currentstatustext()),
            "Error in reading Jacobian matrix file " + jpath + ". 5/6");

  std::vector<double> two(2, 1.0);
  lsqtest::writebytes(hpath, two.data(), 2 * 8);
  std::vector<double> packed(6);
  // Order 3 needs 3 * 4 / 2 = 6 packed values and the file holds two.
  EXPECT_EQ(loadhess(hpath.c_str(), packed.data(), 3), 1);
  EXPECT_EQ(std::string(currentstatustext()),
            "Error in reading Hessian matrix file " + hpath + ". 2/6");
}

TEST(LsqWorkFiles, FullDiskGivesCodeOneOnSave) {
  // On Linux this device opens normally but every write to it fails for lack of space, so the
  // saves get past opening and return 1, not 2.
  if (std::FILE* probe = std::fopen("/dev/full", "wb")) {
    std::fclose(probe);
  } else {
    GTEST_SKIP() << "no /dev/full";
  }
  std::vector<float> jac(1000, 2.0f);
  EXPECT_EQ(savejacob("/dev/full", jac.data(), 100, 10), 1);
  // rfind with position 0 tests for a prefix; the count that ends the message is left open here.
  EXPECT_EQ(std::string(currentstatustext()).rfind("Error in saving Jacobian matrix file /dev/full. ", 0), 0u);
  std::vector<double> packed(packedsize(4), 1.0);
  EXPECT_EQ(savehess("/dev/full", packed.data(), 4), 1);
  // Ten doubles are only 80 bytes, which a stdio buffer can hold, yet the expected count of saved
  // values is 0.
  EXPECT_EQ(std::string(currentstatustext()), "Error in saving Hessian matrix file /dev/full. 0/10");
}

// The parent folder does not exist, so creating fails as well as opening. Code 2 means the file
// was never opened, code 1 that it was opened but the transfer fell short.
TEST(LsqWorkFiles, MissingFolderGivesCodeTwo) {
  TempFolder dir;
  const std::string path = dir.file("nofolder/gradarra.dat");
  std::vector<float> jac(4, 1.0f);
  std::vector<double> packed(3, 1.0);
  struct Case {
    const char* id;
    std::function<int()> call;
    const char* text;
  };
  const Case cases[] = {
      {"savejacob", [&] { return savejacob(path.c_str(), jac.data(), 2, 2); },
       "Error in creating Jacobian matrix file "},
      {"loadjacob", [&] { return loadjacob(path.c_str(), jac.data(), 2, 2); },
       "Error in opening Jacobian matrix file "},
      {"savehess", [&] { return savehess(path.c_str(), packed.data(), 2); },
       "Error in creating Hessian matrix file "},
      {"loadhess", [&] { return loadhess(path.c_str(), packed.data(), 2); },
       "Error in opening Hessian matrix file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.call(), 2);
    // The status text is read straight after its own call, before the next case can replace it.
    EXPECT_EQ(std::string(currentstatustext()), c.text + path + ".");
  }
}

}  // namespace

namespace {

TEST(LsqWorkFilesPriority, RaisedOnlyWhenAskedAndSetBackToNormal) {
  lsqtest::SettingsGuard settings;
  const std::vector<float> jac(4, 1.0f);
  lsqtest::TempFolder dir;
  const std::string path = dir.file("gradarra.dat");
  // Besides probing for permission, this leaves the process in the high class, the starting point
  // of the first case.
  if (!plat::setpriorityclass(plat::kPriorityHigh)) GTEST_SKIP() << "the system refuses a higher priority";
  // priority 0: the class the process has is left alone.
  invset.priority = 0;
  invset.priorityclass = plat::kPriorityHigh;
  EXPECT_EQ(savejacob(path.c_str(), jac.data(), 2, 2), 0);
  EXPECT_EQ(plat::getpriorityclass(), plat::kPriorityHigh);
  // priority 1: raised for the call and set to the normal class at its end,
  // also after a failure.
  invset.priority = 1;
  EXPECT_EQ(savejacob(path.c_str(), jac.data(), 2, 2), 0);
  EXPECT_EQ(plat::getpriorityclass(), plat::kPriorityNormal);
  // The previous call left the normal class, so it is raised again; otherwise the check after the
  // failing load would prove nothing.
  plat::setpriorityclass(plat::kPriorityHigh);
  // The null buffer is never filled, because the missing file ends the load at opening.
  EXPECT_EQ(loadjacob(dir.file("missing").c_str(), nullptr, 2, 2), 2);
  EXPECT_EQ(plat::getpriorityclass(), plat::kPriorityNormal);
  // EXPECT failures do not stop the test, so this resets the process-wide class for later tests
  // even when a check above failed.
  plat::setpriorityclass(plat::kPriorityNormal);
}

}  // namespace
