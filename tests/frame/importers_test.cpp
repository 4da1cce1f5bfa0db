// The import commands with the importers behind them: dialogs, progress lines, the files written whole or not at all, and what each refusal says.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/paths.h"
#include "data/servicestestutil.h"
#include "dataedit/importtestutil.h"
#include "frame/commandfixture.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"

namespace frametest {
namespace {

using namespace importtest;
using Importers = CommandFixture;

// One format: its command, a valid file of some bytes, the option dialog's
// answer and what the importer says.
struct Format {
  const char* name;
  int command;
  std::function<std::string(size_t)> file;  // a valid file of at least that size
  const char* dialog;                       // option dialog, nullptr: none
  plat::DialogAnswer answer;
  const char* ask;         // the box before the save dialog
  const char* donecaption; // caption of the completion box
  const char* sizetext;    // the refusal of a short file, with %s and %d
  const char* missing;     // the refusal of a file that cannot be opened (%s: its path)
};

std::vector<Format> formats() {
  plat::DialogAnswer imager;
  imager.texts = {{1385, "0"}, {1387, "48"}};
  imager.clicks = {1380, 1392};  // Imager 25, dipole-dipole
  plat::DialogAnswer rstar;
  rstar.texts = {{1406, "1"}};
  rstar.clicks = {1402};  // Wenner
  const char* completed =
      "Data conversion completed.\nYou will now need to enter\nthe name of the file to store\nthe data in KALVORIN format.";
  const char* missingimager =
      "I cannot find the file\n%s.\nPlease make sure that you have enter\nthe correct path and file name.";
  return {
      {"Imager", kCmdImportImager,
       [](size_t n) { return imagerfile({{5, 6, 2, 1, 0.25}, {6, 7, 3, 2, 0.5}}, -1, n); }, "ImagerDiaBox", imager,
       completed, "Message", "Error in reading file\n%s.\nSize is %d bytes.", missingimager},
      {"RESISTAR", kCmdImportResistar, [](size_t n) { return rstfile("", {{1, 4, 2, 3, 1.0}, {2, 5, 3, 4, 2.0}}, n); },
       "RstarDiaBox", rstar, completed, "Message", "Error in reading file\n%s.\nSize is %d bytes.", missingimager},
      {"PASI", kCmdImportPasi, [](size_t n) { return pasifile("Dipole", 1, {{1, 2, 3, 4, 1}, {2, 3, 4, 5, 1}}, n); },
       nullptr, {}, "Please enter the name of the file to\nthe data in KALVORIN format in the\nfollowing dialog box.",
       "Message", "Error in reading file\n%s.\nFile size is %d bytes.",
       "There has been some sort of error in the PASI data file."},
      {"AMP", kCmdImportSas,
       [](size_t n) {
         AmpHead h;
         h.array = 5;
         h.coordinates = false;
         Amp a{}, b{};
         a.f[0] = 1, b.f[0] = 2;
         for (Amp* x : {&a, &b}) x->f[1] = x->f[2] = 1, x->i = 100, x->v = 0.5;
         return ampfile(h, {a, b}, n);
       },
       nullptr, {}, "Please enter the name of the file to\nthe data in KALVORIN format in the\nfollowing dialog box.",
       "Message", "Error in reading ABEM SAA400 file\n%s.\nFile size is %d bytes.",
       "There has been some sort of error in the AMP file."},
  };
}

class ImportRun : public Importers {
 protected:
  servicestest::ScratchFolder folder;
  std::string input(const Format& f) const { return folder.file(std::string(f.name) + ".in"); }
  std::string output(const Format& f) const { return folder.file(std::string(f.name) + ".dat"); }

  // Runs the command on the file with the given answers: the open dialog,
  // the option dialog, then the save dialog (empty: cancelled).
  // asksave false: the save dialog is not expected to open.
  void run(const Format& f, const std::string& text, const std::string& saveas, bool asksave = true) {
    imagermodel = 0;
    rstarspacing = 1;
    spit(input(f), text);
    hl::answerfiledialog(input(f));
    if (f.dialog) hl::answerdialog(f.dialog, f.answer);
    if (!asksave) {
    } else if (saveas.empty()) {
      hl::cancelfiledialog();
    } else {
      hl::answerfiledialog(saveas);
    }
    command(f.command);
    EXPECT_EQ(hl::pendinganswers(), 0);
  }
  std::vector<plat::TranscriptEntry> boxes() const { return hl::entries(plat::EventKind::messagebox); }
};

TEST_F(ImportRun, EachImportWritesItsFileAndLeavesTheDataSet) {
  const int before = survey.mdata;
  const std::string title = survey.title;
  for (const Format& f : formats()) {
    SCOPED_TRACE(f.name);
    hl::cleartranscript();
    const std::string text = f.file(500);
    run(f, text, output(f));
    const std::vector<plat::TranscriptEntry> b = boxes();
    ASSERT_EQ(b.size(), 2u) << hl::transcripttext();
    EXPECT_EQ(b[0].text, f.ask);
    EXPECT_EQ(b[0].caption, "Message");
    EXPECT_EQ(b[1].text, "Data conversion completed.\nData saved in file\n" + output(f) +
                             ".\nNumber of datum points converted is 2.");
    EXPECT_EQ(b[1].caption, f.donecaption);
    const std::vector<plat::TranscriptEntry> dialogs = hl::entries(plat::EventKind::filedialog);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].caption, "Output file in KALVORIN format");
    // The file holds two datum points that the survey data file reader takes.
    const std::string written = slurp(output(f));
    const std::vector<std::string> l = lines(written);
    ASSERT_GT(l.size(), 6u);
    EXPECT_EQ(l[3], "2") << written;
    EXPECT_FALSE(plat::fileexists((output(f) + ".kaltmp").c_str()));
    EXPECT_EQ(survey.mdata, before);
    EXPECT_EQ(std::string(survey.title), title);
  }
}

TEST_F(ImportRun, ProgressLinesFromTheTopOneLineApart) {
  const Format f = formats()[2];  // PASI: the most lines
  run(f, f.file(500), output(f));
  std::vector<int> ys;
  for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
    if (e.window == w && e.x == 8) ys.push_back(e.y);
  ASSERT_GE(ys.size(), 10u);
  // Reading line, the header's four lines and two more, then the
  // measurements on one row, then the count below them.
  const std::vector<int> want = {8, 24, 40, 56, 72, 88, 104, 120, 136, 136, 152};
  EXPECT_EQ(std::vector<int>(ys.begin(), ys.begin() + 11), want);
}

TEST_F(ImportRun, CancelledDialogsLeaveNoFileAndNoMessage) {
  for (const Format& f : formats()) {
    SCOPED_TRACE(f.name);
    // The save dialog: only the box that asked for the name.
    hl::cleartranscript();
    run(f, f.file(500), "");
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_FALSE(plat::fileexists(output(f).c_str()));
    // The open dialog.
    hl::cleartranscript();
    hl::cancelfiledialog();
    command(f.command);
    EXPECT_TRUE(boxes().empty());
    // The option dialog.
    if (f.dialog) {
      hl::cleartranscript();
      hl::answerfiledialog(input(f));
      plat::DialogAnswer cancel;
      cancel.press = plat::kIdCancel;
      hl::answerdialog(f.dialog, cancel);
      command(f.command);
      EXPECT_TRUE(boxes().empty());
      EXPECT_EQ(hl::entries(plat::EventKind::filedialog).size(), 1u);
    }
    EXPECT_FALSE(plat::fileexists(output(f).c_str()));
  }
}

TEST_F(ImportRun, FilesUnder500BytesAreRefusedWithTheirOwnText) {
  for (const Format& f : formats()) {
    SCOPED_TRACE(f.name);
    const std::string small = f.file(499);
    ASSERT_EQ(small.size(), 499u);
    hl::cleartranscript();
    run(f, small, output(f), false);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, strf(f.sizetext, input(f).c_str(), 499));
    EXPECT_FALSE(plat::fileexists(output(f).c_str()));
    // One more byte: converted.
    hl::cleartranscript();
    run(f, f.file(500), output(f));
    EXPECT_TRUE(plat::fileexists(output(f).c_str()));
  }
}

TEST_F(ImportRun, AFailedWriteKeepsTheOldFileAndSaysSo) {
  for (const Format& f : formats()) {
    SCOPED_TRACE(f.name);
    spit(output(f), "an older file\n");
    hl::cleartranscript();
    hl::answermessagebox(plat::kIdOk);   // the box that asks for the name
    hl::answermessagebox(plat::kIdYes);  // replace the file
    hl::failwritesafter(20);
    run(f, f.file(500), output(f));
    hl::failwritesafter(-1);
    EXPECT_EQ(slurp(output(f)), "an older file\n");
    EXPECT_FALSE(plat::fileexists((output(f) + ".kaltmp").c_str()));
    const std::vector<plat::TranscriptEntry> b = boxes();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.back().text, "Error in writing file " + output(f) + "!");
    EXPECT_EQ(b.back().caption, "File Error");
    for (const plat::TranscriptEntry& e : b) EXPECT_EQ(e.text.find("Data saved in file"), std::string::npos);
  }
}

TEST_F(ImportRun, MissingFileAndNoMemory) {
  for (const Format& f : formats()) {
    SCOPED_TRACE(f.name);
    hl::cleartranscript();
    const std::string missing = folder.file("none.txt");
    runimporter(ImportCall{f.command, missing, w, nullptr, 16});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, strf(f.missing, missing.c_str()));
    // The work arrays cannot be had: the message, and no save dialog.
    spit(input(f), f.file(500));
    hl::cleartranscript();
    hl::failallocsafter(0);
    imagermodel = 0;
    relayfirst = 0;
    relaylast = 48;
    imagerarray = 3;
    rstararray = 2;
    runimporter(ImportCall{f.command, input(f), w, nullptr, 16});
    hl::failallocsafter(-1);
    ASSERT_EQ(boxes().size(), 1u) << hl::transcripttext();
    EXPECT_EQ(boxes()[0].text, "Insufficient memory to convert this file.");
    EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
  }
}

TEST_F(ImportRun, BgsAsksForTheArrayAfterTheName) {
  servicestest::ScratchFolder f;
  const std::string in = f.file("line.dat"), out = f.file("line-kal.dat");
  spit(in, bgsfile({{0.5, {{1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {3, 0, 0}}}}));
  // Cancel in BGSArrayBox converts as pole-dipole.
  hl::answerfiledialog(in);
  hl::answerfiledialog(out);
  plat::DialogAnswer cancel;
  cancel.clicks = {1062};
  cancel.press = plat::kIdCancel;
  hl::answerdialog("BGSArrayBox", cancel);
  command(kCmdImportBgs);
  EXPECT_EQ(hl::pendinganswers(), 0);
  const std::vector<std::string> l = lines(slurp(out));
  ASSERT_GT(l.size(), 6u) << hl::transcripttext();
  EXPECT_EQ(l[2], "6");
  const std::vector<plat::TranscriptEntry> b = boxes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].text, "Please enter the name of the file to\nthe data in KALVORIN format in the\nfollowing dialog box.");
  EXPECT_EQ(b[1].text, "Data conversion completed.\nData saved in file\n" + out + ".\nNumber of datum points converted is 1.");
  // A file that cannot be opened: both messages.
  hl::cleartranscript();
  runimporter(ImportCall{kCmdImportBgs, f.file("none.dat"), w, nullptr, 16});
  EXPECT_EQ(hl::texts(plat::EventKind::messagebox),
            (std::vector<std::string>{"I cannot find the file\n" + f.file("none.dat") + ".",
                                      "Error in format of file\n" + f.file("none.dat") + "."}));
}

TEST_F(ImportRun, SgdSkipsACancelledSurveyAndRemovesItsWorkCopy) {
  servicestest::ScratchFolder f;
  const std::string in = f.file("two.sgd"), out = f.file("second.dat");
  // Two surveys of one datum each, the file padded by a text record.
  SgdFile f2;
  f2.note();
  for (int survey = 0; survey < 2; ++survey) f2.spacing(0, 1).data(10, 0, 1, -3, -4, 120);
  spit(in, f2.b);
  const std::string work = workfilepath("scintemp.xxx");
  hl::answerfiledialog(in);
  hl::cancelfiledialog();
  hl::answerfiledialog(out);
  command(kCmdImportSgd);
  EXPECT_EQ(hl::pendinganswers(), 0);
  const std::vector<std::string> texts = hl::texts(plat::EventKind::messagebox);
  ASSERT_EQ(texts.size(), 4u) << hl::transcripttext();
  EXPECT_EQ(texts[1].rfind("Survey file number 1.", 0), 0u);
  EXPECT_EQ(texts[2].rfind("Survey file number 2.", 0), 0u);
  EXPECT_EQ(texts[3], "Reading of SGD file completed.");
  EXPECT_EQ(lines(slurp(out))[6], strf("%12.3f  %12.3f  %12.3f  %12.3f", 8.5, 1.0, 3.0, 120.0));
  EXPECT_FALSE(plat::fileexists(work.c_str()));
  // A short file and a missing one: refused, and no work copy either.
  spit(in, std::string(499, 'x'));
  hl::cleartranscript();
  runimporter(ImportCall{kCmdImportSgd, in, w, nullptr, 16});
  EXPECT_EQ(hl::texts(plat::EventKind::messagebox),
            std::vector<std::string>{"Error in reading file\n" + in + "\nwith size 499 bytes."});
  EXPECT_FALSE(plat::fileexists(work.c_str()));
  hl::cleartranscript();
  runimporter(ImportCall{kCmdImportSgd, f.file("none.sgd"), w, nullptr, 16});
  EXPECT_EQ(hl::texts(plat::EventKind::messagebox),
            std::vector<std::string>{"File " + f.file("none.sgd") + " not found."});
}

TEST_F(ImportRun, AmpArrayItCannotConvertIsSaidAfterTheSaveDialog) {
  servicestest::ScratchFolder f;
  const std::string in = f.file("line.amp"), out = f.file("line.dat");
  AmpHead h;
  h.array = 9;
  spit(in, ampfile(h, {{{{1, 0, 0}, {0, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 100, 0.5}}));
  hl::answerfiledialog(in);
  hl::answerfiledialog(out);
  command(kCmdImportSas);
  EXPECT_EQ(hl::pendinganswers(), 0);
  const std::vector<std::string> b = hl::texts(plat::EventKind::messagebox);
  ASSERT_EQ(b.size(), 2u) << hl::transcripttext();
  EXPECT_EQ(b[1], std::string("Array number 9 not supported at present!\n") + kImportSupportText);
  EXPECT_EQ(hl::entries(plat::EventKind::filedialog).size(), 2u);
  EXPECT_FALSE(plat::fileexists(out.c_str()));
}

// The McOhm command: its own open dialog, OYOArrayBox, the save dialog, and
// what each refusal says.
class McOhmImport : public ImportRun {
 protected:
  std::string in = folder.file("mcohm.txt");
  std::string out = folder.file("mcohm.dat");
  // Dipole-dipole first (the dialog's suggestion), spacing field 25.
  std::string file(size_t minsize = 500) const {
    return oyofile({{1002, 1001, 1003, 1004, 0.5}, {1003, 1002, 1004, 1005, 0.25}}, 25, 48, -1, minsize);
  }
  // The open dialog, the array dialog's answer, then the save dialog (empty: cancelled).
  void run(const std::string& text, const plat::DialogAnswer& answer, const std::string& saveas) {
    spit(in, text);
    hl::answerfiledialog(in);
    hl::answerdialog("OYOArrayBox", answer);
    if (saveas.empty()) hl::cancelfiledialog();
    else hl::answerfiledialog(saveas);
    command(kCmdImportMcOhm);
    EXPECT_EQ(hl::pendinganswers(), 0) << hl::transcripttext();
  }
};

TEST_F(McOhmImport, TheDialogChoosesArrayFormAndSpacing) {
  plat::DialogAnswer general;
  general.clicks = {1416, 1419};  // Wenner-Schlumberger, general array data format
  general.texts = {{1420, "5"}};
  run(file(), general, out);
  const std::vector<std::string> l = lines(slurp(out));
  ASSERT_GT(l.size(), 10u) << hl::transcripttext();
  EXPECT_EQ(l[1], "5.0000");
  EXPECT_EQ(l[2], "11");
  EXPECT_EQ(l[3], "7");
  EXPECT_EQ(hl::texts(plat::EventKind::messagebox),
            std::vector<std::string>{"Conversion completed. Data file name is\n" + out +
                                     ".\nNumber of datum points converted is 2."});
  const std::vector<plat::TranscriptEntry> dialogs = hl::entries(plat::EventKind::filedialog);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].caption, "Input OYO McOhm data file");
  EXPECT_EQ(dialogs[1].caption, "Enter name of KALVORIN data file");
  // The lines one main-window line height apart, from y = 8.
  const int step = mainframe.lineheight > 0 ? mainframe.lineheight : 16;
  std::vector<int> ys;
  for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
    if (e.window == w && e.x == 8) ys.push_back(e.y);
  ASSERT_GE(ys.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(ys[static_cast<size_t>(k)], 8 + k * step);

  // Cancel keeps the suggestion and the file's spacing, and converts.
  hl::cleartranscript();
  plat::DialogAnswer cancel;
  cancel.clicks = {1413, 1419};
  cancel.texts = {{1420, "9"}};
  cancel.press = plat::kIdCancel;
  hl::answermessagebox(plat::kIdYes);  // replace the file of the first run
  run(file(), cancel, out);
  const std::vector<std::string> c = lines(slurp(out));
  ASSERT_GT(c.size(), 6u);
  EXPECT_EQ(c[1], "2.5000");
  EXPECT_EQ(c[2], "3");
  EXPECT_FLOAT_EQ(oyospacing, 2.5f);
}

TEST_F(McOhmImport, RefusalsAndCancels) {
  plat::DialogAnswer ok;
  // A name that does not begin with "0" to "z": nothing is written.
  const std::string bad = folder.file("~mcohm.dat");
  run(file(), ok, bad);
  EXPECT_EQ(hl::texts(plat::EventKind::messagebox),
            std::vector<std::string>{"Invalid file name for KALVORIN data file.\n" + bad});
  EXPECT_FALSE(plat::fileexists(bad.c_str()));
  // The save dialog cancelled: no file, no box.
  hl::cleartranscript();
  run(file(), ok, "");
  EXPECT_TRUE(hl::texts(plat::EventKind::messagebox).empty());
  EXPECT_FALSE(plat::fileexists(out.c_str()));
  // The open dialog cancelled: nothing at all.
  hl::cleartranscript();
  hl::cancelfiledialog();
  command(kCmdImportMcOhm);
  EXPECT_TRUE(hl::texts(plat::EventKind::messagebox).empty());
  EXPECT_TRUE(hl::entries(plat::EventKind::dialog).empty());
  // 499 bytes: refused before the dialog.
  hl::cleartranscript();
  spit(in, file(499));
  hl::answerfiledialog(in);
  command(kCmdImportMcOhm);
  EXPECT_EQ(hl::texts(plat::EventKind::messagebox),
            std::vector<std::string>{"Error in reading file\n" + in + ".\nSize is 499 bytes."});
  // A file that cannot be read.
  hl::cleartranscript();
  const std::string missing = folder.file("none.txt");
  hl::answerfiledialog(missing);
  command(kCmdImportMcOhm);
  // (after the open dialog's own offer to create it, declined)
  ASSERT_FALSE(hl::texts(plat::EventKind::messagebox).empty());
  EXPECT_EQ(hl::texts(plat::EventKind::messagebox).back(),
            "There is a problem in reading the file\n" + missing + ".\nPlease check your disk.");
  EXPECT_EQ(hl::pendinganswers(), 0);
}

TEST_F(McOhmImport, AFailedWriteKeepsTheOldFile) {
  spit(out, "an older file\n");
  hl::answermessagebox(plat::kIdYes);  // replace the file
  hl::failwritesafter(20);
  run(file(), {}, out);
  hl::failwritesafter(-1);
  EXPECT_EQ(slurp(out), "an older file\n");
  EXPECT_EQ(hl::texts(plat::EventKind::messagebox).back(), "Error in writing file " + out + "!");
}

}  // namespace
}  // namespace frametest
