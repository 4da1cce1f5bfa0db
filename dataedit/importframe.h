// What the importers share: the events and lines of a conversion, reading the input, showing what a conversion asks, and writing the converted file.
#pragma once

#include <string>
#include <vector>

#include "dataedit/importers.h"

// ---- building a conversion ----------------------------------------------------------------

void addline(Conversion& c, int row, std::string text);
void addbox(Conversion& c, std::string text, const char* caption, unsigned flags, bool beep);
// The box of a file under kMinImportSize bytes.
void addsizebox(Conversion& c, const char* format, const std::string& path, int size, const char* caption,
                bool beep);
// The box of work arrays that cannot be had; the conversion then writes nothing.
void addmemorybox(Conversion& c);

// The refusals of a file that gives nothing to convert; each clears the
// conversion's text and count (caption "File Format Error", after a beep).
// The file ends after done of the promised measurements.
void addcutbox(Conversion& c, int done, int promised, const char* what = "measurements");
// The file ends inside measurement (or what) n.
void addcutinbox(Conversion& c, int n, const char* what = "measurement");
// Nothing to convert for the reason why.
void addnothingbox(Conversion& c, const std::string& why);
// No measurement of the format (name) in the file at path.
void addnoformatbox(Conversion& c, const char* name, const std::string& path);
// Measurements of the format were found, found of them, but none converted.
void addnonebox(Conversion& c, int found);

// True when the file (size bytes) is text: no control bytes but tab, line
// feed, carriage return, vertical tab and form feed, apart from zero bytes
// and end-of-file marks (byte 26) that pad its end. A binary file is none
// of the text formats.
bool textfile(const unsigned char* data, int size);
// The numbers of a zero-terminated line.
int numbercount(const char* line);

// Moves the cursor to the end of the line it stands in (its CR or LF byte).
void skiprestofline(const unsigned char* data, int& cur, int size);

// The opening lines of a survey data file for a standard array: title,
// spacing "%.2f", array code, count, x-location type and "0" (no IP).
std::string stdheader(const std::string& title, float spacing, int code, int count, int xloctype);
// The five closing zeros.
constexpr const char kClosingZeros[] = "0\n0\n0\n0\n0\n";

// ---- the importers' shell ---------------------------------------------------------------------

// Reads the whole file (4 zero bytes beyond its end). Returns 0 when read
// (size is the file's size, -1 when it cannot be taken), 1 when the file
// cannot be opened, 2 when no buffer could be had for it; for 2 the memory
// box was shown.
int readinput(const ImportCall& call, std::vector<unsigned char>& buf, int& size);
// readinput with the "I cannot find the file" box (beep, caption "Error
// Message") of the importers that name the path and ask to check it. True
// when the file was read.
bool readinputorsay(const ImportCall& call, std::vector<unsigned char>& buf, int& size);

// The lines and boxes of a conversion on the caller's window, lines from
// y = 8 moving down by step pixels.
void showevents(const ImportCall& call, const std::vector<ImportEvent>& events, int step = 16);
void showbox(const ImportCall& call, const std::string& text, const char* caption, unsigned flags, bool beep);

// The two ways of asking for the output name.
extern const char* const kAskNameCompleted;  // "Data conversion completed.\nYou will now need ..."
extern const char* const kAskNameEnter;      // "Please enter the name of the file to ..."

enum class SaveResult {
  cancelled,   // no name chosen
  notcreated,  // the file cannot be created: nothing written, nothing said
  failed,      // a write failed: "Error in writing file ...!" shown, any old file unchanged
  written,
};
// The save dialog (filter 0, the current folder) with the proposed name;
// false when cancelled, else path is the chosen path.
bool asksavename(const ImportCall& call, const std::string& proposed, const char* title, std::string& path);
// The text written whole to path (never cancelled).
SaveResult writeconversion(const ImportCall& call, const std::string& text, const std::string& path);
// The two above: the save dialog, then the text written whole to the chosen
// file. path gets the chosen path.
SaveResult saveconversion(const ImportCall& call, const std::string& text, const std::string& proposed,
                          const char* title, std::string& path);

// "Data conversion completed.\nData saved in file\n%s.", the count of datum
// points converted, and a note.
std::string completiontext(const std::string& path, int count, const std::string& note);
// The line of the completion boxes that gives the count.
std::string countline(int count);

// The end of the importers that ask for the name after kAskNameCompleted:
// the conversion's lines and boxes, then, when it gave a text, that prompt,
// the save dialog proposing proposed, and the completion box with conv.note.
// 0 when the dialog was answered (written or failed with its message); 1
// when the conversion gave no text or the dialog was cancelled.
int finishconversion(const ImportCall& call, const Conversion& conv, const std::string& proposed);
// The end of the importers that ask for the name with kAskNameEnter, after
// their conversion's lines and boxes: that prompt, the window cleared, the
// save dialog proposing "*.dat"; then either the boxes of conv.aftersave
// (nothing is written: the result is notcreated) or conv.text written whole
// with the completion box (caption "Message", after a beep) and the window
// cleared again.
SaveResult saveentered(const ImportCall& call, const Conversion& conv);
