// Placeholder so that everything links; the real console replaces it.
#include "host/console.h"

#include "host/keys.h"

void ClearScreen() {}
void MoveCursor(int, int) {}
int CursorColumn() { return 1; }
int CursorRow() { return 1; }
void SetTextColour(int) {}
void SetBackground(int) {}
void ConsoleWrite(std::string_view) {}
void ConsoleWriteNumber(long, int) {}
void ConsoleWriteLine(std::string_view) {}
Text126 ReadTypedLine(bool* atEnd) {
  if (atEnd != nullptr) *atEnd = true;
  return {};
}
int ReadKey() { return KeyEndOfInput; }
void FeedKeysForTest(std::string_view) {}
void PresentScreen() {}
