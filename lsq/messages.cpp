// Texts of the inversion's questions and warnings, the apparent-resistivity
// check, time-series file names and the IP results block.
#include "lsq/messages.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "data/resultstext.h"
#include "data/tracelog.h"
#include "lsq/engineservices.h"
#include "platform/platform.h"

namespace {

// Shared opening of the two file-creation messages; it ends in a line break because compose puts
// nothing between the pieces.
constexpr const char* kCannotCreate =
    "Cannot create this file. Either you\n"
    "have used an invalid file name, or\nthe disk drive is not available.\n";

// Writes the pieces one after the other, cut at the end of the buffer.
void compose(char* buf, size_t size, std::initializer_list<const char*> pieces) {
  // A size of 0 leaves no room even for the terminator, so buf is not touched.
  if (size == 0) return;
  size_t used = 0;
  buf[0] = '\0';
  for (const char* p : pieces) {
    size_t len = std::strlen(p);
    // One byte stays reserved for the terminator. With size 8 and the pieces "Hello" and "World",
    // the second finds room for 2 characters and the result is "HelloWo"; once the buffer is full,
    // later pieces copy nothing.
    size_t room = size - 1 - used;
    if (len > room) len = room;
    std::memcpy(buf + used, p, len);
    used += len;
    buf[used] = '\0';
  }
}

// Appends text to what buf holds, cut at the end of the buffer.
void append(char* buf, size_t size, const char* text) {
  // buf must already hold a terminated string, since its length decides where the new text starts.
  // A full buffer is left as it is.
  size_t used = std::strlen(buf);
  if (used + 1 < size) std::snprintf(buf + used, size - used, "%s", text);
}

}  // namespace

void msgcreatefile(char* buf, size_t size) {
  compose(buf, size, {kCannotCreate, "Do you want to try again with a different name?"});
}

void msgcreateskip(char* buf, size_t size) {
  compose(buf, size,
          {kCannotCreate, "This data set will not be processed.\nPlease check this data file"});
}

void msgdisktl(int count, char* buf, size_t size) {
  lsqbeep();
  // Counts of 1 and below take the short text without a number.
  if (count > 1)
    std::snprintf(buf, size,
                  "Insufficient free hard-disk space\nto invert all the %d time series at one go!\n"
                  "Try cutting down the number of time series\nin a single data set.",
                  count);
  else
    compose(buf, size, {"Insufficient free hard-disk space!"});
}

void msgmemtl(char* buf, size_t size) {
  lsqbeep();
  compose(buf, size,
          {"Sorry, you do not have sufficient memory\nto carry out the time-lapse inversion.\n",
           "Please ask your software supplier for\nan update that handles larger data sets."});
}

void msgsaveerr(char* buf, size_t size) {
  compose(buf, size,
          {"There has been an error in saving some\n", "information on the hard-disk. Please\n",
           "check that your hard-disk has sufficient\nfree space, at least 32 megabytes,\n",
           "which the program can use as a buffer."});
}

void msgrmschange(char* buf, size_t size, float change, float limit) {
  // Both numbers are rounded to one decimal, so a change of 1.26 reads 1.3 percent. The function
  // compares nothing: the text claims that change is below limit, and the caller has to have
  // established that.
  std::snprintf(buf, size,
                "Relative change in RMS error on last\n2 iterations was %3.1f percent.\n"
                "This is less than the minimum relative\nchange that was set at %3.1f percent.\n"
                "Do you want to continue with the inversion?",
                change, limit);
}

void msglowres(char* buf, size_t size, int block, int level, float value) {
  // Three decimals keep a small value readable: 0.0123 appears as 0.012. The high-value message
  // prints whole numbers instead.
  std::snprintf(buf, size,
                "Low model resistivity warning!\nThe resistivity of the model block number\n"
                "%d at level %d has a value of %.3f.\n"
                "This value is unusually low and could be an\n"
                "indication that the inversion process is\n"
                "becoming unstable. It is recommended that you\n"
                "quit and restart the inversion process with\n"
                "larger damping factors, or use the option to\napply the flatness filter directly\n"
                "on the model parameters.\n"
                "Do you want to continue with this inversion routine?",
                block, level, value);
}

void msghighres(char* buf, size_t size, int block, int level, float value) {
  // No decimals here, so 123456.7 appears as 123457. Whether the value really is unusual is for
  // the caller to decide.
  std::snprintf(buf, size,
                "High model resistivity warning\nThe resistivity of the model block number %d\n"
                "at level %d has a value of %.0f.\n"
                "This value is unusually high and could be an\n"
                "indication that the inversion process is\n"
                "becoming unstable. You can quit and restart\n"
                "the inversion process with larger damping\n"
                "factors or use the option to apply the\nflatness filter directly on the model\n"
                "parameters if you think that the present model\n"
                "is not geologically realistic.\n"
                "Do you want to continue with this inversion routine?",
                block, level, value);
}

void msgcontrast(char* buf, size_t size) {
  // The factor of 60000 is fixed text and is not tested here; a caller that uses another limit has
  // to change the wording as well.
  compose(buf, size,
          {"Large resistivity contrast warning\n", "The highest model resistivity value is\n",
           "more than 60000 times the smallest value!\n",
           "The inversion process appears to have\nbecome unstable. It is recommended that you\n",
           "you stop the inversion process, and try\n", "again with larger damping factors, or set\n",
           "the option to apply the flatness filter\ndirectly on the model resistivity values.\n",
           "Do you want to continue with the inversion?"});
}

void msglsqerrtext(char* buf, size_t size) {
  compose(buf, size,
          {"There has been an error in the\n",
           "least-squares subroutine. This is\nprobably due to a mistake in the\n"
           "input data file. Please check your\nfile and try again.\n",
           "It could also be caused by errors\nin the hard-disk. Please check the\n"
           "condition of your disk by with the\nSCANDISK program using the\nsurface scan option.\n",
           "If you are inverting a very large\ndata set, this problem could be\n"
           "caused by the Power Managment\nprogram in your system. In this\n"
           "case, you can disable this feature\nvia the CMOS setup routine which\n"
           "you can access by pressing the Del\nkey when the computer starts up."});
}

int msglsqerr(char* buf, size_t size, plat::Window owner) {
  // The text is built before the box opens and stays in buf afterwards, so the caller can still
  // use it once the box is closed.
  msglsqerrtext(buf, size);
  return plat::messagebox(owner, buf, "Error Message", plat::kMbOk | plat::kMbIconWarning);
}

void textgreen(const char* text, plat::Dc dc) {
  // The blanks have to be drawn before the text, as both start at the same place and would
  // otherwise cover it. The colour is set to black at the end whatever it was before the call, so
  // a caller that draws in another colour must set it again.
  plat::textout(dc, 0, 0, "                                         ");
  plat::settextcolor(dc, plat::rgb(0, 255, 0));
  plat::textout(dc, 0, 0, text);
  plat::settextcolor(dc, plat::kBlack);
}

int msgappres(int farremote, int robust, int count, const float* values, char* buf, size_t size) {
  int result = 0;
  // The test on result ends the loop at the first bad value, so the message names the earliest
  // one. When no value is caught, buf is not written at all, and the caller should read it only
  // for a result other than 0.
  for (int i = 0; i < count && result == 0; ++i) {
    const float v = values[i];
    // Zero and negative values land here too and share result 1; only the wording differs. A value
    // of -0.5 is reported as negative, while 0 and 5e-7 are reported as too small.
    if (v <= 1e-6f) {
      std::snprintf(buf, size,
                    v < 0.0f ? "Calculated apparent resistivity number %d is negative!\n"
                               "This could be due to model resistivity values\n"
                               "that are too small or too large.\n"
                             : "Calculated apparent resistivity number %d is too small!\n"
                               "This could be due to model resistivity values\n"
                               "that are too small or too large.\n",
                    i + 1);
      result = 1;
    } else if (v > 1e8f) {
      std::snprintf(buf, size,
                    "Calculated apparent resistivity number %d too large!\n"
                    "This could be due to model resistivity\ncontrasts that are too large.\n",
                    i + 1);
      result = 2;
    }
  }
  // append measures the string already in buf, and with a size of 0 the snprintf above has written
  // none, so the size is checked first.
  if (result != 0 && size > 0) {
    if (farremote)
      append(buf, size,
             "\nIf far remote electrodes are present, try inverting\nthe data set without the far "
             "electrodes, i.e.\ntreat it as a normal pole-pole or pole-dipole\ndata set and take a "
             "look at the model resistivity\nvalues.");
    if (robust)
      append(buf, size,
             "\nIf you are using the robust model constrain,\nuse the option to limit the range of "
             "resistivity\nvalues to about 20.0 and 0.05 times the average\napparent resistivity "
             "values.");
  }
  return result;
}

int tsfilename(int k, const char* name1, const char* name2, char* out1, char* out2) {
  auto rename = [k](const char* from, char* to) {
    // No buffer size is passed, so the copy relies on out1 and out2 having room for the whole name
    // and its terminator. With k = 3, "data.inv" becomes "data.itD". A name of one character gets
    // only the letter, and an empty name stays empty. The letter stays within A to Z for k up to
    // 25.
    size_t len = std::strlen(from);
    std::memcpy(to, from, len + 1);
    if (len >= 1) to[len - 1] = static_cast<char>('A' + (k > 0 ? k : 0));
    if (len >= 2) to[len - 2] = 't';
  };
  rename(name1, out1);
  rename(name2, out2);
  return k;
}

int writeipres(const char* resultsfile, const int* xblock, const int* nblay, float x0, int earray,
               float unitspac, const int* firstelec, const int* spacing, const float* nfactor,
               int mdata, const float* ipcalc, float ipmisfit, int iteration, int nlayers,
               const float* ipmodel, const float* zd, int xbstride) {
  ResultsText t;
  auto valueline = [&](float ip) {
    // Values are printed times 1000, with fewer decimals as they grow: 0.005 gives 5.000, 0.0125
    // gives 12.50 and 1.2 gives 1200.0. Negative values take the three-decimal form.
    const float v = 1000.0f * ip;
    putfixed(t, v >= 1000.0f ? "%10.1f\n" : v >= 10.0f ? "%10.2f\n" : "%10.3f\n", v);
  };

  // The whole block is gathered in t and handed over in a single call at the end, so nothing
  // reaches the results file while the loops run.
  t.put("ITERATION %d\n", iteration);
  t.put("MODEL I.P.\n");
  int block = 0;  // model order runs through the layers one after the other
  for (int layer = 1; layer <= nlayers; ++layer) {
    const int m = nblay[layer - 1];
    // The depth passed for layer 1 is zd[1], so zd needs entries up to index nlayers.
    putlayerhead(t, layer, nlayers, m, zd[layer] * unitspac);
    for (int g = 1; g <= m; ++g, ++block) {
      if (g < m) {
        // Right boundary of block g: entry g + 1 of the layer's column.
        const int boundary = xblock[(g + 1) + xbstride * (layer - 1) - 1];
        // Boundaries count from 1, with boundary 1 at x0: boundary 5 with x0 = 0 and a unit
        // spacing of 2 is printed as 8.0.
        t.put("%7.1f, ", x0 + unitspac * static_cast<float>(boundary - 1));
      } else {
        // The last block of a layer has no boundary printed; nine spaces match the width of the
        // number, comma and space above and keep the values in one column.
        t.put("         ");
      }
      valueline(ipmodel[block]);
    }
  }
  t.put("CALCULATED APPARENT I.P.\n");
  for (int i = 0; i < mdata; ++i) {
    putposition(t, false, true, earray, x0, unitspac, firstelec[i], spacing[i], nfactor[i]);
    t.put("%9.2f\n", 1000.0f * ipcalc[i]);
  }
  t.put("%7.2f\n", 1000.0f * ipmisfit);
  // A failed append is traced and passed on to the caller; no message is shown to the user here.
  const int result = appendresults(resultsfile, t.str(), AppendRule::wholeblock);
  if (result != 0) tracelogf(traceflag, "writeipres iteration %d not written\n", iteration);
  return result;
}
