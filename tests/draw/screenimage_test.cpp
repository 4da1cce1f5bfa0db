// Screen images: BMP and PCX files read back by decoders written here from the file layouts, the run-length rule, and failures that leave no file.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/servicestestutil.h"
#include "draw/imagedecode.h"
#include "draw_fixture.h"

namespace {

using drawtest::DrawFixture;
using plat::Colour;
using imagedecode::Bytes;
using imagedecode::Image;
using imagedecode::le16;
using imagedecode::le32;
using imagedecode::readbmp;
using imagedecode::readfile;
using imagedecode::readpcx;

// Decodes a run-length encoded row of n bytes from a buffer.
Bytes unrle(const Bytes& code) {
  Bytes out;
  for (size_t p = 0; p < code.size();) {
    int count = 1, v = code[p++];
    // A byte of 0xC0 or more is a count: its low six bits give the run length, at most 63, and the
    // next byte the value. So C1 C8 yields one 0xC8, and a lower byte stands for itself.
    if (v >= 0xC0) {
      count = v & 0x3F;
      v = code[p++];
    }
    out.insert(out.end(), count, static_cast<uint8_t>(v));
  }
  return out;
}

// pcxrle's output for one row, through a memory file.
Bytes encode(const Bytes& row, int* result = nullptr) {
  char* buf = nullptr;
  size_t len = 0;
  std::FILE* f = open_memstream(&buf, &len);
  const int n = pcxrle(row.data(), f, static_cast<int>(row.size()));
  // Closing comes first: buf and len hold the final address and size only once the stream is
  // flushed or closed. The buffer then belongs to the caller, hence the free after the copy.
  std::fclose(f);
  Bytes out(buf, buf + len);
  std::free(buf);
  if (result) *result = n;
  return out;
}

class DrawScreenImage : public DrawFixture {
 protected:
  // The image files of each test go in here.
  servicestest::ScratchFolder folder;

  // Sections, an outline, datum marks and text in the tools of a colour mode.
  void drawscene(plat::Window w, plat::Dc d, int mode) {
    if (mode == kGreyMode) setgreytab(dispset.colourtable);
    else setcoltab(dispset.colourtable);
    dispset.colourmode = mode;
    // A failed ASSERT in this helper returns from the helper alone; the calling test carries on
    // after it.
    ASSERT_EQ(makedisplaytools(w, d, dispset, &palette), 0);
    ASSERT_EQ(makefonts(d, 16, dispset), 0);
    const float levels[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 95};
    ContourLists lists;
    ASSERT_TRUE(lists.allocate(500, 500));
    dispset.filltype = 2;
    const int xs[] = {30, 70, 110, 150}, ys[] = {40, 80, 120};
    // The values run from 5 to 98, below the first level and above the last, so the classes at
    // both ends of the table take part.
    const float v[3][4] = {{5, 30, 60, 98}, {15, 45, 75, 85}, {25, 55, 35, 65}};
    // Each 40-pixel cell is cut from its upper right to its lower left corner. The first cell
    // gives (30,40), (70,40), (30,80) and then (70,40), (70,80), (30,80); two rows of three cells
    // make twelve triangles.
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) {
        filltriangle(10, mode, xs[c], xs[c + 1], xs[c], ys[r], ys[r], ys[r + 1], v[r][c], v[r][c + 1], v[r + 1][c], levels,
                     lists, d, dispset.brushes, dispset.pens);
        filltriangle(10, mode, xs[c + 1], xs[c + 1], xs[c], ys[r], ys[r + 1], ys[r + 1], v[r][c + 1], v[r + 1][c + 1],
                     v[r + 1][c], levels, lists, d, dispset.brushes, dispset.pens);
      }
    int px[12], py[12];
    // The grid is laid out row by row, four points to a row: k = 6 is column 2 of row 1, the point
    // (110, 80).
    for (int k = 0; k < 12; ++k) {
      px[k] = xs[k % 4];
      py[k] = ys[k / 4];
    }
    // Row starts count from one: rows of four points begin at points 1, 5 and 9.
    const int rowstart[] = {1, 5, 9};
    outlinesec(px, py, rowstart, 3, 12, 1, mode, d, dispset.pens);
    for (int k = 0; k < 12; ++k) markdatum2(px[k], py[k], d);
    plat::selectobject(d, dispset.textfont);
    plat::settextcolor(d, plat::paletteindex(13));
    plat::textout(d, 8, 2, "Resistivity in ohm.m");
    plat::selectobject(d, dispset.symbolfont);
    plat::textout(d, 170, 2, "W");
    plat::settextcolor(d, plat::kBlack);
    plat::selectobject(d, dispset.fixedfont);
  }

  // Every pixel of the window against the decoded image.
  void expectsame(plat::Dc d, int w, int h, const Image& im) {
    // The size checks must pass before the loop, which would otherwise index the decoded image
    // outside its pixels.
    ASSERT_EQ(im.w, w);
    ASSERT_EQ(im.h, h);
    ASSERT_EQ(im.index.size(), static_cast<size_t>(w) * h);
    // Mismatches are summed and tested once, so a shifted image gives one failure rather than
    // thousands.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) wrong += im.at(x, y) != plat::getpixel(d, x, y);
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(DrawScreenImage, BothFormatsRestoreTheDrawnPixelsInEveryColourMode) {
  for (int mode = 1; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    clear();
    drawscene(win, dc, mode);
    std::set<Colour> colours;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) colours.insert(px(x, y));
    // Guards against a blank scene passing: modes 2 and 3 have to show at least three colours, the
    // other two at least nine.
    EXPECT_GT(colours.size(), mode == 2 || mode == 3 ? 2u : 8u);
    EXPECT_LE(colours.size(), 34u);  // the colour table and white: below the cube
    const std::string bmp = folder.file("scene.bmp"), pcx = folder.file("scene.pcx");
    ASSERT_EQ(writebmp(win, dc, bmp.c_str()), 1);
    ASSERT_EQ(savepcx(win, dc, pcx.c_str()), 1);
    expectsame(dc, 200, 150, readbmp(readfile(bmp)));
    expectsame(dc, 200, 150, readpcx(readfile(pcx)));
    // drawscene makes new tools and fonts on each pass, so these go at its end, after the window
    // has been compared with both files.
    deletedisplaytools(dc, dispset, &palette);
    deletefonts(dc, dispset);
  }
}

TEST_F(DrawScreenImage, BmpRowsArePaddedToWholeWords) {
  // One width is already a multiple of four, the other is padded: 101 pixels take 104 bytes.
  for (int width : {100, 101}) {
    SCOPED_TRACE(width);
    plat::Window w = makewindow(width, 37);
    plat::Dc d = plat::getdc(w);
    plat::Brush red = plat::createsolidbrush(plat::rgb(255, 0, 0));
    // Marks at the row ends expose a wrong row length, which would shift them sideways from one
    // row to the next.
    plat::fillrect(d, plat::Rect{width - 3, 0, width, 37}, red);  // the last columns of every row
    plat::setpixel(d, 0, 36, plat::rgb(0, 0, 255));
    const std::string bmp = folder.file("w.bmp");
    ASSERT_EQ(savebmp(bmp.c_str(), w, d), 1);
    const Bytes b = readfile(bmp);
    const uint32_t stride = width == 100 ? 100 : 104;
    // A BMP holds its file size at offset 2 and its width at offset 18. The pixels follow 14 + 40
    // bytes of headers and 256 palette entries of four bytes, 1078 in all; width 101 gives 1078 +
    // 104 * 37 = 4926.
    EXPECT_EQ(le32(b, 2), 1078 + stride * 37);
    EXPECT_EQ(b.size(), 1078 + stride * 37);
    EXPECT_EQ(le32(b, 18), uint32_t(width));
    expectsame(d, width, 37, readbmp(b));
    plat::deleteobject(red);
  }
}

TEST_F(DrawScreenImage, WhiteWindowPcxRowsAndThePaletteCube) {
  plat::Window w = makewindow(100, 20);
  plat::Dc d = plat::getdc(w);
  const std::string pcx = folder.file("white.pcx"), bmp = folder.file("white.bmp");
  ASSERT_EQ(savepcx(w, d, pcx.c_str()), 1);
  ASSERT_EQ(writebmp(w, d, bmp.c_str()), 1);
  const Bytes p = readfile(pcx);
  // A 128-byte header, twenty rows of five bytes, then the palette: one marker byte and 256 * 3
  // colour bytes.
  ASSERT_EQ(p.size(), 128 + 20 * 5 + 769u);
  for (int r = 0; r < 20; ++r) {
    const Bytes row(p.begin() + 128 + 5 * r, p.begin() + 128 + 5 * (r + 1));
    // The row is 100 zeros: FF 00 gives 63, E4 00 gives 36, and the last zero stands alone.
    EXPECT_EQ(row, (Bytes{0xFF, 0x00, 0xE4, 0x00, 0x00})) << r;
  }
  const Image images[] = {readpcx(p), readbmp(readfile(bmp))};
  for (const Image& im : images) {
    EXPECT_EQ(im.palette[0], plat::kWhite);
    EXPECT_EQ(im.palette[36], plat::kBlack);
    EXPECT_EQ(im.palette[251], plat::rgb(210, 210, 210));
    // The cube starts at entry 36 and rises in steps of 42. Entry 36 + 36 + 12 + 3 = 87 is red 1,
    // green 2, blue 3 steps, and entry 251 is five steps of each.
    EXPECT_EQ(im.palette[36 + 36 * 1 + 6 * 2 + 3], plat::rgb(42, 84, 126));  // red slowest, blue fastest
    for (int k : im.index) ASSERT_EQ(k, 0);
  }
  // The BMP palette keeps the colour table where no screen colour took its place.
  EXPECT_EQ(images[1].palette[1], dispset.colourtable[1]);
  EXPECT_EQ(images[1].palette[31], dispset.colourtable[31]);
  EXPECT_EQ(images[0].palette[1], 0u);
}

TEST_F(DrawScreenImage, TheFirstPixelReadHasIndexZero) {
  const Colour red = plat::rgb(255, 0, 0), green = plat::rgb(0, 255, 0);
  plat::setpixel(dc, 0, 149, red);   // the BMP reads the bottom row first
  plat::setpixel(dc, 0, 0, green);   // the PCX the top row
  const std::string bmp = folder.file("f.bmp"), pcx = folder.file("f.pcx");
  ASSERT_EQ(writebmp(win, dc, bmp.c_str()), 1);
  ASSERT_EQ(savepcx(win, dc, pcx.c_str()), 1);
  const Bytes b = readfile(bmp);
  // The first pixel byte after the headers and palette is the left end of the bottom row, the red
  // pixel.
  EXPECT_EQ(b[1078], 0);
  const Image ib = readbmp(b), ip = readpcx(readfile(pcx));
  // Indices follow the order in which colours are met: from the bottom up red, white, green; from
  // the top down green, white, red.
  EXPECT_EQ(ib.palette[0], red);
  EXPECT_EQ(ib.palette[1], plat::kWhite);
  EXPECT_EQ(ib.palette[2], green);
  EXPECT_EQ(ip.palette[0], green);
  EXPECT_EQ(ip.index[0], 0);
  EXPECT_EQ(ip.palette[1], plat::kWhite);
  EXPECT_EQ(ip.palette[2], red);
}

// A run is written as all but its last byte, which then starts the next step: three 5s become C2
// 05 05, and 70 zeros split into 63, 6 and 1. A lone byte of 0xC0 or more still needs a count of
// one, or a decoder would take it for a count.
TEST(DrawPcxRle, RunsLeaveTheirLastByteForTheNextStep) {
  struct Case {
    const char* id;
    Bytes row, code;
  } cases[] = {
      {"200 200 7", {200, 200, 7}, {0xC1, 0xC8, 0xC1, 0xC8, 0x07}},
      {"X X X Y", {5, 5, 5, 9}, {0xC2, 5, 5, 9}},
      {"single high byte", {0xC5}, {0xC1, 0xC5}},
      {"single low byte", {0x3F}, {0x3F}},
      {"70 equal", Bytes(70, 0), {0xFF, 0, 0xC6, 0, 0}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    int n = 0;
    EXPECT_EQ(encode(c.row, &n), c.code) << c.id;
    EXPECT_EQ(n, static_cast<int>(c.code.size())) << c.id;
  }
  // Random rows with long and short runs decode back to themselves.
  std::mt19937 rng(110);
  // Odd k draws runs of 1 to 90, beyond the 63 one count can hold; even k draws runs of 1 to 3.
  // Values cover the whole byte range, so both kinds of single byte occur.
  for (int k = 0; k < 200; ++k) {
    Bytes row;
    while (row.size() < 300) row.insert(row.end(), 1 + rng() % (k % 2 ? 90 : 3), static_cast<uint8_t>(rng() % 256));
    EXPECT_EQ(unrle(encode(row)), row) << k;
  }
}

// A file-size limit in a child process plays the full disk.
TEST_F(DrawScreenImage, AFullDiskGivesZeroAndLeavesNoFile) {
  const std::string bmp = folder.file("full.bmp"), pcx = folder.file("full.pcx");
  drawscene(win, dc, 1);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Writing past the limit raises SIGXFSZ, which by default ends the process; ignored, it lets
    // the write fail with an error that the image writers can report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {1200, 1200};  // below the size of either image
    setrlimit(RLIMIT_FSIZE, &lim);
    const int a = writebmp(win, dc, bmp.c_str());
    const int b = savepcx(win, dc, pcx.c_str());
    // The status carries both results, 2 for the BMP and 1 for the PCX, so 0 means that both
    // failed. _exit skips the exit handlers and output buffers copied from the parent.
    _exit(a * 2 + b);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child killed by a signal has no exit status to read, so this is checked first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);  // both report the failure
  EXPECT_FALSE(plat::fileexists(bmp.c_str()));
  EXPECT_FALSE(plat::fileexists(pcx.c_str()));
  // Without the limit the same images are written.
  EXPECT_EQ(writebmp(win, dc, bmp.c_str()), 1);
  EXPECT_EQ(savepcx(win, dc, pcx.c_str()), 1);
}

TEST_F(DrawScreenImage, NoStorageOrNoFileMakesNothingAndKeepsAnOlderFile) {
  const std::string bmp = folder.file("old.bmp"), pcx = folder.file("old.pcx");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // writers run.
  for (const std::string& path : {bmp, pcx}) std::ofstream(path) << "older";
  plat::headless::failallocsafter(0);
  EXPECT_EQ(writebmp(win, dc, bmp.c_str()), 0);
  EXPECT_EQ(savepcx(win, dc, pcx.c_str()), 0);
  plat::headless::failallocsafter(-1);
  // Unchanged contents show that running out of storage did not truncate the file already there.
  EXPECT_EQ(readfile(bmp), (Bytes{'o', 'l', 'd', 'e', 'r'}));
  EXPECT_EQ(readfile(pcx), (Bytes{'o', 'l', 'd', 'e', 'r'}));
  EXPECT_EQ(plat::headless::currentcursor(), plat::Cursor::arrow);

  const std::string missing = folder.file("no/such/folder/x.bmp");
  EXPECT_EQ(writebmp(win, dc, missing.c_str()), 0);
  EXPECT_EQ(savepcx(win, dc, missing.c_str()), 0);
  EXPECT_EQ(savepcx(win, dc, "x"), 0);  // a name of one character
  EXPECT_FALSE(plat::fileexists("x"));
}

}  // namespace
