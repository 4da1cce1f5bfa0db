// The XYZ model file: golden files written by hand from the file's layout, the value formats, mid-points, interpolation and the save dialog's answers.
#include "display/xyzfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/filedialogs.h"
#include "data/readertestutil.h"
#include "data/servicestestutil.h"
#include "platform/uitest_fixture.h"

namespace {

namespace hl = plat::headless;

// The bytes go into the string one for one, so a golden comparison also covers column padding and
// line ends.
std::string slurp(const std::string& path) {
  const std::vector<unsigned char> b = servicestest::filebytes(path);
  return std::string(b.begin(), b.end());
}
// KAL_FIXTURES_DIR must be a string literal, since the compiler joins it to "/xyz/".
std::string golden(const std::string& name) { return slurp(std::string(KAL_FIXTURES_DIR "/xyz/").append(name)); }

// Two blocks of a dipole-dipole line (J = 2, x0 = 10) with chargeability,
// displayed with topography, one datum, block sensitivities.
struct DipoleModel {
  float xblock[2] = {1.5f, 2.5f}, zblock[2] = {0.5f, 0.5f};
  float res[2] = {100, 0.5f}, ip[2] = {2.5f, 0.8f};
  // Each block takes two places, its near and far edge: block 1 runs from x 1 to 2 and z 0 to 1,
  // which puts its centre at the 1.5 and 0.5 above.
  float xbc[4] = {1, 2, 2, 3}, zbc[4] = {0, 1, 0, 1};
  // Positions here are already in ground units, xfirst + unitspac * x: 10 + 2 * 1.5 = 13 and 10 +
  // 2 * 2.5 = 15.
  float xtopo[2] = {13, 15}, ztopo[2] = {99, 98};
  // Four corners of the one displayed block, whose mean (13, 99) is the first centre above. resblk
  // repeats res[0] and ip[0] for that block, so these values must change together.
  float xcorn[4] = {12, 12, 14, 14}, zcorn[4] = {100, 98, 98, 100}, resblk[2] = {100, 2.5f};
  int ielec1[1] = {2}, ispac[1] = {1};
  float nfactor[1] = {2}, obs[1] = {50}, calc[1] = {55}, misfit[1] = {9.53f};
  float obsip[1] = {3.0f}, calcip[1] = {2.5f};
  float sens[4] = {0.5f, 0.25f, 10, 20};
  // The arrays are members, so they outlive this call and the returned model may refer to them;
  // keep the DipoleModel alive while its model is in use. Each call builds a new XyzModel, so a
  // test can alter fields of its own copy.
  XyzModel m() {
    XyzModel x;
    x.title = "Line A";
    x.unitspac = 2;
    x.xfirst = 10;
    x.nblocks = 2;
    x.xblock = xblock;
    x.zblock = zblock;
    x.modelres = res;
    x.modelip = ip;
    x.iptype = 1;
    x.ipunit = "mV/V";
    x.xbc = xbc;
    x.zbc = zbc;
    x.topodisp = 1;
    x.xblocktopo = xtopo;
    x.zblocktopo = ztopo;
    x.ntopoblocks = 1;
    x.xcorntopo = xcorn;
    x.zcorntopo = zcorn;
    x.resblk = resblk;
    x.mdata = 1;
    x.earray = 5;
    x.ielec1 = ielec1;
    x.ispac = ispac;
    x.nfactor = nfactor;
    x.obsres = obs;
    x.calcres = calc;
    x.misfit = misfit;
    x.obsip = obsip;
    x.calcip = calcip;
    x.rms = 3.5f;
    x.rmsip = 1.25f;
    x.senspresent = 1;
    x.sensunc = sens;
    return x;
  }
};

// One block of a Wenner line (J = 1.5, x0 = 0.75) of 1,000,000 ohm.m and
// a topography table of two points.
struct WennerModel {
  float xblock[1] = {1}, zblock[1] = {0.5f}, res[1] = {1000000};
  float xbc[2] = {1, 2}, zbc[2] = {0, 1};
  // The surface rises 0.5 per unit of x. The block's far edge lies at 0.75 + 1.5 * 2 = 3.75,
  // beyond the last point at 3.
  float xtopo[2] = {0, 3}, ztopo[2] = {50, 51.5f};
  int ielec1[1] = {2}, ispac[1] = {1};
  float nfactor[1] = {1}, obs[1] = {1}, calc[1] = {1.25f}, misfit[1] = {-22.31f};
  // tflag is the only thing that differs between the two Wenner golden files: 2 gives the surface
  // distance one, 1 the horizontal one.
  XyzModel m(int tflag) {
    XyzModel x;
    x.title = "W";
    x.unitspac = 1.5f;
    x.xfirst = 0.75f;
    x.nblocks = 1;
    x.xblock = xblock;
    x.zblock = zblock;
    x.modelres = res;
    x.xbc = xbc;
    x.zbc = zbc;
    x.tflag = tflag;
    x.ntopo = 2;
    x.xtopo = xtopo;
    x.ztopo = ztopo;
    x.mdata = 1;
    x.earray = 1;
    x.ielec1 = ielec1;
    x.ispac = ispac;
    x.nfactor = nfactor;
    x.obsres = obs;
    x.calcres = calc;
    x.misfit = misfit;
    x.rms = 22.31f;
    return x;
  }
};

class XyzFile : public uitest::UiFixture {
 protected:
  // Message boxes add up over successive writer calls, so counts and indexes run from the last
  // cleartranscript and not from the last call.
  std::vector<plat::TranscriptEntry> boxes() const { return hl::entries(plat::EventKind::messagebox); }
  readertest::TempDir dir;
};

TEST_F(XyzFile, SurfaceModelsMatchTheirGoldenFiles) {
  DipoleModel d;
  // Through the writer: the name offered, the negative depths asked for.
  const std::string path = dir.file("out.xyz");
  // Answers are queued before the call, because xyzp opens its dialog and asks its question before
  // it returns.
  hl::answerfiledialog(path);
  hl::answermessagebox(plat::kIdYes);
  EXPECT_EQ(xyzp(d.m(), dir.path.string(), "/data/line1.inv", main), 0);
  EXPECT_EQ(slurp(path), golden("dipoledipole_ip_topography.xyz"));
  const auto b = boxes();
  // A wrong count must stop the test here, as the next lines index the entries.
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].caption, "Negative depths");
  EXPECT_EQ(b[1].text, "Data saved in XYZ format.");
  const auto dialogs = hl::entries(plat::EventKind::filedialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "File Name for XYZ format");

  WennerModel w;
  // xyztext returns the text itself, so these comparisons need no queued answers and no file.
  EXPECT_EQ(xyztext(w.m(2), 1), golden("wenner_surfacedistance.xyz"));
  EXPECT_EQ(xyztext(w.m(1), 1), golden("wenner_horizontal.xyz"));
}

TEST_F(XyzFile, GeneralArrayWritesTheFirstElectrodeAndNoDipoleColumn) {
  WennerModel w;
  XyzModel m = w.m(1);
  m.earray = 11;
  // tflag stays 1, so the missing topography section below depends on the zero count alone.
  m.ntopo = 0;
  // In the data row checked next, calculated 1.25 stands before observed 1.00, and the closing
  // 1.0000 is the reciprocal of the observed value.
  const std::string text = xyztext(m, 1);
  // xe = 0.75 + 1.5 x (2 - 1); spacing 1.5.
  EXPECT_NE(text.find("\n     2.25       1.50         1.25         1.00       -22.31        1.0000\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("/  Array      Electrode   Calculated    Observed"), std::string::npos);
  EXPECT_EQ(text.find("surface topographical"), std::string::npos);
}

TEST_F(XyzFile, ConductivityTakesDecimalsBySize) {
  // Every expected text is 14 characters wide: the decimals grow from 2 to 10 as the conductivity
  // 1/rho shrinks, while the column keeps its width.
  struct Row {
    float rho;
    const char* text;
  } const rows[] = {
      {0.5f, "          2.00"},         // above 1
      {1, "        1.0000"},            // exactly 1
      {50, "        0.0200"},           // above 0.01
      {100, "      0.010000"},          // 1/100 in float falls just below 0.01
      {5000, "      0.000200"},         // above 0.0001
      {100000, "    0.00001000"},       // above 0.000001
      {1000000, "  0.0000010000"},      // 0.000001 and below
  };
  WennerModel w;
  for (const Row& r : rows) {
    w.res[0] = r.rho;
    const std::string text = xyztext(w.m(1), 1);
    // The line end ties the match to the last column, so a value written with further decimals
    // would not pass.
    EXPECT_NE(text.find(std::string(" ") + r.text + "\n"), std::string::npos) << r.rho << "\n" << text;
  }
}

// The expected values are the first electrode plus half the array length. Type 5 gives 10 + 2 * (3
// + 2) / 2 = 15, type 6 gives 10 + 2 * (3 + 1) / 2 = 14 and type 7 gives 10 + 2 * (2 * 3 + 1) / 2
// = 17. The sign of n makes no difference for type 6, and types 9 and 11 stay at the electrode.
TEST(XyzMidpoint, FollowsTheArrayType) {
  // First electrode at 10, a = 2, n = 3 (n = -3 for the reverse pole-dipole).
  struct Row {
    int earray;
    float n;
    float mid;
  } const rows[] = {{1, 3, 13}, {2, 3, 13}, {3, 3, 13}, {4, 3, 11}, {8, 3, 11}, {5, 3, 15},
                    {6, 3, 14}, {6, -3, 14}, {7, 3, 17}, {11, 3, 10}, {9, 3, 10}};
  for (const Row& r : rows) EXPECT_FLOAT_EQ(datummidpoint(r.earray, 10, 2, r.n), r.mid) << r.earray << " " << r.n;
}

TEST(XyzProfile, InterpolatesAndExtendsTheEndSegments) {
  // y changes by 10 per unit in the first segment and by -5 in the second, z by 0.2 in both. So x
  // = -10 gives y = 100 - 10 * 10 = 0, and x = 40 gives y = 100 - 5 * 10 = 50.
  const float xs[3] = {0, 10, 30}, ys[3] = {100, 200, 100}, zs[3] = {-1, 1, 5};
  struct Row {
    float x, y, z;
  } const rows[] = {
      {5, 150, 0},     // inside the first segment
      {20, 150, 3},    // inside the second
      {0, 100, -1},    // at the first position
      {10, 200, 1},    // at an inner position
      {30, 100, 5},    // at the last
      {-10, 0, -3},    // before the first: the first segment extended
      {40, 50, 7},     // beyond the last: the last segment extended
  };
  for (const Row& r : rows) {
    // proflinear returns y and hands z back through its last argument. The reset keeps a result of
    // the previous row from passing for this one.
    float z = 0;
    EXPECT_FLOAT_EQ(proflinear(r.x, 3, xs, ys, zs, z), r.y) << r.x;
    EXPECT_FLOAT_EQ(z, r.z) << r.x;
  }
}

TEST_F(XyzFile, IpTypesAreNamed) {
  DipoleModel d;
  XyzModel m = d.m();
  // Four corners per block, one block after the other, going round each block.
  float xc[8] = {0, 0, 1, 1, 1, 1, 2, 2}, zc[8] = {0, 1, 1, 0, 0, 1, 1, 0};
  XyzBoreholeModel b;
  b.nblocks = 2;
  b.xblock = d.xblock;
  b.zblock = d.zblock;
  b.xcorn4 = xc;
  b.zcorn4 = zc;
  b.modelres = d.res;
  b.modelip = d.ip;
  b.ipunit = "mrad";
  struct Row {
    int iptype;
    const char* surface;
    const char* borehole;
  } const rows[] = {{2, "Metal Factor", "Metal Factor"},
                    {3, "Percent Frequency Effect", "Percent Frequency Effect"},
                    {4, "Chargeability", "Phase Angle"},
                    {1, "Chargeability", "Chargeability"}};
  for (const Row& r : rows) {
    // Both models get the same type. Only type 4 is named differently, Chargeability on the
    // surface and Phase Angle in a borehole, while the units come from ipunit whatever the type.
    m.iptype = b.iptype = r.iptype;
    EXPECT_NE(xyztext(m, 1).find(std::string("/The I.P. is given in terms of ") + r.surface + " with units in mV/V\n"),
              std::string::npos)
        << r.iptype;
    EXPECT_NE(xyzbortext(b, 1).find(std::string("/The I.P. is given in terms of ") + r.borehole + " with units in mrad\n"),
              std::string::npos)
        << r.iptype;
  }
}

TEST_F(XyzFile, XyModeWritesScaledCornersOfEachBlock) {
  float xb[2] = {0.5f, 1.25f}, zb[2] = {0.25f, -0.5f}, res[2] = {10, 20};
  // Each block owns eight places in cx and cy however many corners it has: block 1 uses places 0
  // to 2 and leaves 3 to 7 unused, and block 2 starts at index 8.
  int nc[2] = {3, 8};
  float cx[16] = {0, 1, 0.5f, 0, 0, 0, 0, 0, 1, 1.5f, 2, 2, 2, 1.5f, 1, 1};
  float cy[16] = {0, 0, 0.75f, 0, 0, 0, 0, 0, -1, -1, -1, -0.5f, 0, 0, 0, -0.5f};
  XyzModel m;
  m.title = "Cyl";
  m.nblocks = 2;
  m.xblock = xb;
  m.zblock = zb;
  m.modelres = res;
  m.xymode = 1;
  m.scale = 2;
  m.ncorners = nc;
  m.cornx = cx;
  m.corny = cy;
  // The X-Y mode asks no depth question.
  const std::string path = dir.file("cyl.xyz");
  hl::answerfiledialog(path);
  xyzp(m, dir.path.string(), "cyl.inv", main);
  EXPECT_EQ(slurp(path), golden("xymode_scaled.xyz"));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Data saved in XYZ format.");
}

TEST_F(XyzFile, BoreholeModelWithTopographyWritesElevationCornersWithoutAsking) {
  // Centres are the means of the corners (the command computes them).
  float xb[2] = {0.5f, 2}, zb[2] = {1.75f, 1.75f}, res[2] = {50, 200}, ip[2] = {12.5f, 0.5f};
  // The means agree with the centres above: block 1 has x (0 + 0 + 1 + 1) / 4 = 0.5 and z (1 + 2 +
  // 3 + 1) / 4 = 1.75. Change corners and centres together.
  float xc[8] = {0, 0, 1, 1, 1, 1, 3, 3}, zc[8] = {1, 2, 3, 1, 1, 3, 2, 1};
  float sens[4] = {1.5f, 0.5f, 5, 15};
  XyzBoreholeModel b;
  b.title = "Bore";
  b.unitspac = 2;
  b.xfirst = 5;
  b.nblocks = 2;
  b.xblock = xb;
  b.zblock = zb;
  b.xcorn4 = xc;
  b.zcorn4 = zc;
  b.modelres = res;
  b.modelip = ip;
  b.iptype = 4;
  b.ipunit = "mrad";
  b.rms = 4.25f;
  b.rmsip = 0.75f;
  b.senspresent = 1;
  b.sensunc = sens;
  b.tflag = 1;
  b.topoc2 = 10;
  const std::string path = dir.file("bore.xyz");
  hl::answerfiledialog(path);
  xyzpbor(b, dir.path.string(), "bore.inv", main);
  EXPECT_EQ(slurp(path), golden("borehole_topography.xyz"));
  ASSERT_EQ(boxes().size(), 1u);  // no depth question

  // Without topography the question is asked, and Yes negates the depths.
  b.tflag = 0;
  // A second name keeps this output apart from the topography file already compared.
  const std::string flatpath = dir.file("boreflat.xyz");
  hl::answerfiledialog(flatpath);
  hl::answermessagebox(plat::kIdYes);
  xyzpbor(b, dir.path.string(), "bore.inv", main);
  const std::string flat = slurp(flatpath);
  // Block 1's centre becomes x = 5 + 2 * 0.5 = 6 and depth -(2 * 1.75) = -3.5, followed by its
  // resistivity.
  EXPECT_NE(flat.find("\n        6.00        -3.50        50.00 "), std::string::npos) << flat;
  EXPECT_NE(flat.find("/Coordinates of model blocks.\n"), std::string::npos);
  // Corners are scaled in the same way and written as x, depth pairs: (0, 1) becomes 5 and -2, (0,
  // 2) becomes 5 and -4, (1, 3) becomes 7 and -6.
  EXPECT_NE(flat.find("    1         5.00        -2.00         5.00        -4.00        7.00        -6.00 "),
            std::string::npos)
      << flat;
}

TEST_F(XyzFile, CancelRetryAndAnUnwritableFileLeaveNoFile) {
  DipoleModel d;
  hl::cancelfiledialog();
  xyzp(d.m(), dir.path.string(), "/data/line1.inv", main);
  EXPECT_TRUE(boxes().empty());
  // The offered name replaces .inv with .xyz, and it can be read here even though the dialog was
  // cancelled.
  EXPECT_NE(ofnrec.file.find("line1.xyz"), std::string::npos) << ofnrec.file;  // the name offered

  // A name that cannot be created (a folder's): Yes opens the dialog again.
  const std::string bad = dir.file("sub.xyz"), good = dir.file("x.xyz");
  // A folder already holding the name makes creating the file fail without any change to
  // permissions.
  std::filesystem::create_directory(bad);
  hl::answerfiledialog(bad);
  hl::answermessagebox(plat::kIdYes);
  hl::answerfiledialog(good);
  // The order of answers matters: the first Yes goes to the retry question, and this No to the
  // depth question, which comes only once a file could be created.
  hl::answermessagebox(plat::kIdNo);
  xyzp(d.m(), dir.path.string(), "line1.inv", main);
  auto b = boxes();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].caption, "Try again");
  EXPECT_EQ(b[0].text,
            "Cannot create this file. Either you have used an invalid\nfile name, or the disk drive is not "
            "available.\nDo you want to try again with a different name?");
  EXPECT_EQ(b[2].text, "Data saved in XYZ format.");
  EXPECT_NE(slurp(good).find("/Name of survey line is Line A\n"), std::string::npos);

  // No to the retry question ends without a file or a further message.
  hl::cleartranscript();
  hl::answerfiledialog(bad);
  hl::answermessagebox(plat::kIdNo);
  xyzp(d.m(), dir.path.string(), "line1.inv", main);
  // The single box is the retry question itself; neither the depth question nor the saved message
  // follows.
  EXPECT_EQ(boxes().size(), 1u);
}

}  // namespace
