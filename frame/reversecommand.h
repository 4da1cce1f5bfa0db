// Command 303 of the Edit menu, the reversed pseudosection: its installer, which the Edit menu's installer calls.
#pragma once

void installreversecommand();
