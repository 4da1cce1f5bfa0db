// The command ids that menus, dialog rows and the main frame share.
#pragma once

// Ids of the eight inactive section titles of the menus.
enum : int {
  kTitleInversionMethods = 1801,
  kTitleDamping = 1802,
  kTitleProgress = 1803,
  kTitleMesh = 1804,
  kTitleDataDisplay = 1805,
  kTitleDiscretization = 1806,
  kTitleSensitivity = 1807,
  kTitleIP = 1808,
};

// Command ids named by the handlers of the main frame.
enum : int {
  kCmdExit = 205,
  kCmdVorandel = 207,
  kCmdPaint = 551,
  kCmdSaveBmp = 552,
  kCmdSavePcx = 553,
  kCmdAbout = 601,
  kCmdHelp = 602,
  kCmdSupport = 603,
  kCmdImportAgi = 710,
  kCmdImportImager = 711,
  kCmdImportLund = 713,
  kCmdImportSas = 714,
  kCmdImportBgs = 715,
  kCmdImportMcOhm = 716,
  kCmdImportResistar = 717,
  kCmdImportOther = 718,
  kCmdImportPasi = 719,
  kCmdImportSgd = 720,
  kCmdQuit = 901,
  kCmdBufferDrive = 1040,
  kCmdPriority = 1380,
  kCmdFont = 1420,
};

// Commands the main window's paint finishes or sends.
enum : int {
  kCmdSplice = 302,      // "Splice large data sets": the paint after it forgets the layout
  kCmdBatch = 508,       // "Batch mode": sent by the first paint for a batch file named on the command line
  kCmdDisplay = 519,     // "Show inversion results": the paint after it rebuilds the colours
  kCmdRunProgram = 700,  // run a program: the paint after it starts the program named in msgline1
};
