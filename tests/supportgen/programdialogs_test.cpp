// The vorandel program driven headless through its dialogs: the electrode choice, the about box, and a scripted run with a restart.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pdreader.h"
#include "programfixture.h"

using namespace vorandeltest;

TEST_F(VorandelProgram, ElectrodeDialogAboutBoxKeysAndQuit) {
  plat::Window w = start(40, 100);  // 300 electrodes by default
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(vorandel::pdgen.maxelec, 300);

  struct DialogCase {
    std::vector<int> clicks;
    int press;
    int maxelec;  // afterwards
  };
  const DialogCase cases[] = {
      {{503}, plat::kIdOk, 750},
      {{506, 501}, plat::kIdCancel, 750},  // Cancel after other clicks keeps the previous choice
      {{504, 506}, plat::kIdOk, 2000},
      {{500}, plat::kIdOk, 150},
  };
  for (const DialogCase& c : cases) {
    plat::DialogAnswer a;
    a.clicks = c.clicks;
    a.press = c.press;
    hl::answerdialog(vorandel::kSelectElecBox, a);
    ASSERT_TRUE(plat::choosemenuitem(w, vorandel::kCmdSelectElectrodes));
    hl::dispatchpending();
    EXPECT_EQ(vorandel::pdgen.maxelec, c.maxelec);
  }
  EXPECT_EQ(hl::pendinganswers(), 0);

  // The about box closes on its OK button.
  hl::cleartranscript();
  ASSERT_TRUE(plat::choosemenuitem(w, vorandel::kCmdAbout));
  hl::dispatchpending();
  const auto dialogs = hl::entries(plat::EventKind::dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].answer, plat::kIdOk);

  // No key starts a program, 's' included.
  hl::typetext("sS");
  hl::dispatchpending();
  EXPECT_TRUE(hl::entries(plat::EventKind::program).empty());

  // Quit closes the window and ends the message loop.
  ASSERT_TRUE(plat::choosemenuitem(w, vorandel::kCmdQuit));
  EXPECT_EQ(vorandel::messageloop(), 0);
  EXPECT_FALSE(plat::iswindow(w));
}

TEST_F(VorandelProgram, ScriptedRunWritesAllEightFilesAndNoRestartsTheStoppedFile) {
  plat::Window w = start(40, 100);  // 300 by default; the dialog chooses 150
  ASSERT_NE(w, nullptr);
  hl::cleartranscript();
  plat::DialogAnswer choose150;
  choose150.clicks = {500};
  hl::answerdialog(vorandel::kSelectElecBox, choose150);
  hl::answermessagebox(plat::kIdNo);  // to the stop question

  // Esc at the start of the third layer of the third file.
  bool pressed = false;
  vorandel::setpumphook([&] {
    if (!pressed && vorandel::pdgen.statustext == "DDP10 -  Percent completed   8.3% ") {
      pressed = true;
      hl::presskey(plat::kKeyEscape);
    }
  });
  // One command after the other, as a user chooses them: a modal loop
  // dispatches what is already queued.
  ASSERT_TRUE(plat::choosemenuitem(w, vorandel::kCmdSelectElectrodes));
  hl::dispatchpending();
  ASSERT_EQ(vorandel::pdgen.maxelec, 150);
  ASSERT_TRUE(plat::choosemenuitem(w, vorandel::kCmdCalculate));
  EXPECT_EQ(vorandel::messageloop(), 0);  // the script ends, the window closes
  ASSERT_TRUE(pressed);

  std::vector<std::string> expected;
  for (const ExpectedFile& f : kEightFiles) {
    SCOPED_TRACE(f.name);
    expected.push_back(f.name);
    const pdref::SupportFile file = pdref::readsupportfile((dir / f.name).string());
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.bytes, f.bytes150);
    EXPECT_EQ(file.maxelec, 150);
    EXPECT_EQ(file.nlayers, 24);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(filesinfolder(), expected);  // nothing partial left

  // The stop was asked about, and "No" computed the third file again from its first layer.
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, kQuestion);
  EXPECT_EQ(shown[0].flags & plat::kMbButtonMask, plat::kMbYesNo);
  EXPECT_EQ(shown[0].answer, plat::kIdNo);
  EXPECT_EQ(shown[1].text.rfind("VORANDEL calculations completed.\nTime taken was ", 0), 0u) << shown[1].text;
  const auto status = hl::texts(plat::EventKind::status);
  EXPECT_EQ(count(status, "DDP10 -  Percent completed   0.0% "), 2);
  EXPECT_EQ(count(status, "DDP10 -  Percent completed   8.3% "), 2);
  EXPECT_EQ(count(status, "DDP10 -  Percent completed  95.8% "), 1);
  EXPECT_EQ(count(status, "WEN10 -  Percent completed   0.0% "), 1);
  EXPECT_EQ(count(status, "PDP25 -  Percent completed  95.8% "), 1);

  // Each file's progress line names it, the label in magenta.
  std::vector<std::string> labels;
  for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
    if (e.colour == plat::rgb(255, 0, 255)) labels.push_back(e.text);
  const std::vector<std::string> expectedlabels = {
      "Wenner array (10%)",        "Wenner array (25%)",        "Dipole-Dipole array (10%)",
      "Dipole-Dipole array (10%)", "Dipole-Dipole array (25%)", "Pole-Pole array (10%)",
      "Pole-Pole array (25%)",     "Pole-Dipole array (10%)",   "Pole-Dipole array (25%)"};
  EXPECT_EQ(labels, expectedlabels);
}

