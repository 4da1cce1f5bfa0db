// The shared file dialogs: the file-type table and its pairs, the filter list
// from the starting pair, the default extension, the title, the save dialog
// making its folder current, and a cancel.
#include "data/filedialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/headless/headless.h"
#include "platform/system.h"
#include "servicestestutil.h"

namespace {

// The file types as the user sees them, in table order.
const std::pair<const char*, const char*> kTypes[17] = {
    {"Data Files (*.dat)", "*.dat"},
    {"Inversion files (*.inv)", "*.inv"},
    {"BMP Files (*.bmp)", "*.bmp"},
    {"PCX Files (*.pcx)", "*.pcx"},
    {"Contour Files (*.val)", "*.val"},
    {"Contour Files (*.vbw)", "*.vbw"},
    {"XYZ Files (*.xyz)", "*.xyz"},
    {"GM Files (*.gm)", "*.gm"},
    {"Text Files (*.txt)", "*.txt"},
    {"Batch Files (*.bth)", "*.bth"},
    {"Colour Files (*.col)", "*.col"},
    {"SAS Files (*.amp)", "*.amp"},
    {"SGD Files (*.sgd)", "*.sgd"},
    {"RST Files (*.rst)", "*.rst"},
    {"Inversion Parameters Files (*.ivp)", "*.ivp"},
    {"Lund format file (*.rho)", "*.rho"},
    {"All Files (*.*)", "*.*"},
};

// filterpair turns a pair number, counted from 0, into the byte offset in filefilters where that
// pair's description starts. A number below 0 or beyond the last pair gives 0, the same answer as
// pair 0, so the result alone does not tell a caller that the number was out of range.
TEST(FileDialogTable, PairOffsets) {
  EXPECT_EQ(filterpair(filefilters, 0), 0);
  EXPECT_EQ(filterpair(filefilters, -4), 0);
  // "Data Files (*.dat)", its zero, "*.dat" and its zero.
  EXPECT_EQ(filterpair(filefilters, 1), 25);
  // Every pair starts where the lengths of the ones before put it.
  int offset = 0;
  for (int n = 0; n < 17; ++n) {
    EXPECT_EQ(filterpair(filefilters, n), offset) << n;
    EXPECT_STREQ(filefilters + offset, kTypes[n].first) << n;
    EXPECT_STREQ(filefilters + offset + std::strlen(kTypes[n].first) + 1, kTypes[n].second) << n;
    // The 2 counts the zero after each of the two strings: pair 0 takes 18 + 5 + 2 = 25 bytes,
    // which puts pair 1 at 25.
    offset += static_cast<int>(std::strlen(kTypes[n].first) + std::strlen(kTypes[n].second) + 2);
  }
  // Beyond the last pair: the start of the table.
  for (int n : {17, 18, 19, 20, 1000}) EXPECT_EQ(filterpair(filefilters, n), 0) << n;
  // A table filled to its last byte is never read beyond it.
  char full[kFileFilterBytes];
  std::memset(full, 'a', sizeof full);
  // This lone zero ends the first string of pair 0, and its second string runs unended to the last
  // byte. Pair 1 could start only after a second zero, so the search has to stop at
  // kFileFilterBytes and fall back to 0.
  full[10] = '\0';
  EXPECT_EQ(filterpair(full, 1), 0);
  EXPECT_EQ(filterpair(full, 3), 0);
}

// The dialogs share state that outlives a test: the headless platform's prepared answers and
// recorded events, the record ofnrec and the current folder of the process. Each test therefore
// starts from a reset platform and a fresh initofn, and puts the folder back at its end.
class FileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    initofn(nullptr);
  }
  void TearDown() override {
    plat::setcurrentfolder(savedcwd_.c_str());
    plat::headless::reset();
  }
  // Read while the fixture is being built, before a test body can change the folder. TearDown
  // returns there while dir_ still exists, since members are destroyed only after it has run.
  std::string savedcwd_ = plat::currentfolder();
  servicestest::ScratchFolder dir_;
};

TEST_F(FileDialogs, FilterListRunsFromTheChosenPairToTheEnd) {
  for (int n = 0; n < 17; ++n) {
    plat::headless::cancelfiledialog();
    std::string file = "*.dat", title = "Open";
    EXPECT_EQ(openfiledlg(nullptr, file, title, n), 0);
    // For n = 14 this is 17 - 14 = 3 pairs. A wrong size must end the test here, because the loop
    // below indexes the list up to 16 - n.
    ASSERT_EQ(ofnrec.filters.size(), size_t(17 - n)) << n;
    for (int k = n; k < 17; ++k) {
      EXPECT_EQ(ofnrec.filters[k - n].first, kTypes[k].first) << n;
      EXPECT_EQ(ofnrec.filters[k - n].second, kTypes[k].second) << n;
    }
    // The chosen pair has become the first of the list, so the index is 0 whatever n was.
    EXPECT_EQ(ofnrec.filterindex, 0) << n;
  }
}

TEST_F(FileDialogs, SaveMakesTheFolderCurrentAndAddsTheFileTypesExtension) {
  // The answer has neither folder nor extension, so both must be supplied by the call: the folder
  // from dir_.path(), the .ivp from file type 14.
  plat::headless::answerfiledialog("params");
  std::string file = "*.ivp", title = "Save inversion parameters";
  EXPECT_NE(savefiledlg(nullptr, file, title, dir_.path(), 14), 0);
  EXPECT_EQ(file, dir_.path() + "/params.ivp");
  // title works both ways: it goes in as the caption and comes back as the bare file name. The
  // caption that was shown is therefore checked from the recorded event below.
  EXPECT_EQ(title, "params.ivp");
  EXPECT_EQ(getfilename(), file);
  EXPECT_EQ(plat::currentfolder(), dir_.path() + "/");
  ASSERT_EQ(ofnrec.filters.size(), 3u);
  EXPECT_EQ(ofnrec.filters[0].first, "Inversion Parameters Files (*.ivp)");
  EXPECT_EQ(ofnrec.filters[1].first, "Lund format file (*.rho)");
  EXPECT_EQ(ofnrec.filters[2].first, "All Files (*.*)");
  EXPECT_TRUE(ofnrec.overwriteprompt);
  EXPECT_FALSE(ofnrec.createprompt);
  const auto shown = plat::headless::entries(plat::EventKind::filedialog);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Save inversion parameters");
  EXPECT_EQ(shown[0].flags, 1u);
}

TEST_F(FileDialogs, CancelLeavesTheCallersStringsButTheSaveFolderIsCurrent) {
  plat::headless::cancelfiledialog();
  std::string file = "line1.inv", title = "Save results";
  EXPECT_EQ(savefiledlg(nullptr, file, title, dir_.path(), 1), 0);
  EXPECT_EQ(file, "line1.inv");
  EXPECT_EQ(title, "Save results");
  EXPECT_EQ(plat::currentfolder(), dir_.path() + "/");
}

TEST_F(FileDialogs, OpenGivesThePathAndNameAndOffersToCreate) {
  servicestest::ScratchFolder other;
  // The current folder is not the one of the chosen file, so a path wrongly built from the current
  // folder would show up in file.
  plat::setcurrentfolder(other.path().c_str());
  const std::string chosen = dir_.path() + "/survey.dat";
  plat::headless::answerfiledialog(chosen);
  std::string file = "*.dat", title = "Read data file";
  EXPECT_NE(openfiledlg(nullptr, file, title, 0), 0);
  EXPECT_EQ(file, chosen);
  EXPECT_EQ(title, "survey.dat");
  EXPECT_EQ(getfilename(), chosen);
  EXPECT_TRUE(ofnrec.createprompt);
  EXPECT_FALSE(ofnrec.overwriteprompt);
  EXPECT_EQ(ofnrec.defext, "dat");
  const auto shown = plat::headless::entries(plat::EventKind::filedialog);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Read data file");
  EXPECT_EQ(shown[0].flags, 0u);
  EXPECT_EQ(shown[0].text, chosen);
}

}  // namespace
