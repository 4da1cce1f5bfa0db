// The shared open and save dialogs: one dialog record for the whole program
// and one table of file types, from which a caller picks the type listed first.
#pragma once

#include <string>

#include "platform/dialogs.h"

// Bytes of the file-type table, its closing zeros included.
constexpr int kFileFilterBytes = 450;
// 17 pairs of a description and a pattern, each ending in a zero byte, then
// zeros up to kFileFilterBytes. Pair 0 is "Data Files (*.dat)", 16 "All Files (*.*)".
extern const char filefilters[kFileFilterBytes];

// Byte offset of pair n (0-based) in a table of kFileFilterBytes bytes: just
// after the zero that ends pair n - 1. 0 for n of 0 or less, and for an n at
// or beyond the end of the pairs (the table ends at its first empty description).
int filterpair(const char* table, int n);

// The one dialog record. initofn sets it up; every dialog call sets the owner,
// title, file, filter list and prompts again, so no caller depends on what an
// earlier one left. The file last chosen stays in it (getfilename).
extern plat::FileDialog ofnrec;

// Fills ofnrec for the owner: no filters yet, default extension "dat".
void initofn(plat::Window owner);

// Makes folder the current folder (an empty one leaves it as it is) and shows
// the save dialog with the file types from pair n to the end of the table,
// asking before a file is replaced. file: in the proposed name, out the chosen
// path; title: in the caption, out the chosen file's name without its folder.
// Non-zero when a name was chosen; 0 when cancelled (file and title unchanged).
int savefiledlg(plat::Window owner, std::string& file, std::string& title, const std::string& folder, int n);

// As savefiledlg for the open dialog, which offers to create a missing file
// and does not change the current folder before it opens.
int openfiledlg(plat::Window owner, std::string& file, std::string& title, int n);

// The path chosen in the last file dialog.
std::string getfilename();
