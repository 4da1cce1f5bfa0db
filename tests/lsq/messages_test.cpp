// Inversion messages: exact texts, buffers of the caller's size, the
// apparent-resistivity check, time-series names and the IP results block.
#include "lsq/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lsqtestutil.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

// The builders write a text into the caller's buffer, and the tests compare that text whole, by
// its beginning or by a fragment. Routines with results beyond the buffer are followed further:
// file names derived from templates, an IP block appended to a file and read back, and boxes,
// beeps and pixels on the headless platform. Those last tests share the platform's recorded state,
// so each resets it before its first call and again at its end. The write-failure hook is
// process-wide in the same way and is switched off before the file is read again.
TEST(LsqMessages, TextsWithTheirNumbers) {
  char buf[kLsqMessageSize];
  // The percentages are printed with one decimal, so 2.345 appears as 2.3 and 5 as 5.0.
  msgrmschange(buf, sizeof buf, 2.345f, 5.0f);
  EXPECT_STREQ(buf,
               "Relative change in RMS error on last\n2 iterations was 2.3 percent.\n"
               "This is less than the minimum relative\nchange that was set at 5.0 percent.\n"
               "Do you want to continue with the inversion?");
  msgdisktl(4, buf, sizeof buf);
  EXPECT_STREQ(buf,
               "Insufficient free hard-disk space\nto invert all the 4 time series at one go!\n"
               "Try cutting down the number of time series\nin a single data set.");
  // A count of 1 gives only the first line, without the number and the advice that a count of 4
  // gets.
  msgdisktl(1, buf, sizeof buf);
  EXPECT_STREQ(buf, "Insufficient free hard-disk space!");
  msgcreatefile(buf, sizeof buf);
  EXPECT_STREQ(buf,
               "Cannot create this file. Either you\nhave used an invalid file name, or\n"
               "the disk drive is not available.\nDo you want to try again with a different name?");
  msglowres(buf, sizeof buf, 12, 3, 0.0123f);
  // rfind with position 0 can match only at the start, so this checks the beginning and leaves the
  // advice after it open. The value 0.0123 is shown with three decimals, and the point after 0.012
  // ends the sentence.
  EXPECT_EQ(std::string(buf).rfind("Low model resistivity warning!\nThe resistivity of the model "
                                   "block number\n12 at level 3 has a value of 0.012.\n",
                                   0),
            0u);
  // Large values are rounded to whole numbers: 123456.7 becomes 123457.
  msghighres(buf, sizeof buf, 7, 2, 123456.7f);
  EXPECT_NE(std::strstr(buf, "block number 7\nat level 2 has a value of 123457.\n"), nullptr);
  msgmemtl(buf, sizeof buf);
  EXPECT_EQ(std::string(buf).rfind(
                "Sorry, you do not have sufficient memory\nto carry out the time-lapse inversion.\n", 0),
            0u);
}

TEST(LsqMessages, EveryTextFitsAndSmallBuffersAreNotOverrun) {
  // Each lambda fixes the arguments other than buffer and size, so one loop can drive all the
  // builders. The numbers are chosen to print long: -2000000000 alone takes 11 characters.
  const std::vector<std::pair<const char*, std::function<void(char*, size_t)>>> builders = {
      {"createfile", [](char* b, size_t s) { msgcreatefile(b, s); }},
      {"createskip", [](char* b, size_t s) { msgcreateskip(b, s); }},
      {"disktl", [](char* b, size_t s) { msgdisktl(123456, b, s); }},
      {"memtl", [](char* b, size_t s) { msgmemtl(b, s); }},
      {"saveerr", [](char* b, size_t s) { msgsaveerr(b, s); }},
      {"rmschange", [](char* b, size_t s) { msgrmschange(b, s, 99999.9f, 99999.9f); }},
      {"lowres", [](char* b, size_t s) { msglowres(b, s, -2000000000, -2000000000, -1e30f); }},
      {"highres", [](char* b, size_t s) { msghighres(b, s, -2000000000, -2000000000, -1e30f); }},
      {"contrast", [](char* b, size_t s) { msgcontrast(b, s); }},
      {"lsqerr", [](char* b, size_t s) { msglsqerrtext(b, s); }},
  };
  for (const auto& [id, build] : builders) {
    SCOPED_TRACE(id);
    // 2000 bytes leave ample room, so this call gives the uncut text that the short one is
    // compared with.
    std::vector<char> big(2000, 'x');
    build(big.data(), big.size());
    const size_t len = std::strlen(big.data());
    // Strictly less, because the terminator needs one byte of kLsqMessageSize too.
    EXPECT_LT(len, kLsqMessageSize);
    // A buffer of 16 takes the first 15 characters and its terminator only.
    std::vector<char> small(32, '#');
    // The builder is told 16 although 32 bytes exist; the upper 16 keep their '#' unless it writes
    // past the size it was given.
    build(small.data(), 16);
    EXPECT_EQ(std::string(small.data()), std::string(big.data(), 15));
    for (size_t i = 16; i < small.size(); ++i) EXPECT_EQ(small[i], '#') << "byte " << i;
  }
  char buf[kLsqMessageSize];
  msglsqerrtext(buf, sizeof buf);
  // The length pins the long text without repeating it here; a changed character count must be
  // updated with the wording.
  EXPECT_EQ(std::strlen(buf), 568u);
}

TEST(LsqMessages, ApparentResistivityCheckStopsAtTheFirstBadValue) {
  struct Case {
    const char* id;
    std::vector<float> values;
    int result;
    const char* start;  // beginning of the text, or null when nothing is written
  };
  // Result 1 stands for too small or negative, 2 for too large and 0 for no complaint. The first
  // two rows hold a second bad value of the other kind, so a scan that ran on to the last one
  // would return the wrong code. Numbers in the texts count from 1. The last row shows that 1e-5
  // and 1e8 are still accepted.
  const Case cases[] = {
      {"too small", {5, 0.0000005f, 1e9f}, 1, "Calculated apparent resistivity number 2 is too small!\n"},
      {"too large", {5, 1e9f, -1}, 2, "Calculated apparent resistivity number 2 too large!\n"},
      {"negative", {-3, 5}, 1, "Calculated apparent resistivity number 1 is negative!\n"},
      {"plausible", {1e-5f, 1e8f, 100}, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The marker text shows whether the buffer was written; with result 0 it must survive.
    char buf[kLsqMessageSize] = "untouched";
    EXPECT_EQ(msgappres(0, 0, static_cast<int>(c.values.size()), c.values.data(), buf, sizeof buf), c.result);
    if (c.start)
      EXPECT_EQ(std::string(buf).rfind(c.start, 0), 0u);
    else
      EXPECT_STREQ(buf, "untouched");
  }
}

TEST(LsqMessages, ApparentResistivityAdviceIsAppendedWithinTheBuffer) {
  const float values[] = {1e9f};
  char buf[kLsqMessageSize];
  // The first two arguments each switch on a piece of advice; with both set, the two paragraphs
  // must follow the message.
  ASSERT_EQ(msgappres(1, 1, 1, values, buf, sizeof buf), 2);
  const std::string text(buf);
  EXPECT_NE(text.find("\nIf far remote electrodes are present, try inverting\n"), std::string::npos);
  EXPECT_NE(text.find("\nIf you are using the robust model constrain,\n"), std::string::npos);
  // "resistivity values." has 19 characters, so finding it at the very end shows that the advice
  // was not cut off.
  EXPECT_EQ(text.substr(text.size() - 19), "resistivity values.");
  ASSERT_EQ(msgappres(0, 0, 1, values, buf, sizeof buf), 2);
  // Both pieces of advice begin with "If", so its absence shows that neither was added.
  EXPECT_EQ(std::string(buf).find("If"), std::string::npos);
}

TEST(LsqMessages, TimeSeriesFileNames) {
  struct Case { int k; const char* jac; const char* hess; };
  // The last two characters of the template are replaced by 't' and a letter: k = 0 gives A, 1
  // gives B, 2 gives C. A negative k falls back to A, yet is returned unchanged.
  const Case cases[] = {{0, "/b/gradarra.dtA", "/b/hessarra.dtA"},
                        {1, "/b/gradarra.dtB", "/b/hessarra.dtB"},
                        {2, "/b/gradarra.dtC", "/b/hessarra.dtC"},
                        {-3, "/b/gradarra.dtA", "/b/hessarra.dtA"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    char j[32], h[32];
    EXPECT_EQ(tsfilename(c.k, "/b/gradarra.dat", "/b/hessarra.dat", j, h), c.k);
    EXPECT_STREQ(j, c.jac);
    EXPECT_STREQ(h, c.hess);
  }
  char j[4], h[4];
  // With one character only the letter fits, so "x" becomes "B"; an empty name stays empty.
  tsfilename(1, "x", "", j, h);  // names too short for both changes
  EXPECT_STREQ(j, "B");
  EXPECT_STREQ(h, "");
}

TEST(LsqMessages, IpResultsBlockLayout) {
  lsqtest::TempFolder dir;
  const std::string path = dir.file("run.inv");
  // Existing content makes appending visible: a routine that truncated the file would lose HEAD.
  lsqtest::writebytes(path, "HEAD\n", 5);
  // Two layers: three blocks over electrodes 1..7 (boundaries at 3 and 5), then one block.
  const int xbstride = 6;
  // Two rows of xbstride entries, one per layer. A layer of three blocks needs four boundaries,
  // -29, 3, 5 and 37; the outer ones do not appear in the output, where the last block of a layer
  // has a blank position.
  const int xblock[12] = {-29, 3, 5, 37, 0, 0, -29, 37, 0, 0, 0, 0};
  const int nblay[2] = {3, 1};
  const float zd[3] = {0, 0.5f, 1.25f};
  // Model values run on through the layers without padding, three for layer 1 and then one for
  // layer 2. They are written times 1000, so 0.0123 becomes 12.30 and 1.5 becomes 1500.0.
  const float ipmodel[4] = {0.0123f, 0.0099f, 1.5f, 0.02f};
  const int firstelec[2] = {1, 4};
  const int spacing[2] = {1, 2};
  const float nfactor[2] = {1, 2};
  const float ipcalc[2] = {0.011f, 0.0205f};
  // The misfit 0.0042 is scaled like the IP values and closes the block as 4.20. The 3 after it is
  // the iteration number in the heading, and the next 2 the number of layers.
  ASSERT_EQ(writeipres(path.c_str(), xblock, nblay, 10.0f, 5, 2.0f, firstelec, spacing, nfactor, 2,
                       ipcalc, 0.0042f, 3, 2, ipmodel, zd, xbstride),
            0);
  const std::vector<unsigned char> bytes = lsqtest::filebytes(path);
  const std::string text(bytes.begin(), bytes.end());
  // Boundaries 10 + 2 (3 - 1) = 14 and 10 + 2 (5 - 1) = 18; depth 0.5 x 2 = 1.
  // Data (dipole-dipole): a = 2, x = 10 + (n + 2) a / 2 = 13; a = 4, x = 16 + 8 = 24.
  // The block is appended in CR LF lines after what the file held.
  EXPECT_EQ(text,
            "HEAD\n"
            "ITERATION 3\r\nMODEL I.P.\r\n"
            "LAYER 1\r\n3,     1.0000\r\n"
            "   14.0,      12.30\r\n"
            "   18.0,      9.900\r\n"
            "             1500.0\r\n"
            "LAYER 2\r\n1, \r\n"
            "              20.00\r\n"
            "CALCULATED APPARENT I.P.\r\n"
            "   13.00,     2.00, 1.00000,     11.00\r\n"
            "   24.00,     4.00, 2.00000,     20.50\r\n"
            "   4.20\r\n");
  EXPECT_EQ(writeipres(dir.file("no/such.inv").c_str(), xblock, nblay, 10.0f, 5, 2.0f, firstelec,
                       spacing, nfactor, 2, ipcalc, 0.0042f, 3, 2, ipmodel, zd, xbstride),
            1);
  // A failed open must not leave an empty file behind.
  EXPECT_FALSE(plat::fileexists(dir.file("no/such.inv").c_str()));
  // A disk that fills up inside the next block leaves the file as it was.
  plat::failwritesafter(100);
  EXPECT_EQ(writeipres(path.c_str(), xblock, nblay, 10.0f, 5, 2.0f, firstelec, spacing, nfactor, 2, ipcalc,
                       0.0042f, 4, 2, ipmodel, zd, xbstride),
            1);
  // The hook is switched off before the checks, so that later writes succeed again.
  plat::failwritesafter(-1);
  const std::vector<unsigned char> after = lsqtest::filebytes(path);
  // HEAD and the block of iteration 3 are still there, and no part of iteration 4 remains.
  EXPECT_EQ(std::string(after.begin(), after.end()), text);
}

}  // namespace

namespace {

// The window class needs a procedure, but the test draws straight on the device context, so
// default handling is enough.
plat::LResult canvasproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  return plat::defwindowproc(w, msg, wp, lp);
}

TEST(LsqMessagesShown, LeastSquaresErrorBox) {
  plat::headless::reset();
  char buf[kLsqMessageSize];
  EXPECT_EQ(msglsqerr(buf, sizeof buf, nullptr), plat::kIdOk);
  const auto boxes = plat::headless::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error Message");
  // The caller's buffer must hold the same text that the box displayed.
  EXPECT_EQ(boxes[0].text, std::string(buf));
  // The mask leaves only the icon bits, so other flags of the box do not affect the comparison.
  EXPECT_EQ(boxes[0].flags & plat::kMbIconMask, static_cast<unsigned>(plat::kMbIconWarning));
  EXPECT_EQ(boxes[0].text.rfind("There has been an error in the\nleast-squares subroutine.", 0), 0u);
  plat::headless::reset();
}

TEST(LsqMessagesShown, DiskAndMemoryTextsBeepFirst) {
  plat::headless::reset();
  char buf[kLsqMessageSize];
  msgdisktl(3, buf, sizeof buf);
  msgmemtl(buf, sizeof buf);
  msgsaveerr(buf, sizeof buf);  // no beep of its own
  // One beep each from msgdisktl and msgmemtl; a third would have to come from msgsaveerr.
  EXPECT_EQ(plat::headless::entries(plat::EventKind::beep).size(), 2u);
  plat::headless::reset();
}

TEST(LsqMessagesShown, GreenLineReplacesTheOldOne) {
  plat::headless::reset();
  plat::WindowClass wc;
  wc.name = "LsqTestCanvas";
  wc.proc = &canvasproc;
  wc.background = plat::stockbrush(plat::StockBrush::white);
  ASSERT_TRUE(plat::registerclass(wc));
  plat::Window win = plat::createwindow("LsqTestCanvas", "status", 0, 0, 0, 600, 100);
  ASSERT_NE(win, nullptr);
  plat::Dc dc = plat::getdc(win);
  plat::settextcolor(dc, plat::rgb(255, 0, 0));
  // Twenty wide letters reach far beyond "ab", so red pixels would remain if only the space under
  // the new text were cleared.
  plat::textout(dc, 0, 0, "WWWWWWWWWWWWWWWWWWWW");
  textgreen("ab", dc);
  // The old red text is blanked, the new line is green, the colour is black again.
  int green = 0, red = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 400; ++x) {
      const plat::Colour c = plat::getpixel(dc, x, y);
      // A comparison adds 0 or 1, so these count the pixels that have exactly the pure colour.
      green += c == plat::rgb(0, 255, 0);
      red += c == plat::rgb(255, 0, 0);
    }
  EXPECT_GT(green, 0);
  EXPECT_EQ(red, 0);
  // The colour ends as black and not as the red set before the call, so callers must set their own
  // colour again.
  EXPECT_EQ(plat::gettextcolor(dc), plat::kBlack);
  plat::headless::reset();
}

}  // namespace
