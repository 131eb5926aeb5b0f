// SPDX-License-Identifier: MIT
// The installer's shared screen routines: the title, the help pages and the standard
// installer screen, the yes/no prompt, the stop question and the introduction.
#pragma once

#include <string_view>

#include "host/dos/text.h"

// The PC text colours the installer's screens use.
inline constexpr int Black = 0;
inline constexpr int Blue = 1;
inline constexpr int Green = 2;
inline constexpr int Red = 4;
inline constexpr int White = 15;

inline constexpr std::string_view InstallerTitle = "Jotta      Installation  Version : 2.0a";

// The help pages by name, with their numbers (ShowHelpPage and HelpPageAt take 1 to 9).
enum HelpPageNumber : int {
  InstallDriveHelp = 1,
  ProgramDirHelp = 2,
  LogDirHelp = 3,
  ListerNameHelp = 4,
  IntroductionPage = 5,
  AutoexecHelp = 6,
  BootDriveHelp = 7,
  ManualHelp = 8,
  ClosingPage = 9,
};

void UpperCaseText(Text255& text);  // a to z to their capitals (AsciiUpper), nothing else
bool AskYesNo();
void ConfirmStop(std::string_view message, std::string_view detail);
void ShowHelpPage(int page);
void ShowIntroduction();

// The help pages, 1 to 9: a line count and up to eight lines.
struct HelpPage {
  int count;
  std::string_view lines[8];
};
const HelpPage& HelpPageAt(int page);
