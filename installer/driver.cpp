// SPDX-License-Identifier: MIT
#include "installer/driver.h"

#include "host/terminal/ending.h"
#include "installer/copying.h"
#include "installer/finishing.h"
#include "installer/prompts.h"
#include "installer/questions.h"
#include "screen/screen_writer.h"

void RunInstaller() {
  InitScreen();
  ShowIntroduction();
  AskBootDrive();
  AskInstallDrive();
  AskProgramDir();
  AskLogDir();
  AskListerName();
  MakeDirectories();
  CopyFiles();
  // Offered on every run, whatever the log directory: a SET LOGDIR line left by an earlier
  // installation with another directory would otherwise stay in force unasked, and the
  // step asks before it changes anything.
  UpdateAutoexec();
  PrintManual();
  ShowHelpPage(ClosingPage);
  EndProgram(0);  // the closing page stays on the screen
}
