// The instrument importers: the conversion routines (file bytes and options in, survey data file text out) and the importer the import commands call.
//
// Sections: 1 what a conversion gives back, 2 the conversion routines,
// 3 the importers with their dialogs and files.
//
// A conversion routine never draws, asks or writes: it returns the progress
// lines and message boxes due, in order, and the text of the survey data
// file. The importers around them show those, ask for the output name and
// write the file whole or not at all.
#pragma once

#include <string>
#include <vector>

#include "dataedit/importcall.h"

// ---- 1. what a conversion gives back -----------------------------------------------------

// One step the user sees: a progress line drawn on the main window at x 8
// and y 8 + row x the line step, a message box (after a beep when asked), or
// (SGD) one survey's prompt box (text, caption) followed by its save dialog.
struct ImportEvent {
  enum Kind { kLine, kBox, kOutput } kind = kLine;
  int row = 0;          // kLine: 0-based row; kOutput: index in Conversion::outputs
  std::string text;
  std::string caption;  // kBox
  unsigned flags = 0;   // kBox: plat::kMb* flags
  bool beep = false;    // kBox: a warning beep first
};

struct Conversion {
  std::vector<ImportEvent> events;  // in the order they are due
  std::string text;                 // the survey data file; empty: nothing is written
  int count = 0;                    // datum points in text
  std::string note;                 // appended to the completion box
  bool refused = false;             // the file was refused before its data were read
  size_t later = 0;                 // events from here on follow the option dialog (BGS, McOhm)
  std::vector<ImportEvent> aftersave;  // boxes due after the save dialog in place of the file (.amp)
  std::vector<std::string> outputs; // SGD: the survey data file of each survey found
};

// The text that asks users to send a file the importers cannot read, shared
// by the importers' messages and the SGD notice of the import command.
extern const char* const kImportSupportText;
// The importers' refusal of a file under this size (bytes).
constexpr int kMinImportSize = 500;

// ---- 2. the conversion routines ---------------------------------------------------------------
// data holds size bytes, the whole file; path is its name for the messages.

// CAMPUS Geopulse Imager: the options of ImagerDiaBox.
struct ImagerOptions {
  int model = 0;          // 0 Imager 25, 1 Imager 32, 2 Imager 50, 3 Imager 64
  float first = 0;        // position of the first relay named in the dialog
  float last = 24;        // position of the second relay named
  int array = 1;          // 1 Wenner, 2 pole-pole, 3 dipole-dipole, 4 pole-dipole,
                          // 5 Wenner-Schlumberger, 6 general (resistivity), 7 general (resistance)
};
Conversion convimagertext(const unsigned char* data, int size, const std::string& path, const ImagerOptions& opt);
// The relay positions of a model (1-based, entries 0 .. relay count; entry 0
// unused) and the relay spacing s; empty for a model outside 0..3.
std::vector<float> imagerrelays(const ImagerOptions& opt, float& s);

// RESISTAR 100M: the options of RstarDiaBox. spacing is also an output: the
// spacing the file's first "a" line sets replaces it.
struct ResistarOptions {
  int array = 1;          // 1 Wenner-Schlumberger, 2 Wenner, 3 pole-pole, 4 dipole-dipole, 5 pole-dipole
  float spacing = 1;      // unit electrode spacing
};
Conversion convrsttext(const unsigned char* data, int size, const std::string& path, ResistarOptions& opt);

// PASI: no options; everything is in the file.
Conversion convpasitext(const unsigned char* data, int size, const std::string& path);
// Cuts a "key = value" line to its value in place (from the first letter,
// digit or point after the first "="); the value's length, 0 when the line
// has no "=" (it is then unchanged).
int eqvalue(char* text);

// BGS: array is the data-file code BGSArrayBox leaves (1, 2, 3, 6, 7 or 8);
// 0 reads the file only (the reading lines, the refusal, the count).
Conversion convbgstext(const unsigned char* data, int size, const std::string& path, int array);
// Appends (position, z) to the lists (count entries) unless a listed
// position lies within 0.01 x tolerance of it; returns the new count.
int addelec(float tolerance, float position, float z, std::vector<float>& positions, std::vector<float>& zs,
            int count);

// SCINTREX SGD: the records of the file; each survey found is one entry of
// outputs, asked for at its kOutput event.
Conversion convsgdtext(const unsigned char* data, int size, const std::string& path);
// Appends the array's suffix to the title; returns the data-file array code
// (11, the general array, for every type without one of its own).
int sgdarrayname(int type, std::string& title);

// OYO McOhm: the settings of OYOArrayBox. With array 0 the file is only
// read (the reading lines and boxes, the count) and array comes back as the
// choice the first measurement suggests, spacing as the file's spacing.
struct OyoOptions {
  int array = 0;      // 1 Wenner, 4 Wenner beta, 5 Wenner gamma, 2 pole-pole, 3 dipole-dipole,
                      // 6 pole-dipole, 7 Wenner-Schlumberger, 9 no specific array (general form)
  int general = 0;    // 1: the general-array form
  float spacing = 0;  // unit electrode spacing; 0 or less: the file's
};
Conversion convoyotext(const unsigned char* data, int size, const std::string& path, OyoOptions& opt);
// The electrode index of a McOhm electrode code on cable lines of k1, k2 and
// k3 electrodes (a negative code stays as it is).
int oyoindex(int code, int k1, int k2, int k3);

// ABEM SAS .amp: no options; everything is in the file.
Conversion convamptext(const unsigned char* data, int size, const std::string& path);
// The next field of a measurement line from cur, which it always moves on:
// a number (sign, digits, point and exponent letters), 0 at the end of the
// data; a field that holds other letters ("1.#INF", "N/A", "NaN") is passed
// over whole and reads as NaN.
double ampfield(const unsigned char* data, int& cur, int size);

// ---- 3. the importers ---------------------------------------------------------------------------
// Each runs one import of ImportCall::path. Their results follow no one
// rule, so each is given with it: convimager and convrst 0 once an output
// name was chosen, else 1; convpasi 1 after a complete conversion, else 0.
int convimager(const ImportCall& call);
int convrst(const ImportCall& call);
int convpasi(const ImportCall& call);
// convbgs: 1 after a cancelled save dialog, a file that cannot be created and
// a complete conversion, else 0.
int convbgs(const ImportCall& call);
// convsgd: 0. Reads a copy of the file in the buffer folder ("scintemp.xxx"),
// removed again on every path.
int convsgd(const ImportCall& call);
// convoyo: asks for its own file (ImportCall::path is not read) and draws
// its lines ImportCall::lineheight apart; 0 when a data file was written,
// else 1.
int convoyo(const ImportCall& call);
// convamp: 1 once the save dialog was reached (whatever followed), else 0.
int convamp(const ImportCall& call);

// The importer of an import command (ImportCall::command); the import
// commands call it through their seam. Unknown commands do nothing.
void runimporter(const ImportCall& call);
