// File dialogs: scripted answers and the current folder, the prompts, patterns and listings, and the drawn dialog driven by keys.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/filedialogui.h"
#include "platform/modalui.h"
#include "uitest_fixture.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;

// A scratch tree: <root>/a.dat, b.txt, .hidden.dat, sub/c.dat, sub/inner/.
class PlatUiFileDialog : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    savedcwd = currentfolder();
    char tmpl[] = "/tmp/kalfiledlgXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = std::string(tmpl) + "/";
    fs::create_directories(root + "sub/inner");
    for (const char* f : {"a.dat", "b.txt", ".hidden.dat", "sub/c.dat"}) std::ofstream(root + f) << "x";
  }
  void TearDown() override {
    setcurrentfolder(savedcwd.c_str());
    fs::remove_all(root);
    UiFixture::TearDown();
  }
  FileDialog dialog(const char* file) {
    FileDialog d;
    d.owner = main;
    d.title = "Choose";
    d.file = file;
    d.initialdir = root;
    d.filters = {{"Data files (*.dat)", "*.dat"}, {"All files (*.*)", "*.*"}};
    return d;
  }
  std::string savedcwd, root;
};

TEST_F(PlatUiFileDialog, ScriptedSaveAddsTheExtensionAndMakesTheFolderCurrent) {
  headless::answerfiledialog("sub/newfile");
  FileDialog d = dialog("*.dat");
  d.defext = "dat";
  ASSERT_TRUE(getsavefilename(d));
  EXPECT_EQ(d.file, root + "sub/newfile.dat");
  EXPECT_EQ(d.filetitle, "newfile.dat");
  EXPECT_EQ(fs::canonical(currentfolder()), fs::canonical(root + "sub"));
  auto e = headless::entries(EventKind::filedialog);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].text, root + "sub/newfile.dat");
}

TEST_F(PlatUiFileDialog, CancelledOrUnansweredDialogReturnsNothing) {
  std::string before = currentfolder();
  headless::cancelfiledialog();
  FileDialog d = dialog("a.dat");
  EXPECT_FALSE(getopenfilename(d));
  FileDialog d2 = dialog("a.dat");
  EXPECT_FALSE(getopenfilename(d2));  // no script entry at all
  EXPECT_EQ(currentfolder(), before);
  for (const TranscriptEntry& e : headless::entries(EventKind::filedialog)) EXPECT_EQ(e.answer, 0);
}

TEST_F(PlatUiFileDialog, PromptsBeforeReplacingOrCreating) {
  struct Row {
    const char* name;
    bool save;
    const char* path;
    bool overwrite, create, mustexist;
    int boxanswer;  // 0: no message box expected
    bool accepted;
  };
  const Row rows[] = {
      {"save over an existing file, user says yes", true, "a.dat", true, false, false, kIdYes, true},
      {"save over an existing file, user says no", true, "a.dat", true, false, false, kIdNo, false},
      {"save over an existing file without the prompt", true, "a.dat", false, false, false, 0, true},
      {"save a new file", true, "new.dat", true, false, false, 0, true},
      {"save into a missing folder", true, "nosuch/x.dat", false, false, false, kIdOk, false},
      {"open a missing file, create it", false, "new.dat", false, true, false, kIdYes, true},
      {"open a missing file, do not create it", false, "new.dat", false, true, false, kIdNo, false},
      {"open a missing file that must exist", false, "new.dat", false, false, true, kIdOk, false},
      {"open an existing file", false, "a.dat", false, true, true, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    headless::cleartranscript();
    FileDialog d = dialog("");
    d.overwriteprompt = r.overwrite;
    d.createprompt = r.create;
    d.mustexist = r.mustexist;
    if (r.boxanswer) headless::answermessagebox(r.boxanswer);
    EXPECT_EQ(ui::confirmfilechoice(d, r.save, root + r.path, main), r.accepted);
    EXPECT_EQ(headless::entries(EventKind::messagebox).size(), r.boxanswer ? 1u : 0u);
    EXPECT_EQ(headless::pendinganswers(), 0);
  }
}

// A named pipe, a device or a loop of symbolic links is refused with a
// message in both dialogs, a folder or a file that may not be read in the
// open dialog: the create question is not offered (a Yes would leave the
// caller waiting on the pipe for ever, or create nothing through the loop)
// and no overwrite question is asked. A folder chosen to save over is left to
// the caller's write, which fails with its own message.
TEST_F(PlatUiFileDialog, NamesThatAreNoRegularFileAreRefused) {
  ASSERT_EQ(mkfifo((root + "pipe.dat").c_str(), 0600), 0);
  fs::create_symlink("loop.dat", root + "loop.dat");
  std::ofstream(root + "locked.dat") << "x";
  ASSERT_EQ(chmod((root + "locked.dat").c_str(), 0), 0);
  struct Row {
    std::string path;
    bool save, refused;
  };
  const Row rows[] = {
      {root + "pipe.dat", false, true}, {root + "pipe.dat", true, true}, {"/dev/zero", false, true},
      {"/dev/zero", true, true},        {root + "sub", false, true},     {root + "sub", true, false},
      {root + "loop.dat", false, true}, {root + "loop.dat", true, true}, {root + "locked.dat", false, true},
  };
  for (const Row& r : rows) {
    // Root reads any file whatever its mode: that row is left out for root.
    if (r.path == root + "locked.dat" && geteuid() == 0) continue;
    SCOPED_TRACE(r.path + (r.save ? " saved" : " opened"));
    headless::cleartranscript();
    FileDialog d = dialog("");
    d.createprompt = !r.save;
    d.overwriteprompt = r.save;
    if (r.refused) headless::answermessagebox(kIdYes);  // what a user would answer to a create or replace question
    EXPECT_EQ(ui::confirmfilechoice(d, r.save, r.path, main), !r.refused);
    const std::vector<TranscriptEntry> boxes = headless::entries(EventKind::messagebox);
    ASSERT_EQ(boxes.size(), r.refused ? 1u : 0u);
    if (!r.refused) continue;
    EXPECT_EQ(boxes[0].text, r.path + (r.save ? " is not a file that can be written." : " is not a file that can be read."));
    EXPECT_EQ(boxes[0].flags, kMbOk | kMbIconWarning);
  }
  // Through the scripted dialog the choice is a cancel.
  headless::answerfiledialog("pipe.dat");
  FileDialog d = dialog("");
  d.createprompt = true;
  EXPECT_FALSE(getopenfilename(d));
  EXPECT_TRUE(fs::is_fifo(root + "pipe.dat"));
}

TEST_F(PlatUiFileDialog, ScriptedAnswerGoesThroughTheOverwritePrompt) {
  headless::answerfiledialog("a.dat");
  headless::answermessagebox(kIdNo);
  FileDialog d = dialog("");
  d.overwriteprompt = true;
  EXPECT_FALSE(getsavefilename(d));
  headless::answerfiledialog("a.dat");
  headless::answermessagebox(kIdYes);
  FileDialog d2 = dialog("");
  d2.overwriteprompt = true;
  EXPECT_TRUE(getsavefilename(d2));
  EXPECT_EQ(d2.file, root + "a.dat");
}

TEST_F(PlatUiFileDialog, PatternsAndListings) {
  struct Row {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Row rows[] = {
      {"*.dat", "a.dat", true},     {"*.dat", "A.DAT", true},    {"*.dat", "a.dat.bak", false},
      {"*.*", "README", true},      {"*.*", "x.y", true},        {"a?c.txt", "abc.txt", true},
      {"a?c.txt", "ac.txt", false}, {"*", "", true},             {"*.dat;*.txt", "b.txt", true},
      {"d*t", "dat", true},         {"*b*b*", "abcb", true},     {"*b*b*", "abc", false},
      // '?' is one character, however many bytes it takes.
      {"?.dat", "ü.dat", true},     {"a?c", "a北c", true},       {"a??c", "a北c", false},
      {"*?.dat", "北.dat", true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ui::matchesany(r.pattern, r.name), r.match) << r.pattern << " vs " << r.name;
  }
  auto names = [](const std::vector<ui::FolderEntry>& v) {
    std::vector<std::string> out;
    for (const auto& e : v) out.push_back((e.folder ? "[" : "") + e.name + (e.folder ? "]" : ""));
    return out;
  };
  EXPECT_EQ(names(ui::listfolder(root, "*.dat")), (std::vector<std::string>{"[sub]", "a.dat"}));
  EXPECT_EQ(names(ui::listfolder(root, "*.*")), (std::vector<std::string>{"[sub]", "a.dat", "b.txt"}));
  EXPECT_TRUE(ui::listfolder(root + "missing/", "*").empty());
  EXPECT_EQ(ui::parentfolder("/a/b/"), "/a/");
  EXPECT_EQ(ui::parentfolder("/"), "/");
  EXPECT_EQ(ui::withdefext("/x/name", "dat"), "/x/name.dat");
  EXPECT_EQ(ui::withdefext("/x.y/name.txt", "dat"), "/x.y/name.txt");
}

TEST_F(PlatUiFileDialog, DrawnDialogGoesIntoFoldersUpAndChoosesATypedName) {
  // Into sub (typed), into inner (typed), back up with "..", a missing
  // name is refused (must exist), then an existing one is chosen.
  script("type sub\nkey Enter\ntype inner\nkey Enter\ntype ..\nkey Enter\n"
         "type nofile\nkey Enter\nkey End\nkey shift+Home\ntype c\nkey Enter\n");
  FileDialog d = dialog("*.dat");
  d.defext = "dat";
  d.mustexist = true;
  ASSERT_TRUE(modalfiledialog(d, false)) << headless::transcripttext();
  EXPECT_EQ(d.file, root + "sub/c.dat") << headless::transcripttext();
  auto boxes = headless::entries(EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("nofile.dat"), std::string::npos);
}

// A name typed without an extension takes that of the file type selected in
// a save dialog; "*.*" adds none; open dialogs and dialogs without types add
// the default extension, unless the name exists as typed and the longer
// one does not.
TEST_F(PlatUiFileDialog, ANameWithoutExtensionTakesTheSelectedTypes) {
  struct Row {
    const char* id;
    std::vector<std::pair<std::string, std::string>> filters;
    int index;
    bool save;
    const char* typed;
    const char* chosen;
  };
  const std::vector<std::pair<std::string, std::string>> types = {
      {"BMP Files (*.bmp)", "*.bmp"}, {"Data (*.dat;*.txt)", "*.dat;*.txt"}, {"All Files (*.*)", "*.*"}};
  const Row rows[] = {
      {"save, first type", types, 0, true, "shot", "shot.bmp"},
      {"save, type of two patterns", types, 1, true, "shot", "shot.dat"},
      {"save, any extension", types, 2, true, "shot", "shot"},
      {"save, an extension typed", types, 0, true, "shot.pcx", "shot.pcx"},
      {"save into a subfolder", types, 0, true, "sub/shot", "sub/shot.bmp"},
      {"save without types", {}, 0, true, "shot", "shot.dat"},
      {"open", types, 0, false, "new", "new.dat"},
      {"open a name that exists without extension", types, 0, false, "plain", "plain"},
      {"open a name that exists with and without", types, 0, false, "both", "both.dat"},
  };
  for (const char* f : {"plain", "both", "both.dat"}) std::ofstream(root + f) << "x";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    headless::answerfiledialog(r.typed);
    FileDialog d = dialog("");
    d.filters = r.filters;
    d.filterindex = r.index;
    d.defext = "dat";
    d.createprompt = false;
    ASSERT_TRUE(r.save ? getsavefilename(d) : getopenfilename(d));
    EXPECT_EQ(d.file, root + r.chosen);
  }
}

// The drawn dialog as a user meets it: a UTF-8 name typed key by key is the
// file's name byte for byte; a type chosen in the list gives its extension.
TEST_F(PlatUiFileDialog, DrawnSaveDialogTakesTypedUtf8NamesAndTheChosenType) {
  script("type Höhe ü 北.bmp\nkey Enter\n");
  FileDialog d = dialog("");
  d.filters = {{"BMP Files (*.bmp)", "*.bmp"}, {"Inversion files (*.inv)", "*.inv"}};
  ASSERT_TRUE(modalfiledialog(d, true)) << headless::transcripttext();
  EXPECT_EQ(d.file, root + "Höhe ü 北.bmp");
  EXPECT_EQ(d.file, root + "H\xC3\xB6he \xC3\xBC \xE5\x8C\x97.bmp");

  // Tab from the name to Save, then to the types; Down picks the second.
  script("type myrun\nkey Tab\nkey Tab\nkey Down\nkey Enter\n");
  FileDialog t = dialog("");
  t.filters = d.filters;
  ASSERT_TRUE(modalfiledialog(t, true)) << headless::transcripttext();
  EXPECT_EQ(t.file, root + "myrun.inv");
  EXPECT_EQ(t.filterindex, 1);
}

// Alt with a letter in the drawn dialogs: "File name" and "Files of type"
// lead to their field and list, Open and Save press their buttons, a letter
// no label has does nothing, and no letter is typed into the name. A list
// with the focus jumps to the item a plain letter begins, but an Alt chord
// is no such letter: one that names no control leaves the chosen type alone.
TEST_F(PlatUiFileDialog, DrawnDialogsMoveByTheLettersOfTheirLabels) {
  script("key alt+t\nkey Down\nkey alt+d\nkey alt+n\ntype b.txt\nkey alt+q\nkey alt+o\n");
  FileDialog o = dialog("");
  ASSERT_TRUE(modalfiledialog(o, false)) << headless::transcripttext();
  EXPECT_EQ(o.file, root + "b.txt");
  EXPECT_EQ(o.filterindex, 1);
  // The plain letter does jump.
  script("key alt+t\nkey Down\nkey d\nkey alt+n\ntype b.txt\nkey alt+o\n");
  FileDialog jumped = dialog("");
  ASSERT_TRUE(modalfiledialog(jumped, false)) << headless::transcripttext();
  EXPECT_EQ(jumped.filterindex, 0);

  script("type run\nkey alt+t\nkey Down\nkey alt+b\nkey alt+n\nkey End\ntype 2\nkey alt+q\nkey alt+s\n");
  FileDialog s = dialog("");
  s.filters = {{"BMP Files (*.bmp)", "*.bmp"}, {"Inversion files (*.inv)", "*.inv"}};
  ASSERT_TRUE(modalfiledialog(s, true)) << headless::transcripttext();
  EXPECT_EQ(s.file, root + "run2.inv");
  EXPECT_EQ(s.filterindex, 1);
}

TEST_F(PlatUiFileDialog, DrawnDialogCancelledByEsc) {
  script("type a.dat\nkey Esc\n");
  FileDialog d = dialog("");
  EXPECT_FALSE(modalfiledialog(d, true));
}

}  // namespace
