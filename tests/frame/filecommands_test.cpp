// The short commands of the File, Edit, Print and Help menus: screen images, the buffer folder with its work files, the font choice, help and the importers' dialogs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/reader.h"
#include "draw/draw.h"
#include "frame/commandfixture.h"

namespace frametest {
namespace {

using FileCommands = CommandFixture;

// ---- screen images -----------------------------------------------------------------------------

unsigned u32(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
         static_cast<unsigned char>(b[at + 2]) << 16 | static_cast<unsigned>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// The colour of pixel (x, y) (from the top) of an 8-bit BMP, read by the
// file format's own rules.
plat::Colour bmppixel(const std::string& b, int x, int y) {
  const unsigned offbits = u32(b, 10), width = u32(b, 18), height = u32(b, 22);
  const unsigned stride = (width + 3) & ~3u;
  const unsigned index = static_cast<unsigned char>(b[offbits + (height - 1 - y) * stride + x]);
  const size_t entry = 54 + 4 * index;
  return plat::rgb(static_cast<unsigned char>(b[entry + 2]), static_cast<unsigned char>(b[entry + 1]),
                   static_cast<unsigned char>(b[entry]));
}

void paintred(plat::Window w) {
  plat::Dc dc = plat::getdc(w);
  for (int y = 100; y < 130; ++y)
    for (int x = 100; x < 140; ++x) plat::setpixel(dc, x, y, plat::rgb(255, 0, 0));
}

// The save dialogs of the main window given a name without an extension:
// the file is written under that name with the extension of its file type.
TEST_F(FileCommands, ABareNameTakesTheExtensionOfTheSaveDialogsFileType) {
  servicestest::ScratchFolder out;
  struct Case {
    int id;
    const char* name;
    const char* ext;
  } const cases[] = {
      {kCmdSaveBmp, "shot", ".bmp"},
      {kCmdSavePcx, "shot", ".pcx"},
      {416, "params", ".ivp"},  // the inversion parameters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    paintred(w);
    hl::cleartranscript();
    hl::answerfiledialog(out.file(c.name));
    command(c.id);
    EXPECT_EQ(hl::texts(plat::EventKind::filedialog), std::vector<std::string>{out.file(c.name) + c.ext})
        << hl::transcripttext();
    EXPECT_TRUE(plat::fileexists((out.file(c.name) + c.ext).c_str()));
    EXPECT_FALSE(plat::fileexists(out.file(c.name).c_str()));
  }
}

// A name typed key by key into the drawn save dialog is the file's name,
// byte for byte UTF-8.
TEST_F(FileCommands, ANameTypedInUtf8IsTheSavedFilesName) {
  servicestest::ScratchFolder out;
  mainframe.inputdir = out.path() + "/";
  paintred(w);
  hl::cleartranscript();
  hl::drawfiledialog();
  script("type Höhe ü 北.bmp\nkey Enter\n");
  command(kCmdSaveBmp);
  const std::string name = "H\xC3\xB6he \xC3\xBC \xE5\x8C\x97.bmp";
  EXPECT_EQ(slurp(out.file(name)).substr(0, 2), "BM") << hl::transcripttext();
  EXPECT_EQ(hl::texts(plat::EventKind::filedialog), std::vector<std::string>{out.file(name)});
}

TEST_F(FileCommands, ScreenImagesReplaceTheChosenFileOnlyWhenComplete) {
  servicestest::ScratchFolder out;
  const std::string temp = mainframe.workfiles.pcxfile;
  for (bool bmp : {true, false}) {
    SCOPED_TRACE(bmp ? "bmp" : "pcx");
    const std::string target = out.file(bmp ? "shot.bmp" : "shot.pcx");
    spit(target, "an older file");
    paintred(w);
    // The writer's own image of the same window, for the PCX comparison.
    const std::string direct = out.file("direct.pcx");
    ASSERT_EQ(savepcx(w, plat::getdc(w), direct.c_str()), 1);
    hl::cleartranscript();
    hl::answerfiledialog(target);
    hl::answermessagebox(plat::kIdYes);  // replace it
    command(bmp ? kCmdSaveBmp : kCmdSavePcx);
    const std::string saved = slurp(target);
    if (bmp) {
      ASSERT_EQ(saved.substr(0, 2), "BM") << hl::transcripttext();
      EXPECT_EQ(bmppixel(saved, 120, 115), plat::rgb(255, 0, 0));
      EXPECT_EQ(bmppixel(saved, 20, 20), plat::rgb(255, 255, 255));
    } else {
      EXPECT_EQ(saved, slurp(direct));
    }
    const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Screen image save in file\n" + target + ".");
    EXPECT_FALSE(plat::fileexists(temp.c_str()));
    EXPECT_EQ(hl::pixel(w, 120, 115), plat::rgb(255, 255, 255));  // the window is cleared afterwards
    EXPECT_EQ(mainframe.lastcmd, 0);
  }
}

TEST_F(FileCommands, CancelOrAFailedMoveLeavesNoImageAndNoTemporaryFile) {
  servicestest::ScratchFolder out;
  const std::string temp = mainframe.workfiles.pcxfile;
  paintred(w);
  hl::cancelfiledialog();
  command(kCmdSaveBmp);
  EXPECT_FALSE(plat::fileexists(temp.c_str()));
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();

  // A folder holds the chosen name: the move fails, the folder and what it
  // holds stay, and the user is told.
  const std::string taken = out.file("taken.pcx");
  ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
  spit(taken + "/inside.txt", "kept");
  paintred(w);
  hl::cleartranscript();
  hl::answerfiledialog(taken);
  command(kCmdSavePcx);
  EXPECT_EQ(slurp(taken + "/inside.txt"), "kept");
  EXPECT_FALSE(plat::fileexists(temp.c_str()));
  ASSERT_FALSE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_EQ(boxtexts().back(), "Error in writing file " + taken + "!");
}

// ---- the buffer folder ---------------------------------------------------------------------------

plat::DialogAnswer bufferentry(const std::string& text) {
  plat::DialogAnswer a;
  a.texts = {{1042, text}};
  a.press = plat::kIdOk;
  return a;
}

TEST_F(FileCommands, ALetterMovesTheBufferFolderAndTheWorkFilesFollow) {
  const std::string oldfolder = mainframe.bufferdir;
  ASSERT_EQ(oldfolder.rfind(tmp.path(), 0), 0u) << oldfolder;  // C: the temporary folder
  const WorkFilePaths old = mainframe.workfiles;
  spit(old.jacfile, "jacobian");
  spit(old.hessfile, "hessian");

  // Letters that name no candidate, and entries that are no letter, keep it.
  for (const char* entry : {"a", "5", "q", ""}) {
    SCOPED_TRACE(entry);
    hl::cleartranscript();
    hl::answerdialog("BufferDiaBox", bufferentry(entry));
    command(kCmdBufferDrive);
    EXPECT_EQ(mainframe.bufferdir, oldfolder);
    EXPECT_EQ(boxtexts(), std::vector<std::string>{"Buffer drive is " + oldfolder});
  }

  hl::cleartranscript();
  hl::answerdialog("BufferDiaBox", bufferentry("d"));  // D: the data folder
  command(kCmdBufferDrive);
  const std::string now = mainframe.bufferdir;
  EXPECT_EQ(now.rfind(home.path(), 0), 0u) << now;
  const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Buffer drive is " + now);
  EXPECT_EQ(boxes[0].flags & plat::kMbIconMask, plat::kMbIconWarning);

  // Every work-file path follows, and the kept files moved with them.
  EXPECT_EQ(mainframe.workfiles.jacfile, now + "gradarra.dat");
  EXPECT_EQ(mainframe.workfiles.pcxfile, now + "temp.pcx");
  EXPECT_EQ(sorteddatapath, now + "datasav1.xxx");
  EXPECT_EQ(slurp(mainframe.workfiles.jacfile), "jacobian");
  EXPECT_EQ(slurp(mainframe.workfiles.hessfile), "hessian");
  EXPECT_FALSE(plat::fileexists(old.jacfile.c_str()));
  EXPECT_FALSE(plat::fileexists(old.hessfile.c_str()));
  EXPECT_EQ(mainframe.lastcmd, 0);

  // Shut-down deletes the work files, the exit both private folders.
  plat::destroywindow(w);
  EXPECT_FALSE(plat::fileexists((now + "gradarra.dat").c_str()));
  EXPECT_FALSE(plat::fileexists((now + "hessarra.dat").c_str()));
  plat::removebufferfolder();
  EXPECT_FALSE(plat::folderexists(oldfolder.c_str()));
  EXPECT_FALSE(plat::folderexists(now.c_str()));
}

// ---- the font choice -----------------------------------------------------------------------------

plat::TextMetrics metricsof(plat::Font f) {
  plat::Dc dc = plat::getdc(mainframe.mainwnd);
  plat::Font old = plat::selectobject(dc, f);
  plat::TextMetrics tm;
  plat::gettextmetrics(dc, &tm);
  plat::selectobject(dc, old);
  return tm;
}

plat::TextMetrics reference(const char* face, int height, int weight) {
  plat::Font f = plat::createfont(face, height, weight);
  plat::TextMetrics tm = metricsof(f);
  plat::deleteobject(f);
  return tm;
}

TEST_F(FileCommands, FontChoiceSizesBothFontsByTheClientHeight) {
  struct Case {
    int windowheight;
    int choice;
    int bold;
    const char* face;
    int textheight;
    int symbolheight;
  } const cases[] = {
      {900, 0, 0, "Arial", 18, 18},           {640, 2, 0, "Courier New", 16, 14},
      {480, 2, 1, "Courier New", 14, 14},     {900, 2, 0, "Courier New", 18, 16},
      {900, 3, 1, "Times New Roman", 18, 18}, {640, 0, 1, "Arial", 16, 16},
  };
  hl::setscreensize(1280, 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " in a window " + std::to_string(c.windowheight) + " high");
    plat::movewindow(w, 0, 0, 1024, c.windowheight);
    plat::Rect client;
    plat::getclientrect(w, &client);
    // The case lies in the band it names.
    ASSERT_EQ(c.textheight, client.height() > 780 ? 18 : client.height() > 520 ? 16 : 14);
    plat::DialogAnswer a;
    a.clicks = {1422 + c.choice, 1426 + c.bold};
    a.press = plat::kIdOk;
    hl::answerdialog("FontChoiceBox", a);
    command(kCmdFont);
    EXPECT_EQ(dispset.fontchoice, c.choice);
    const int weight = c.bold ? 700 : 500;
    const plat::TextMetrics text = metricsof(dispset.textfont), want = reference(c.face, c.textheight, weight);
    EXPECT_EQ(text.height, want.height);
    EXPECT_EQ(text.avecharwidth, want.avecharwidth);
    EXPECT_EQ(text.weight, weight);
    const plat::TextMetrics symbol = metricsof(dispset.symbolfont);
    EXPECT_EQ(symbol.height, reference("Symbol", c.symbolheight, weight).height);
    EXPECT_EQ(dispset.charheight, want.height);
    EXPECT_EQ(dispset.charwidth, want.avecharwidth);
    EXPECT_EQ(dispset.omegashift, 0);
    EXPECT_EQ(mainframe.lastcmd, kCmdFont);
  }
}

TEST_F(FileCommands, TheSystemFontSizesTheSymbolFontByItsOwnHeight) {
  plat::DialogAnswer a;
  a.clicks = {1423, 1426};
  a.press = plat::kIdOk;
  hl::answerdialog("FontChoiceBox", a);
  command(kCmdFont);
  const plat::TextMetrics fixed = metricsof(plat::stockfont(plat::StockFont::systemfixed));
  EXPECT_EQ(dispset.textfont, plat::stockfont(plat::StockFont::systemfixed));
  const int h = fixed.height;
  const int want = h >= 20 ? 22 : h >= 18 ? 20 : h <= 16 ? 16 : 18;
  EXPECT_EQ(metricsof(dispset.symbolfont).height, reference("Symbol", want, 700).height);
  EXPECT_EQ(metricsof(dispset.symbolfont).weight, 700);
  EXPECT_EQ(dispset.omegashift, 1);
  EXPECT_EQ(dispset.charheight, h);
}

// ---- help -------------------------------------------------------------------------------------------

// The user guide is the README: beside the program (where the build copies
// it), else where an installation puts it (share/doc/kalvorin next to bin/).
TEST_F(FileCommands, HelpOpensTheUserGuideWithTheDesktopsOpener) {
  servicestest::ScratchFolder prefix;
  std::filesystem::create_directories(prefix.path() + "/bin");
  mainframe.progdir = prefix.path() + "/bin/";
  const std::string besides = mainframe.progdir + "README.md";
  command(kCmdHelp);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Cannot find the file " + besides});
  EXPECT_TRUE(started().empty());

  // Installed: the opener is asked to show it, and cannot be found.
  const std::string installed = prefix.path() + "/share/doc/kalvorin/README.md";
  std::filesystem::create_directories(prefix.path() + "/share/doc/kalvorin");
  spit(installed, "# kalvorin\n");
  hl::cleartranscript();
  command(kCmdHelp);
  const std::string throughbin = mainframe.progdir + "../share/doc/kalvorin/README.md";
  EXPECT_EQ(started(), (std::vector<std::vector<std::string>>{{"xdg-open", throughbin}}));
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Cannot find the file xdg-open"});

  // With the opener, the copy beside the program comes first.
  spit(besides, "# kalvorin\n");
  installopener();
  hl::cleartranscript();
  command(kCmdHelp);
  EXPECT_EQ(started(), (std::vector<std::vector<std::string>>{{"xdg-open", besides}}));
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
}

// The build puts the README beside the programs it makes.
TEST(UserGuide, TheBuildCopiesTheReadmeBesideThePrograms) {
  EXPECT_EQ(slurp(plat::programfolder() + "README.md"), slurp(std::string(KAL_SOURCE_DIR) + "/README.md"));
  EXPECT_FALSE(slurp(plat::programfolder() + "README.md").empty());
}

// ---- the importers' dialogs ---------------------------------------------------------------------------

std::vector<ImportCall> g_imports;
void recordimport(const ImportCall& c) { g_imports.push_back(c); }

TEST_F(FileCommands, ImportsAskForTheFileThenCallTheImporter) {
  servicestest::ScratchFolder in;
  frameimporter = &recordimport;
  struct Case {
    int id;
    const char* title;  // of the open dialog; nullptr: none
    const char* file;
  } const cases[] = {
      {kCmdImportSas, "Input SAS400 data file", "line.amp"},
      {kCmdImportBgs, "Input BGS data file", "line.dat"},
      {kCmdImportPasi, "Input Pasi data file", "line.txt"},
      {kCmdImportSgd, "Input Scintrex data file", "line.sgd"},
      {kCmdImportMcOhm, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    g_imports.clear();
    hl::cleartranscript();
    mainframe.inputdir = in.path() + "/";
    ASSERT_TRUE(plat::setcurrentfolder("/"));
    if (c.title) {
      spit(in.file(c.file), "x\n");
      hl::answerfiledialog(in.file(c.file));
    }
    command(c.id);
    const std::vector<plat::TranscriptEntry> dialogs = hl::entries(plat::EventKind::filedialog);
    ASSERT_EQ(dialogs.size(), c.title ? 1u : 0u);
    if (c.title) {
      EXPECT_EQ(dialogs[0].caption, c.title);
    }
    ASSERT_EQ(g_imports.size(), 1u);
    EXPECT_EQ(g_imports[0].command, c.id);
    EXPECT_EQ(g_imports[0].path, c.title ? in.file(c.file) : "");
    EXPECT_EQ(g_imports[0].w, w);
    EXPECT_EQ(mainframe.lastcmd, c.id);
    if (c.id == kCmdImportSgd) {
      const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, "Scintrex data conversion");
      EXPECT_EQ(boxes[0].text.rfind("This option is to convert data in the Scintrex\nSGD format", 0), 0u);
    }
  }
  // A cancelled file dialog, or a cancelled option dialog, imports nothing.
  for (int id : {static_cast<int>(kCmdImportSas), static_cast<int>(kCmdImportImager),
                 static_cast<int>(kCmdImportResistar)}) {
    SCOPED_TRACE(id);
    g_imports.clear();
    spit(in.file("x.dat"), "x\n");
    if (id == kCmdImportSas) {
      hl::cancelfiledialog();
    } else {
      hl::answerfiledialog(in.file("x.dat"));
      plat::DialogAnswer cancel;
      cancel.press = plat::kIdCancel;
      hl::answerdialog(id == kCmdImportImager ? "ImagerDiaBox" : "RstarDiaBox", cancel);
    }
    command(id);
    EXPECT_TRUE(g_imports.empty());
  }
}

TEST_F(FileCommands, TheSgdImportStartsInTheInputFolderAndKeepsWhereItEnded) {
  servicestest::ScratchFolder in, after;
  frameimporter = [](const ImportCall&) { plat::setcurrentfolder("/"); };
  mainframe.inputdir = in.path() + "/";
  spit(in.file("survey.sgd"), "x\n");
  ASSERT_TRUE(plat::setcurrentfolder(after.path().c_str()));
  hl::answerfiledialog("survey.sgd");  // relative: in the folder the dialog opens in
  command(kCmdImportSgd);
  EXPECT_EQ(hl::texts(plat::EventKind::filedialog), std::vector<std::string>{in.file("survey.sgd")});
  // The importer's save dialog left "/" current.
  EXPECT_EQ(mainframe.inputdir, "/");
}

}  // namespace
}  // namespace frametest
