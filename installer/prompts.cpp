// SPDX-License-Identifier: MIT
#include "installer/prompts.h"

#include "host/dos/codepage.h"
#include "host/terminal/console.h"
#include "host/terminal/ending.h"
#include "screen/screen_writer.h"

namespace {

// Each line is shown centred on its full length, so the trailing blanks are part of the text.
constexpr HelpPage HelpPages[9] = {
    {3,
     {"We can install the programs onto any legal disk drive.  ",
      "The C: drive is normally used.  Enter the letter of the",
      "drive you want or just <enter> to use C. "}},
    {4,
     {"We can install the programs in any subdirectory.  ",
      "Most people have a 'util' or 'programs' directory, or you can",
      "use the root directory. Enter the directory or just <enter>",
      "to use the root directory. "}},
    {3,
     {"We can keep the log files in any subdirectory.",
      "The default is the 'LOG' subdirectory.  Enter the name of the",
      "directory you want, or just press <enter> to take the default."}},
    {4,
     {"The \"V\" command uses any \"file lister\" program you want.",
      "Many people use LIST, but if you don't have that program, you",
      "can use the MSDOS \"TYPE\" program.  Enter the name of the program",
      "you want to use or <enter> to take the default \"LIST\""}},
    {8,
     {"This program will install the Jotta system on your hard disk",
      "or floppy.  Later, I will ask several questions about where you",
      "want the files copied and about your computer system.  The next",
      "screen lists those questions; each will be asked later with",
      "more detail and a default answer given.  If you want to take",
      "the default, just press the enter key for each question.",
      "You can quit at any time by answering any question with STOP.",
      "Now, let's look at a preview of the questions."}},
    {4,
     {"Since you chose a log directory path other than the default,",
      "we need to change the AUTOEXEC.BAT file to include a set command.",
      "This can be done automatically or manually. No harm can come",
      "to your old file.  Shall we do it automatically?"}},
    {3,
     {"What drive do you boot the computer from?  That is usually",
      "the C: drive on a hard disk system or A: on a dual floppy",
      "system.  Enter the drive letter or press <enter> to use C."}},
    {2,
     {"We can print a small manual.  Only about 8 pages.",
      "Shall we print it? "}},
    {5,
     {"Great! You've now installed Jotta.",
      "Now you can begin using it by typing L at the MS-DOS prompt.",
      "And... read that short Jotta documentation file.",
      "You might find some really neat hidden features!",
      " "}},
};

// A count of zero makes the line loop in ShowHelpPage write nothing, so a wrong page number shows
// the title and an empty panel.
constexpr HelpPage NoPage = {0, {}};

// AskToContinue counts its cursor column from this text, written from column 1: 19 characters up
// to the "?", the bracket at 20, the "Y" at 21. A change of wording has to move that column too.
constexpr std::string_view ContinuePrompt = "Shall we continue ?[Y]";

// The prompt that closes the introduction and the preview: a no ends the installer.
void AskToContinue() {
  WriteAt(1, 24, Green, Blue, ContinuePrompt);
  MoveCursor(21, 24);  // on the "Y" inside the brackets
  if (!AskYesNo()) EndProgram(0);
}

struct PreviewLine {
  // Screen row handed to WriteAt. Each item carries its own, so the order in the table does not
  // decide the order on the screen.
  int row;
  std::string_view text;
};

// Item 5 stands below item 6, as the installer has always shown them.
constexpr PreviewLine PreviewItems[] = {
    {12, "1. What is your Boot Drive?                 [C:]"},
    {13, "2. What drive to install TALLIX on?         [C:]"},
    {14, "3. What directory path for the log files?   [C:\\log\\] "},
    {15, "4. What is your \"file lister\" program?      [LIST]  "},
    {17, "5. Do you want the autoexec.bat file fixed  [Y]  "},
    {16, "6. Do you want the manual printed?          [Y]  "},
};

// Clears the screen before drawing, so a prompt for this screen has to be written after the call,
// as ShowIntroduction does.
void ShowPreview() {
  SetBackground(Black);
  ClearScreen();
  WriteCentred(1, White, Blue, InstallerTitle);
  SetBackground(Blue);
  DrawPanel(3, 5, 75, 21, White, Blue, 2);
  WriteCentred(8, Red, Blue, "Preview of Installation Options");
  WriteCentred(10, Green, Blue, "Installation Options and Defaults");
  // Written after the panel, since the items stand on top of it.
  for (const PreviewLine& item : PreviewItems) WriteAt(15, item.row, Green, Blue, item.text);
}

}  // namespace

// Pages count from 1 and the table from 0: IntroductionPage, 5, is HelpPages[4]. Numbers such as 0
// or 10 give NoPage instead of reading outside the table. The test relies on InstallDriveHelp and
// ClosingPage being the lowest and highest numbers, so a page added at the end has to move the
// upper bound and the table size. Both results are constants at namespace scope, so the reference
// stays valid.
const HelpPage& HelpPageAt(int page) {
  if (page < InstallDriveHelp || page > ClosingPage) return NoPage;
  return HelpPages[page - 1];
}

// Changes the text in place and keeps its length. The answers are compared with capitals such as
// "STOP" and 'Y' after this, which lets the user type in either case.
void UpperCaseText(Text255& text) {
  for (std::size_t i = 0; i < text.Length(); ++i) text.Set(i, AsciiUpper(text[i]));
}

// Decides by the first letter, so "nope" becomes "NOPE" and counts as no. Just pressing enter
// means yes. Callers get control back solely for a yes or a no.
bool AskYesNo() {
  for (;;) {
    // Taken before the read, because typing moves the cursor; a rejected answer sends it back
    // here.
    const int column = CursorColumn();
    const int row = CursorRow();
    bool atEnd = false;
    Text255 answer = ReadTypedLine(&atEnd);
    if (atEnd) EndProgram(0);  // no one left to answer: as on STOP
    UpperCaseText(answer);
    // Has to follow the end-of-input test, or an input that ended with nothing typed would count
    // as a yes. It also gives the letter tests below a first character to look at.
    if (answer.Empty()) answer.Assign("Y");
    // Compared as a whole word: "STO" matches nothing here and is asked again.
    if (answer == "STOP") EndProgram(0);
    if (answer[0] == 'Y') return true;
    if (answer[0] == 'N') return false;
    // No message: the next answer is typed over the rejected one.
    MoveCursor(column, row);
  }
}

// Returns only when the user wants to go on, which AskDrive uses to repeat its question. The two
// texts share one line, and the question follows on the next.
void ConfirmStop(std::string_view message, std::string_view detail) {
  const Text255 shownMessage = message;
  const Text255 shownDetail = detail;
  MoveCursor(5, 20);
  ConsoleWrite(shownMessage);
  ConsoleWriteLine(shownDetail);
  ConsoleWrite("Shall we stop?");
  // An empty answer counts as yes in AskYesNo, so just pressing enter here ends the installer.
  if (AskYesNo()) EndProgram(0);
}

// Wipes whatever was on the screen, so AskQuestion calls it before writing its header on row 5 and
// its prompt on row 23.
void ShowHelpPage(int page) {
  SetBackground(Black);
  ClearScreen();
  WriteCentred(1, White, Blue, InstallerTitle);
  SetBackground(Blue);
  SetTextColour(White);
  DrawPanel(3, 5, 75, 18, White, Blue, 1);
  const HelpPage& help = HelpPageAt(page);
  // The first line lands on row 8; the longest page, with eight lines, ends on row 15.
  for (int i = 1; i <= help.count; ++i) WriteCentred(7 + i, White, Blue, help.lines[i - 1]);
}

// Coming back from here means the user agreed twice, once on each screen; otherwise AskToContinue
// has ended the program with exit code 0.
void ShowIntroduction() {
  ShowHelpPage(IntroductionPage);
  AskToContinue();
  ShowPreview();
  AskToContinue();
}
