// SPDX-License-Identifier: MIT
#include "installer/questions.h"

#include <string_view>

#include "host/terminal/console.h"
#include "host/terminal/ending.h"
#include "installer/answers.h"
#include "installer/prompts.h"
#include "screen/screen_writer.h"

namespace {

struct Question {
  HelpPageNumber helpPage;
  std::string_view header;  // empty: none
  std::string_view prompt;
  int cursorColumn;
};

constexpr Question BootDriveQuestion = {BootDriveHelp, "1. What is your Boot Drive?                 [C:]",
                                        "What Drive[C]", 12};
constexpr Question InstallDriveQuestion = {InstallDriveHelp, "2. What drive to install TALLIX on?         [C:]",
                                           "What Drive?[C]", 13};
constexpr Question ProgramDirQuestion = {ProgramDirHelp, "", "What Directory?", 17};
constexpr Question LogDirQuestion = {LogDirHelp, "3. What directory path for the log files?   [C:\\log\\] ",
                                     "What Directory?[LOG]", 16};
constexpr Question ListerNameQuestion = {ListerNameHelp, "4. What is your \"file lister\" program?      [LIST]  ",
                                         "What File Name?[LIST]", 17};

// Draws the question's screen and reads its answer, upper-cased. STOP, or the end of the
// input, ends the installer before any default or test applies.
Text255 AskQuestion(const Question& question) {
  ShowHelpPage(question.helpPage);
  if (!question.header.empty()) WriteCentred(5, Red, Blue, question.header);
  WriteAt(1, 23, Green, Blue, question.prompt);
  MoveCursor(question.cursorColumn, 23);
  bool atEnd = false;
  Text255 answer = ReadTypedLine(&atEnd);
  if (atEnd) EndProgram(0);
  UpperCaseText(answer);
  if (answer == "STOP") EndProgram(0);
  return answer;
}

bool IsDriveLetter(char c) { return c >= 'A' && c <= 'P'; }

// Asks a drive question until its first character is one of A to P; an empty answer is C.
// A refused answer puts "Shall we stop?": yes ends the installer, no asks again.
Text255 AskDrive(const Question& question) {
  for (;;) {
    Text255 answer = AskQuestion(question);
    if (answer.Empty()) answer.Assign("C");
    if (IsDriveLetter(answer[0])) {
      answer.Append(':');
      return answer;
    }
    ConfirmStop("It must be between A and P ", " ");
  }
}

// InstallDrive + "\" + name, cut to 255 characters like every composed answer.
Text255 UnderInstallDrive(std::string_view name) {
  Text255 path = Answers().installDrive;
  path.Append('\\');
  path.Append(name);
  return path;
}

}  // namespace

void AskBootDrive() {
  // The boot drive is tested like the install drive: a drive outside A to P can hold no
  // AUTOEXEC.BAT that the installer could reach.
  Answers().bootDrive = AskDrive(BootDriveQuestion);
}

void AskInstallDrive() { Answers().installDrive = AskDrive(InstallDriveQuestion); }

void AskProgramDir() {
  const Text255 answer = AskQuestion(ProgramDirQuestion);
  // Fewer than two characters means the root, written as the drive alone.
  Answers().programDir = answer.Length() >= 2 ? UnderInstallDrive(answer) : Answers().installDrive;
}

void AskLogDir() {
  Text255 answer = AskQuestion(LogDirQuestion);
  if (answer.Length() < 2) answer.Assign("LOG");
  Answers().logDir = UnderInstallDrive(answer);
}

void AskListerName() {
  Text255 answer = AskQuestion(ListerNameQuestion);
  if (answer.Length() < 2) answer.Assign("LIST");
  Answers().listerName = answer;
}
