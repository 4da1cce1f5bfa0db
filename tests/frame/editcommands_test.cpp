// The Edit menu's commands: refusals and the windows of 301 and 302, the moved first electrode saved and read back, the editor's fallback and the restored colours; the modified-data save with its fallback file and its write failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/readertestutil.h"
#include "dataedit/savemoddata.h"
#include "draw/draw.h"
#include "frame/commandfixture.h"
#include "frame/readdata.h"
#include "platform/headless/headless.h"

namespace frametest {
namespace {

class EditCommands : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    keep = {survey.earray, survey.mdata, survey.ntime, survey.repstate};
  }
  void TearDown() override {
    survey.earray = keep[0];
    survey.mdata = keep[1];
    survey.ntime = keep[2];
    survey.repstate = keep[3];
    hl::failwritesafter(-1);
    dataset = DataSetState{};
    CommandFixture::TearDown();
  }
  void readgeneral() {
    hl::answerfiledialog(std::string(KAL_FIXTURES_DIR) + "/model_general.dat");
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    hl::cleartranscript();
  }
  std::vector<int> keep;
};

constexpr const char* kTimeLapse = "Sorry, this option has not yet been\nimplemented for time-lapse data sets!";
constexpr const char* kNotBorehole = "Hello, this option is not relevant\nfor cross-borehole data.";

TEST_F(EditCommands, EditAndSpliceRefuseTheirDataSetsAndOtherwiseOpenTheirWindows) {
  struct Case {
    int id, earray, mdata, ntime, repstate;
    const char* refusal;
  };
  const Case cases[] = {
      {301, kWenner, 100, 3, 0, kTimeLapse},
      {301, kWenner, 0, 1, 0, "Hello, you must first read in a data file,\n or else there is nothing to exterminate!"},
      {301, kCrossBorehole, 100, 1, 0, nullptr},
      {301, kGeneralArray, 100, 1, 0, nullptr},
      {302, kWenner, 100, 2, 0, kTimeLapse},
      {302, kCrossBorehole, 100, 1, 0, kNotBorehole},
      {302, kGeneralArray, 100, 1, 0, "Hello, this option is not relevant\nfor a general array data set."},
      {302, kWenner, 0, 1, 0, "Hello, you must first read in a data file!"},
      {302, kWenner, 100, 1, 1,
       "Hello, your data sets has one or\nmore doubling of datum points!\nPlease correct this before splicing the data."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id * 100 + k.earray * 10 + k.ntime);
    survey.earray = k.earray;
    survey.mdata = k.mdata;
    survey.ntime = k.ntime;
    survey.repstate = k.repstate;
    const plat::Window before = k.id == 301 ? editwindow() : splicewindow();
    hl::cleartranscript();
    command(k.id);
    const std::vector<std::string> boxes = boxtexts();
    ASSERT_EQ(boxes.size(), 1u);
    // 301 has its own longer texts for cross-borehole and general-array data.
    const std::string start = k.refusal ? k.refusal : "Hello, this option is not relevant";
    EXPECT_EQ(boxes[0].rfind(start, 0), 0u) << boxes[0];
    EXPECT_EQ(k.id == 301 ? editwindow() : splicewindow(), before);
  }

  // A Wenner data set: the windows open over the main window.
  survey.earray = kWenner;
  survey.mdata = 100;
  survey.ntime = 1;
  survey.repstate = 0;
  plat::setwindowtext(w, "KALVORIN - line.dat");
  plat::Rect main;
  plat::getwindowrect(w, &main);
  mainframe.splicekept = 1;
  for (int id : {301, 302}) {
    SCOPED_TRACE(id);
    hl::cleartranscript();
    command(id);
    EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
    const plat::Window p = id == 301 ? editwindow() : splicewindow();
    ASSERT_TRUE(plat::iswindow(p));
    EXPECT_EQ(plat::classname(p), id == 301 ? "EditWindow" : "SpliceWindow");
    EXPECT_EQ(plat::windowtext(p), id == 301 ? std::string("KALVORIN - line.dat")
                                             : std::string(kProgramTitle) + "- Splice Large Data Set Window");
    plat::Rect r;
    plat::getwindowrect(p, &r);
    EXPECT_EQ(r.left, main.left);
    EXPECT_EQ(r.width(), main.width() - 8);
    EXPECT_EQ(r.height(), main.height() - 8);
    EXPECT_EQ(mainframe.lastcmd, id);
    plat::destroywindow(p);
    EXPECT_EQ(id == 301 ? editwindow() : splicewindow(), nullptr);  // no handle outlives its window
  }
  EXPECT_EQ(mainframe.splicekept, 0);
  EXPECT_EQ(splicestartmdata(), 100);
}

TEST_F(EditCommands, MovingTheFirstElectrodeSavesTheShiftedLine) {
  readgeneral();
  const float x0 = survey.xfirst;
  const std::vector<float> xc1(survey.xc1.begin(), survey.xc1.begin() + survey.mdata);
  // Refusals change nothing.
  survey.ntime = 2;
  command(304);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{kTimeLapse});
  survey.ntime = 1;

  const std::string saved = home.file("moved.dat");
  plat::DialogAnswer typed;
  typed.texts = {{2835, "12.5"}};
  typed.press = plat::kIdOk;
  hl::cleartranscript();
  hl::answerdialog("NeweDiaBox", typed);
  hl::answerfiledialog(saved);
  command(304);
  char present[64];
  std::snprintf(present, sizeof present, "The first electrode is located at %.1f.", static_cast<double>(x0));
  EXPECT_EQ(msgline2, present);
  EXPECT_FLOAT_EQ(survey.xfirst, 12.5f);  // the data set in memory keeps it
  EXPECT_EQ(mainframe.recentfile, saved);
  ASSERT_EQ(boxtexts().size(), 2u) << hl::transcripttext();
  EXPECT_EQ(boxtexts()[1], "Modified data has been save in the file\n" + saved + ".");

  // Read back, every electrode lies 12.5 - x0 further along; relative to
  // the first electrode nothing moved.
  readertest::Reader back;
  ASSERT_EQ(back.file(saved), 1);
  EXPECT_NEAR(back.s.xfirst, 12.5f, 1e-4f);
  ASSERT_EQ(back.s.mdata, static_cast<int>(xc1.size()));
  for (size_t i = 0; i < xc1.size(); ++i) EXPECT_NEAR(back.s.xc1[i], xc1[i], 1e-3f) << i;

  // Cancel leaves the line where it is.
  hl::cleartranscript();
  plat::DialogAnswer cancel;
  cancel.press = plat::kIdCancel;
  hl::answerdialog("NeweDiaBox", cancel);
  command(304);
  EXPECT_FLOAT_EQ(survey.xfirst, 12.5f);
  EXPECT_TRUE(boxtexts().empty());
}

TEST_F(EditCommands, ACancelledSaveGoesToTheFallbackFileAndFailedWritesAreReported) {
  readgeneral();
  // Cancelled: the fallback file of the buffer folder, silently.
  hl::cancelfiledialog();
  savemoddata(survey, w);
  const std::string fallback = mainframe.workfiles.dumpres;
  EXPECT_EQ(mainframe.recentfile, fallback);
  readertest::Reader back;
  ASSERT_EQ(back.file(fallback), 1);
  EXPECT_EQ(back.s.mdata, survey.mdata);
  EXPECT_EQ(boxtexts().size(), 1u);  // the explanation alone

  // A full disk: the chosen file keeps its old contents, no partial file is
  // left, the fallback fails too, and both are reported.
  const std::string chosen = home.file("full.dat");
  spit(chosen, "an older file");
  plat::deletefile(fallback.c_str());
  mainframe.recentfile = "before";
  hl::cleartranscript();
  hl::failwritesafter(100);
  hl::answerfiledialog(chosen);
  hl::answermessagebox(plat::kIdOk);   // the explanation
  hl::answermessagebox(plat::kIdYes);  // replace it
  savemoddata(survey, w);
  hl::failwritesafter(-1);
  EXPECT_EQ(slurp(chosen), "an older file");
  EXPECT_FALSE(plat::fileexists((chosen + ".kaltmp").c_str()));
  EXPECT_FALSE(plat::fileexists(fallback.c_str()));
  EXPECT_EQ(mainframe.recentfile, "before");
  const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 4u) << hl::transcripttext();  // explanation, replace?, two errors
  EXPECT_EQ(boxes[2].text, "Error in writing file " + chosen + "!");
  EXPECT_EQ(boxes[2].caption, "File Error");
  EXPECT_EQ(boxes[3].text, "Error in writing file " + fallback + "!");
}

TEST_F(EditCommands, AnEditorThatCannotStartFallsBackWithoutAWord) {
  static std::vector<std::vector<std::string>> seen;
  seen.clear();
  framestartprogram = [](const std::vector<std::string>& argv) {
    seen.push_back(argv);
    return argv[0] == "xdg-open" ? 33 : 2;
  };
  // No desktop editor on the private search path: the desktop's opener, given
  // the input folder while no data file is current.
  mainframe.editorprog = "no-such-editor";
  mainframe.inputdir = "/surveys/line 1/";
  command(307);
  EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"no-such-editor"}, {"xdg-open", "/surveys/line 1/"}}));
  EXPECT_EQ(mainframe.editorprog, "xdg-open");
  ASSERT_EQ(boxtexts().size(), 1u);
  EXPECT_EQ(boxtexts()[0].rfind("Windows will now start up the text editor program.\n", 0), 0u);
  // kalvorin.ini keeps the name that was started.
  ASSERT_TRUE(writeprogramsettings(mainframe));
  EXPECT_NE(slurp(mainframe.inifile).find("editor=xdg-open\n"), std::string::npos);
}

// A settings file of an earlier run names the Windows editor: the desktop's
// opener starts at once, with the current data file.
TEST_F(EditCommands, AWindowsEditorInTheSettingsFileOpensTheDataFileWithTheOpener) {
  installopener();
  spit(ini(), "[programs]\npaint=pbrush.exe\neditor=notepad.exe\n");
  readprogramsettings(mainframe);
  EXPECT_EQ(mainframe.editorprog, "xdg-open");
  const std::string data = std::string(KAL_FIXTURES_DIR) + "/model_general.dat";
  hl::answerfiledialog(data);
  command(201);
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  hl::cleartranscript();
  command(307);
  EXPECT_EQ(started(), (std::vector<std::vector<std::string>>{{"xdg-open", data}}));
  EXPECT_EQ(boxtexts().size(), 1u) << hl::transcripttext();  // the notice alone
}

TEST_F(EditCommands, RestoredColoursArePaintedFromTheColourTable) {
  dispset.colourtable[5] = plat::rgb(12, 200, 34);
  command(308);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"The colours have been restored."});
  plat::Dc dc = plat::getdc(w);
  plat::selectobject(dc, dispset.framebrushes[5]);
  plat::selectobject(dc, dispset.framepens[5]);
  plat::rectangle(dc, 100, 100, 140, 140);
  EXPECT_EQ(hl::pixel(w, 120, 120), plat::rgb(12, 200, 34));
  EXPECT_EQ(hl::pixel(w, 100, 120), plat::rgb(12, 200, 34));
  plat::releasedc(w, dc);
}

}  // namespace
}  // namespace frametest
