// Writing an export file of the display window whole, and the message shown when it cannot be written.
#pragma once

#include <string>

#include "platform/types.h"

// The "Cannot create the file" message (OK; the answer goes to dlgresult,
// which nothing reads afterwards).
void cannotcreatefile(const std::string& name, plat::Window owner);

// Writes text as the whole new contents of name (an older file stays as it
// was when the new one cannot be written). False, after the message above,
// when it could not be written.
bool writeexportfile(const std::string& name, const std::string& text, plat::Window owner);
