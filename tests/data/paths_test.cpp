// Path helpers: joining, splitting, and the folders of the program's own files
// and of its work files.
#include "data/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system.h"
#include "servicestestutil.h"

namespace {

TEST(PathHelpers, JoinAddsOneSeparator) {
  struct Row {
    const char* folder;
    const char* name;
    const char* path;
  } const rows[] = {
      {"/data", "x.dat", "/data/x.dat"},
      {"/data/", "x.dat", "/data/x.dat"},
      {"/", "x.dat", "/x.dat"},
      {"relative/dir", "x.dat", "relative/dir/x.dat"},
      {"", "x.dat", "x.dat"},  // the current folder, never the root
  };
  for (const Row& r : rows) EXPECT_EQ(joinpath(r.folder, r.name), r.path) << r.folder;
}

TEST(PathHelpers, SplitGivesEmptyDriveFolderNameAndExtension) {
  struct Row {
    const char* path;
    const char* folder;
    const char* name;
    const char* ext;
  } const rows[] = {
      {"/home/user/line1.dat", "/home/user/", "line1", ".dat"},
      {"line1.dat", "", "line1", ".dat"},
      {"/a.b/c", "/a.b/", "c", ""},
      {"/x/archive.tar.gz", "/x/", "archive.tar", ".gz"},
      {"/x/.profile", "/x/", ".profile", ""},
      {"/x/", "/x/", "", ""},
  };
  for (const Row& r : rows) {
    const PathParts p = splitpath(r.path);
    EXPECT_EQ(p.drive, "") << r.path;
    EXPECT_EQ(p.folder, r.folder) << r.path;
    EXPECT_EQ(p.name, r.name) << r.path;
    EXPECT_EQ(p.ext, r.ext) << r.path;
    EXPECT_EQ(p.folder + p.name + p.ext, r.path) << r.path;
  }
}

TEST(PathHelpers, NewExtensionReplacesOnlyTheFileNamesLastExtension) {
  const char* rows[][3] = {
      {"/data/line1.inv", "_appres", "/data/line1_appres"},
      {"line1.INV", ".xyz", "line1.xyz"},
      {"a.b.inv", ".xyz", "a.b.xyz"},
      {"/data/my.dir/line1", ".xyz", "/data/my.dir/line1.xyz"},
      {"/x/.profile", ".xyz", "/x/.xyz"},  // a leading dot is cut like any other
      {"", ".xyz", ".xyz"},
  };
  for (const auto& r : rows) EXPECT_EQ(newext(r[0], r[1]), r[2]) << r[0];
}

TEST(PathHelpers, OwnFilesInTheDataFolderWorkFilesInTheBufferFolder) {
  servicestest::ScratchFolder home;
  servicestest::EnvGuard env("KALVORIN_HOME", home.path().c_str());
  EXPECT_EQ(datafilepath("kalvorin.ini"), home.path() + "/kalvorin.ini");
  // A work file lies in a folder of this run that only this user can enter,
  // never directly in a shared folder under a predictable name.
  const PathParts work = splitpath(workfilepath("gradarra.dat"));
  EXPECT_EQ(work.name + work.ext, "gradarra.dat");
  struct stat st {};
  ASSERT_EQ(stat(work.folder.c_str(), &st), 0) << work.folder;
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u) << work.folder;
  EXPECT_EQ(st.st_uid, getuid());
}

}  // namespace
