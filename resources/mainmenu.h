// The main menu "Alteration" as a menu template.
#pragma once

inline constexpr const char* kMainMenu = "Alteration";  // the main window's menu

// Registers the menu "Alteration"; again does nothing new.
void registermainmenu();
