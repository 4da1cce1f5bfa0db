// The XYZ model file: the texts of the surface (normal and X-Y mode) and cross-borehole files, and their save dialog.
//
// Sections: 1 value formats, 2 the surface file, 3 the X-Y mode, 4 the
// cross-borehole file, 5 the dialog and the writers.
#include "display/xyzfile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/filedialogs.h"
#include "data/paths.h"
#include "data/textscan.h"
#include "display/exportfiles.h"
#include "platform/dialogs.h"

namespace {

constexpr int kXyzFilter = 6;  // "XYZ Files (*.xyz)" in the shared file-type table

// ---- 1. value formats ----------------------------------------------------------------------------

// Conductivity 1/rho with as many decimals as its size needs.
void conductivity(std::string& out, float rho, bool newline) {
  // A resistivity of 50 gives 0.02 and prints as 0.0200; 250 gives 0.004 and prints as 0.004000.
  // The limits are exclusive, so exactly 1 gets four decimals. Every format is 14 wide, which
  // keeps the column aligned whatever the size.
  const float c = 1 / rho;
  const char* f;
  if (c > 1) f = "%14.2f";
  else if (c > 0.01) f = "%14.4f";
  else if (c > 0.0001) f = "%14.6f";
  else if (c > 0.000001) f = "%14.8f";
  else f = "%14.10f";
  out += strf(f, c);
  if (newline) out += '\n';
}

// The test is on the signed value, so negative values get four decimals however large they are:
// -12.5 prints as -12.5000.
void ipvalue(std::string& out, float v) { out += strf(v > 1 ? "%14.2f" : "%14.4f", v); }

// phaseangle matters for type 4 alone. The cross-borehole text passes true; the surface and X-Y
// texts pass false and so call type 4 chargeability, like every type not listed here.
const char* ipname(int iptype, bool phaseangle) {
  if (iptype == 2) return "Metal Factor";
  if (iptype == 3) return "Percent Frequency Effect";
  if (iptype == 4 && phaseangle) return "Phase Angle";
  return "Chargeability";
}

void iplines(std::string& out, int iptype, const char* ipunit, bool phaseangle) {
  out += "/The resistivity, conductivity and IP value of each block is given below.\n";
  // The finished sentence goes in through %s, so a percent sign in ipunit is printed as it stands
  // and not taken as a format. The temporary string lives until the end of the statement, after
  // strf has read it.
  out += strf("%s\n", (std::string("/The I.P. is given in terms of ") + ipname(iptype, phaseangle) + " with units in " +
                       ipunit)
                          .c_str());
}

constexpr const char* kColeHeader = "      Tau    C exponent";
// Has no line end, so that cornerintro can add the IP and Cole-Cole headings to the same line.
constexpr const char* kCornerHeader =
    "/Block No.       First corner             Second corner           Third corner              Fourth corner      "
    "Resistivity";
constexpr const char* kCornerCoords =
    "/           X-coord.     Z-coord.     X-coord.     Z-coord.    X-coord.     Z-coord.     X-coord.     "
    "Z-coord.\n";
// Takes the block number, four x-z pairs and the resistivity, in that order. The row is left open
// for the optional IP value, and the caller ends it.
constexpr const char* kCornerRow = "%5d %12.2f %12.2f %12.2f %12.2f%12.2f %12.2f %12.2f %12.2f %12.2f";

// The values after a block's position: conductivity, IP and Cole-Cole values.
void blockvalues(std::string& out, const XyzModel& m, int i) {
  conductivity(out, m.modelres[i], false);
  // The optional columns hang on the same tests as the headings, iptype and ncole above 0. A
  // change to one side must be made on the other or the values shift under the wrong titles.
  if (m.iptype > 0) ipvalue(out, m.modelip[i]);
  if (m.ncole > 0) out += strf("%14.4f%14.4f", m.tau[i], m.cexp[i]);
  out += '\n';
}

// title brings its own slashes and line ends, as it may span several lines.
void cornerintro(std::string& out, const char* title, int iptype, int ncole) {
  out += title;
  out += "/The following section gives the X- and Z-coordinates of the four\n";
  out += "/corners of each model block, followed by the block resistivity";
  if (iptype > 0) out += "and IP";
  out += ".\n";
  out += kCornerHeader;
  if (iptype > 0) out += "       IP";
  if (ncole > 0) out += kColeHeader;
  out += '\n';
  out += kCornerCoords;
}

// x and z arrive already in metres and with the depth sign applied. sensunc holds two runs of
// nblocks values, sensitivities first: with 100 blocks, the first block takes entries 0 and 100.
void sensitivities(std::string& out, int nblocks, const float* x, const float* z, const float* rho,
                   const float* sensunc) {
  out += "/\n/The following section gives the relative sensitivity and\n";
  out += "/percentage uncertainity of the model resistivity values.\n";
  out += "/The x and z coordinates of the centres of the model blocks\n";
  out += "/and their resistivity values are also given.\n";
  out += "/                                            Relative    Percentage\n";
  out += "/        X           Depth    Resistivity  Sensitivity  Uncertainity\n";
  for (int i = 0; i < nblocks; ++i)
    out += strf("%12.2f %12.2f %12.2f %12.2f %12.2f \n", x[i], z[i], rho[i], sensunc[i], sensunc[nblocks + i]);
  out += "/\n";
}

// Depth in metres with the depth sign; + 0 writes the surface as 0, not -0.
float signeddepth(float s, float J, float depth) { return s * J * depth + 0.0f; }

// ---- 2. the surface file -------------------------------------------------------------------------

bool hasdipolecolumn(int earray) { return earray >= 5 && earray <= 7; }

// Called when the section with topography has been drawn, because xblocktopo and zblocktopo are
// filled by that drawing. Elevations are printed as stored, without the depth sign.
void topographyblocks(std::string& out, const XyzModel& m) {
  const bool ip = m.iptype > 0;
  out += "/\n/The following section gives the coordinates of the centers of\n";
  out += "/the model blocks after incorporating the surface topography.\n";
  out += "/The X and Z coordinates of the centres of the model blocks,\n";
  out += ip ? "/the resistivity,conductivity and IP of each blocks is given below.\n"
            : "/the resistivity and conductivity of each blocks is given below.\n";
  out += ip ? "/        X       Elevation    Resistivity  Conductivity      I.P."
            : "/        X       Elevation    Resistivity  Conductivity";
  if (m.ncole > 0) out += kColeHeader;
  out += '\n';
  for (int i = 0; i < m.nblocks; ++i) {
    out += strf("%12.2f %12.2f %12.2f ", m.xblocktopo[i], m.zblocktopo[i], m.modelres[i]);
    blockvalues(out, m, i);
  }
}

void topographytable(std::string& out, const XyzModel& m) {
  out += "/\n/The following section gives the surface topographical data.\n";
  // tflag 2 marks distances measured along the ground; the numbers in the table are the same
  // either way and only the explanation differs.
  if (m.tflag == 2)
    out += "/The X-Location gives the distance along the ground surface\n/and not the true horizontal distances.\n";
  else
    out += "/The X-Location gives the true horizontal distances.\n";
  out += "/   X-Location    Elevation \n";
  for (int k = 0; k < m.ntopo; ++k) out += strf("%12.2f %12.2f\n", m.xtopo[k], m.ztopo[k]);
}

// A datum's mid-point and signed spacing, and its n factor for the arrays
// with a dipole length.
void datumposition(std::string& out, const XyzModel& m, int i, float s, const char* format) {
  // Spacings and electrode numbers are stored in unit spacings, the latter counted from 1. With
  // xfirst 0, unitspac 5, ielec1 3 and ispac 2, a is 10 and xe is 10; for array 1 the mid-point is
  // 25, and s = -1 prints the spacing as -10.
  const float a = m.unitspac * static_cast<float>(m.ispac[i]);
  const float xe = m.xfirst + m.unitspac * static_cast<float>(m.ielec1[i] - 1);
  out += strf(format, datummidpoint(m.earray, xe, a, m.nfactor[i]), s * a);
  // The same test chooses the headings in resistivitydata and ipdata, so the extra column and its
  // title appear together.
  if (hasdipolecolumn(m.earray)) out += strf(" %9.1f", m.nfactor[i]);
}

void datumintro(std::string& out, const char* which, const char* compared) {
  out += "/\n/The following section gives the X-location of the midpoint of the\n";
  // which is put directly before the word datum, so a non-empty text must end with a blank, as
  // "I.P. " does.
  out += strf("/array and the electrode spacing for each %sdatum point. The calculated,\n", which);
  out += strf("/observed and the percentage %s difference between these\n", compared);
  out += "/values are also given.\n";
}

// Each row is built in three parts: datumposition writes the position, then come the values, and
// the conductivity of the observed resistivity closes the line.
void resistivitydata(std::string& out, const XyzModel& m, float s) {
  const bool dipole = hasdipolecolumn(m.earray);
  datumintro(out, "", "logarithmic");
  if (dipole) {
    out += "/  Array      Electrode   Dipole  Calculated    Observed    Percent      Observed\n";
    out += "/ mid-point    spacing    length   apparent     apparent   logarithmic   apparent\n";
    out += "/ location                        resistivity  resistivity  difference  conductivity\n";
  } else {
    out += "/  Array      Electrode   Calculated    Observed    Percent      Observed\n";
    out += "/ mid-point    spacing     apparent     apparent   logarithmic   apparent\n";
    out += "/ location                resistivity  resistivity  difference  conductivity\n";
  }
  for (int i = 0; i < m.mdata; ++i) {
    // datumposition feeds this format two floating-point values, the mid-point and the spacing, so
    // it must hold exactly two such conversions.
    datumposition(out, m, i, s, "%9.2f  %9.2f");
    out += strf(" %12.2f %12.2f %12.2f", m.calcres[i], m.obsres[i], m.misfit[i]);
    // true makes conductivity end the line; the block rows pass false because more columns may
    // follow there.
    conductivity(out, m.obsres[i], true);
  }
  out += strf("/\n/Percent RMS error for this model is %8.4f\n", m.rms);
}

void ipdata(std::string& out, const XyzModel& m, float s) {
  const bool dipole = hasdipolecolumn(m.earray);
  datumintro(out, "I.P. ", "relative");
  if (dipole) {
    out += "/  Array      Electrode   Dipole  Calculated    Observed              \n";
    out += "/ mid-point    spacing    length   apparent     apparent    Difference\n";
    out += "/ location                            I.P.         I.P.               \n";
  } else {
    out += "/  Array      Electrode   Calculated    Observed              \n";
    out += "/ mid-point    spacing     apparent     apparent    Difference\n";
    out += "/ location                    I.P.         I.P.               \n";
  }
  for (int i = 0; i < m.mdata; ++i) {
    datumposition(out, m, i, s, "%9.2f %9.2f");
    // The difference is formed here as observed minus calculated, in the units of the IP values.
    // m.misfit cannot serve, as it holds the resistivity differences: 12 observed and 10
    // calculated gives 2.
    out += strf(" %12.3f %12.3f %12.3f\n", m.calcip[i], m.obsip[i], m.obsip[i] - m.calcip[i]);
  }
  out += strf("/\n/I.P. RMS error for this model is %8.2f\n", m.rmsip);
}

void flatcorners(std::string& out, const XyzModel& m, float s) {
  cornerintro(out, "/\n/Coordinates of model blocks (no topography).\n", m.iptype, m.ncole);
  const float x0 = m.xfirst, J = m.unitspac;
  for (int i = 0; i < m.nblocks; ++i) {
    // xbc and zbc hold two values per block, its two sides and its two depths, in unit spacings.
    // With x0 = 0 and J = 5, sides 2 and 3 become 10 and 15 metres.
    const float x1 = x0 + J * m.xbc[2 * i], x2 = x0 + J * m.xbc[2 * i + 1];
    const float z1 = signeddepth(s, J, m.zbc[2 * i]), z2 = signeddepth(s, J, m.zbc[2 * i + 1]);
    // The corners run round the block, down the first side and back up the second, so that joining
    // them in order draws its outline.
    out += strf(kCornerRow, i + 1, x1, z1, x1, z2, x2, z2, x2, z1, m.modelres[i]);
    if (m.iptype > 0) ipvalue(out, m.modelip[i]);
    if (m.ncole > 0) out += strf("%14.4f%14.4f", m.tau[i], m.cexp[i]);
    out += '\n';
  }
  out += "/\n";
}

// The topographic blocks carry resistivities and IP values only.
void topographycorners(std::string& out, const XyzModel& m) {
  cornerintro(out, "/\n/Coordinates of model blocks (with topography).\n", m.iptype, m.ncole);
  // Runs over display cells, not model blocks, so the numbers in this section need not match those
  // of the section without topography.
  for (int k = 0; k < m.ntopoblocks; ++k) {
    const float* x = m.xcorntopo + 4 * k;
    const float* z = m.zcorntopo + 4 * k;
    out += strf(kCornerRow, k + 1, x[0], z[0], x[1], z[1], x[2], z[2], x[3], z[3], m.resblk[k]);
    // The IP values follow all the resistivities in resblk: with 144 cells, cell 0 finds its IP
    // value at entry 144.
    if (m.iptype > 0) ipvalue(out, m.resblk[m.ntopoblocks + k]);
    out += '\n';
  }
}

void globalcoordinates(std::string& out, const XyzModel& m) {
  const bool ip = m.iptype > 0;
  out += "/\n/The following section gives the global coordinates of the centers\n";
  out += "/of the model blocks after incorporating the surface topography.\n";
  out += "/The Longitude and Latitude  and Z coordinates of the centres of the model blocks,\n";
  out += ip ? "/the resistivity,conductivity and IP of each blocks is given below.\n"
            : "/the resistivity and conductivity of each blocks is given below.\n";
  out += ip ? "/    Longitude     Latitude     Elevation    Resistivity   Conductivity       I.P."
            : "/    Longitude     Latitude     Elevation    Resistivity   Conductivity";
  if (m.ncole > 0) out += kColeHeader;
  out += '\n';
  for (int i = 0; i < m.nblocks; ++i) {
    float lat = 0;
    // One call gives both coordinates: the longitude is returned and the latitude comes back
    // through lat. The block's x must be measured like m.xglobal, and at least two positions are
    // needed, which surfacetext checks before calling.
    const float lon = proflinear(m.xblocktopo[i], m.nglobal, m.xglobal, m.longitude, m.latitude, lat);
    out += strf("%12.2f  %12.2f  %12.2f %12.2f ", lon, lat, m.zblocktopo[i], m.modelres[i]);
    blockvalues(out, m, i);
  }
}

void depthofinvestigation(std::string& out, const XyzModel& m, float s) {
  out += "/\n/The following section gives the depth of investigation\n/index (DOI) values.\n";
  out += "/The x and z coordinates of the centres of the model blocks\n/and their DOI values are given.\n";
  out += "/     X       Depth     DOI Index value\n";
  for (int i = 0; i < m.nblocks; ++i)
    out += strf("%12.2f %12.2f %10.6f\n", m.xfirst + m.unitspac * m.xblock[i], signeddepth(s, m.unitspac, m.zblock[i]),
                m.dti[i]);
  // The second table uses the transformed centres, which are filled once the section with
  // topography has been drawn.
  if (m.topodisp != 1) return;
  out += "/\n/The following section gives the coordinates of the centers of\n";
  out += "/the model blocks after incorporating the surface topography.\n";
  out += "/The X and Z coordinates of the centres of the model blocks,\n/and their DOI values are given.\n";
  for (int i = 0; i < m.nblocks; ++i)
    out += strf("%12.2f %12.2f %10.6f\n", m.xblocktopo[i], m.zblocktopo[i], m.dti[i]);
}

// Puts the sections together in a fixed order, each optional one behind its own condition. s
// reaches the depths and electrode spacings but not the elevations, which keep their own sign.
std::string surfacetext(const XyzModel& m, float s) {
  const bool ip = m.iptype > 0;
  const float x0 = m.xfirst, J = m.unitspac;
  std::string out = strf("/Name of survey line is %s\n/Number of blocks is %d\n", m.title, m.nblocks);
  out += "/The x and z coordinates of the centres of the model blocks, and\n";
  if (ip) {
    iplines(out, m.iptype, m.ipunit, false);
    out += "/        X           Depth    Resistivity  Conductivity       I.P.";
  } else {
    out += "/The resistivity and conductivity of each block is given below.\n";
    out += "/        X           Depth    Resistivity  Conductivity";
  }
  if (m.ncole > 0) out += kColeHeader;
  out += '\n';
  for (int i = 0; i < m.nblocks; ++i) {
    out += strf("%12.2f %12.2f %12.2f ", x0 + J * m.xblock[i], signeddepth(s, J, m.zblock[i]), m.modelres[i]);
    blockvalues(out, m, i);
  }
  // The drawn section governs this table and the corners further down, while the surface points
  // need no drawing and depend on ntopo alone.
  if (m.topodisp == 1) topographyblocks(out, m);
  if (m.ntopo > 0) topographytable(out, m);
  resistivitydata(out, m, s);
  if (ip) ipdata(out, m, s);
  if (m.senspresent != 0) {
    // sensitivities expects positions in metres, so the block centres are converted once more into
    // temporary tables that last until its text is made.
    std::vector<float> x(static_cast<size_t>(m.nblocks)), z(x.size());
    for (int i = 0; i < m.nblocks; ++i) {
      x[static_cast<size_t>(i)] = x0 + J * m.xblock[i];
      z[static_cast<size_t>(i)] = signeddepth(s, J, m.zblock[i]);
    }
    sensitivities(out, m.nblocks, x.data(), z.data(), m.modelres, m.sensunc);
  }
  flatcorners(out, m, s);
  if (m.topodisp == 1) topographycorners(out, m);
  out += '\n';
  // The block centres with topography are only valid once that section was shown.
  if (m.globalflag == 1 && m.topodisp == 1 && m.nglobal >= 2) globalcoordinates(out, m);
  if (m.dtiready == 1) depthofinvestigation(out, m, s);
  return out;
}

// ---- 3. the X-Y mode -----------------------------------------------------------------------------

std::string xytext(const XyzModel& m) {
  // Positions here are multiplied by the model's scale alone: neither xfirst nor a depth sign
  // enters, and six decimals keep small coordinates apart.
  const float d = m.scale;
  std::string out = strf("/Name of survey line is %s\n/Number of blocks is %d\n", m.title, m.nblocks);
  out += "/The x and z coordinates of the centres of the model blocks, and\n";
  if (m.iptype > 0) {
    iplines(out, m.iptype, m.ipunit, false);
    out += "/        X           Depth    Resistivity  Conductivity       I.P.";
  } else {
    out += "/The resistivity and conductivity of each block is given below.\n";
    out += "/        X             Y      Resistivity  Conductivity";
  }
  if (m.ncole > 0) out += kColeHeader;
  out += '\n';
  for (int i = 0; i < m.nblocks; ++i) {
    out += strf("%10.6f %10.6f %12.2f ", d * m.xblock[i], d * m.zblock[i], m.modelres[i]);
    blockvalues(out, m, i);
  }
  out += "/\n/Coordinates of model blocks corners\n";
  out += "/The following section gives the model blocks resistivity, and IP if available, followed by\n";
  out += "/the number of corners of each block, and finally the X- and Z-coordinates of the blocks.\n";
  out += "/Block No. Resistivity";
  if (m.iptype > 0) out += "       IP";
  if (m.ncole > 0) out += kColeHeader;
  out += " Number of corners    X- and Z-coordinates of each corner.\n";
  for (int i = 0; i < m.nblocks; ++i) {
    out += strf("%5d %14.4f", i + 1, m.modelres[i]);
    if (m.iptype > 0) ipvalue(out, m.modelip[i]);
    if (m.ncole > 0) out += strf("%14.4f%14.4f", m.tau[i], m.cexp[i]);
    const int k = m.ncorners[i];
    out += strf(" %2d", k);
    // Each block owns eight slots in cornx and corny whatever its corner count, so block 2 (from
    // 0) starts at entry 16. The limit of 8 keeps the loop from running into the next block's
    // slots.
    for (int j = 0; j < k && j < 8; ++j) out += strf("%10.6f,%10.6f ", d * m.cornx[8 * i + j], d * m.corny[8 * i + j]);
    out += '\n';
  }
  return out;
}

// ---- 5. the dialog and the writers ---------------------------------------------------------------

// The save dialog until a name that can be created is chosen. An existing
// file is opened for appending, so that it is kept as it is until the new
// text is complete. False after Cancel, or No to the retry question.
bool choosename(const std::string& workdir, const std::string& resultsname, plat::Window owner, std::string& path) {
  for (;;) {
    // Both strings are made anew on each round, so a retry again proposes the name formed from the
    // results file.
    std::string file = newext(resultsname, ".xyz"), title = "File Name for XYZ format";
    if (!savefiledlg(owner, file, title, workdir, kXyzFilter)) return false;
    // The chosen path is taken from getfilename and not from file, so it must be fetched before
    // another dialog is opened.
    path = getfilename();
    if (std::FILE* f = std::fopen(path.c_str(), "a")) {
      std::fclose(f);
      return true;
    }
    // Only Yes leads to another round; any other answer ends the export just as Cancel does.
    if (plat::messagebox(owner,
                         "Cannot create this file. Either you have used an invalid\nfile name, or the disk drive is "
                         "not available.\nDo you want to try again with a different name?",
                         "Try again", plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes)
      return false;
  }
}

// The result is a factor: -1 makes the depths and electrode spacings negative and 1 leaves them as
// they are. Anything but Yes counts as 1.
float askdepthsign(plat::Window owner) {
  const int answer = plat::messagebox(
      owner,
      "Type of XYZ format.\nSome xyz formats require the depth values to\ndecrease downwards. In this case, the "
      "depths\nor electrode spacings are must be stored as\nnegative values.\nDo you want to use negative values for "
      "depths?\nPlease click Yes or No.",
      "Negative depths", plat::kMbYesNo | plat::kMbIconQuestion);
  return answer == plat::kIdYes ? -1.0f : 1.0f;
}

void finish(const std::string& path, const std::string& text, plat::Window owner) {
  // The success message depends on the writer's result, so a failed write ends here without it.
  if (!writeexportfile(path, text, owner)) return;
  plat::messagebox(owner, "Data saved in XYZ format.", "Message", plat::kMbOk | plat::kMbIconInformation);
}

}  // namespace

// Interpolates two tables over the same positions in one pass. It needs n of at least 2 and rising
// positions, as it divides by the width of the chosen interval.
float proflinear(float x, int n, const float* xs, const float* ys, const float* zs, float& zout) {
  int k = 0;
  // Beyond either end the nearest interval is extended, not cut off. With positions 0, 10 and 20,
  // x = 25 takes k = 1 and t = 1.5, so the result lies half an interval past the last value.
  if (x <= xs[0]) k = 0;
  else if (x >= xs[n - 1]) k = n - 2;
  else
    for (int j = 0; j <= n - 2; ++j)
      if (xs[j] <= x && x <= xs[j + 1]) k = j;
  // The search keeps the last interval that fits, so x = 10 on positions 0, 10 and 20 gives k = 1
  // and t = 0, which is exactly the value stored for 10.
  const float t = (x - xs[k]) / (xs[k + 1] - xs[k]);
  zout = zs[k] + t * (zs[k + 1] - zs[k]);
  return ys[k] + t * (ys[k + 1] - ys[k]);
}

// xe is the first electrode and a the spacing, both in metres. Each case adds half the length of
// the array; an array number not listed gives xe itself.
float datummidpoint(int earray, float xe, float a, float n) {
  switch (earray) {
    case 1:
    case 2:
    case 3:
      // Four electrodes a apart span 3a, so the middle lies 1.5a from the first; the two-electrode
      // cases below span a and use 0.5a.
      return xe + 1.5f * a;
    case 4:
    case 8:
      return xe + 0.5f * a;
    case 5:
      // Here the span is (n + 2) a: with a = 10 and n = 2 it is 40, and the mid-point lies 20 past
      // xe.
      return xe + (n + 2) * a / 2;
    case 6:
      // n may be negative here, so its size is used: n = -3 and a = 10 give (3 + 1) x 10 / 2 = 20.
      return xe + (std::fabs(n) + 1) * a / 2;
    case 7:
      return xe + (2 * n + 1) * a / 2;
    default:
      return xe;
  }
}

// In X-Y mode s has no effect, which is why xyzp does not ask for it then.
std::string xyztext(const XyzModel& m, float s) { return m.xymode ? xytext(m) : surfacetext(m, s); }

// ---- 4. the cross-borehole file ------------------------------------------------------------------

std::string xyzbortext(const XyzBoreholeModel& m, float s) {
  const bool ip = m.iptype > 0;
  const float x0 = m.xfirst, J = m.unitspac;
  std::string out = strf("/Name of survey line is %s\n/Number of blocks is %d\n", m.title, m.nblocks);
  out += "/The x and z coordinates the centres of the model blocks, and\n";
  if (ip) {
    // The true lets type 4 be named phase angle in this file.
    iplines(out, m.iptype, m.ipunit, true);
    out += "/        X           Depth    Resistivity  Conductivity       I.P.\n";
  } else {
    out += "/The resistivity and conductivity of each block is given below.\n";
    out += "/        X           Depth    Resistivity  Conductivity\n";
  }
  // The converted centres are kept because the sensitivity section further down prints the same
  // positions again.
  std::vector<float> x(static_cast<size_t>(m.nblocks)), z(x.size());
  for (int i = 0; i < m.nblocks; ++i) {
    x[static_cast<size_t>(i)] = x0 + J * m.xblock[i];
    z[static_cast<size_t>(i)] = signeddepth(s, J, m.zblock[i]);
    out += strf("%12.2f %12.2f %12.2f ", x[static_cast<size_t>(i)], z[static_cast<size_t>(i)], m.modelres[i]);
    conductivity(out, m.modelres[i], false);
    if (ip) ipvalue(out, m.modelip[i]);
    out += '\n';
  }
  out += strf("/\n/Percent RMS error for this model is %8.4f\n", m.rms);
  if (ip) out += strf("/I.P. RMS error for this model is %8.2f\n", m.rmsip);
  if (m.senspresent != 0) sensitivities(out, m.nblocks, x.data(), z.data(), m.modelres, m.sensunc);
  // The 0 leaves out the Cole-Cole headings, as the rows below carry no such values.
  cornerintro(out,
              m.tflag != 0 ? "/\n/Coordinates of model blocks (with topography).\n" : "/\n/Coordinates of model blocks.\n",
              m.iptype, 0);
  for (int i = 0; i < m.nblocks; ++i) {
    float cx[4], cz[4];
    for (int j = 0; j < 4; ++j) {
      cx[j] = x0 + J * m.xcorn4[4 * i + j];
      // With topography the stored depth is turned into an elevation: topoc2 = 20, J = 5 and a
      // corner at 3 give 5 x (20 - 3) = 85 metres. The sign s is not applied to it; without
      // topography it is.
      cz[j] = m.tflag != 0 ? J * (m.topoc2 - m.zcorn4[4 * i + j]) : signeddepth(s, J, m.zcorn4[4 * i + j]);
    }
    out += strf(kCornerRow, i + 1, cx[0], cz[0], cx[1], cz[1], cx[2], cz[2], cx[3], cz[3], m.modelres[i]);
    if (ip) ipvalue(out, m.modelip[i]);
    out += '\n';
  }
  out += "/\n";
  return out;
}

// The name is settled before the sign is asked, so Cancel ends the export without a further
// question. The result is 0 in either case and does not tell the caller whether a file was saved.
int xyzp(const XyzModel& m, const std::string& workdir, const std::string& resultsname, plat::Window owner) {
  std::string path;
  if (!choosename(workdir, resultsname, owner, path)) return 0;
  const float s = m.xymode ? 1.0f : askdepthsign(owner);
  finish(path, xyztext(m, s), owner);
  return 0;
}

int xyzpbor(const XyzBoreholeModel& m, const std::string& workdir, const std::string& resultsname,
            plat::Window owner) {
  std::string path;
  if (!choosename(workdir, resultsname, owner, path)) return 0;
  // The question is asked only without topography. Otherwise the corners are elevations that
  // already decrease downwards, and s = 1 keeps the depths of the block centres positive.
  const float s = m.tflag == 0 ? askdepthsign(owner) : 1.0f;
  // The whole text is built in memory before anything is written, so the file chosen earlier is
  // replaced or filled in a single step by finish.
  finish(path, xyzbortext(m, s), owner);
  return 0;
}
