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
  if (AutoexecStepOffered()) UpdateAutoexec();
  PrintManual();
  ShowHelpPage(9);
  EndProgram(0);  // the closing page stays on the screen
}
