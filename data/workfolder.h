// The work files of the run in the buffer folder: their paths, their deletion at exit, and the move of the folder.
#pragma once

#include <string>

#include "state/mainframe.h"

// Sets the work-file paths in the buffer folder.
void setworkfilepaths(const std::string& bufferdir, WorkFilePaths& wf);
// Deletes the work files of the run: the test files of the buffer folder, the
// dump file of the data folder, then those of wf. Missing files are passed over.
void deleteworkfiles(const std::string& bufferdir, const WorkFilePaths& wf);
// Moves each work file present at its path in from to its path in to; one
// that cannot be moved is deleted, so that no later command reads a file
// left behind in the old folder.
void moveworkfiles(const WorkFilePaths& from, const WorkFilePaths& to);

// The buffer folder moved to the candidate of a letter (C the temporary
// folder, D the data folder, E the current folder; either case): the work
// files of the run follow it (those present are moved, a file that cannot
// be moved is deleted), mainframe's paths and free space are updated. False
// when the letter names no candidate or the candidate refuses a test file;
// nothing changes then.
bool changebufferfolder(char letter);
