// First working console: every operation acts on the screen model; output goes out as
// plain text (no escape code) at the terminal's cursor.
#include "host/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/codepage.h"
#include "host/files.h"
#include "host/keys.h"
#include "host/screen_model.h"

namespace {

// Keeps the shared Screen() model in step with the text sent to standard output. The write
// functions all go through WriteText, which updates the model character by character and sends the
// collected bytes at the end. Clearing, cursor moves and colours change the model alone.
void WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Any other failure drops the rest of the text silently; callers get no result.
    if (n <= 0) return;
    // write may take only part of the bytes, so the loop goes on with the remainder.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void AppendPlain(std::string& out, std::uint8_t c) {
  if (c == 0 || c < 32 || c == 127) {
    out.push_back(c == 0 ? ' ' : '?');
  } else if (c >= 128 && HostIsUtf8()) {
    out.append(GlyphUtf8(c));
  } else {
    out.push_back(static_cast<char>(c));
  }
}

void WriteText(std::string_view text, bool lineEnd) {
  if (IoPending()) return;
  ScreenModel& screen = Screen();
  std::string out;
  for (char ch : text) {
    auto c = static_cast<std::uint8_t>(ch);
    if (c == '\n') {
      ModelLineEnd(screen);
      out.push_back('\n');
    } else if (c == '\r') {
      // Adds nothing to the output, so "\r\n" sends a single "\n".
      screen.cursorColumn = 1;
    } else {
      PutModelCharacter(screen, c);
      AppendPlain(out, c);
    }
  }
  if (lineEnd) {
    ModelLineEnd(screen);
    out.push_back('\n');
  }
  WriteOut(out);
}

}  // namespace

void ClearScreen() { ClearModel(Screen()); }

void MoveCursor(int column, int row) {
  // Positions count from 1; one outside the screen leaves the cursor where it was.
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
  Screen().cursorColumn = column;
  Screen().cursorRow = row;
}

int CursorColumn() { return Screen().cursorColumn; }
int CursorRow() { return Screen().cursorRow; }

void SetTextColour(int colour) {
  auto value = static_cast<unsigned>(colour) & 0x0Fu;
  // Any colour above 15 keeps its low four bits and gains bit 4: 36 becomes 4 + 16 = 20.
  if (colour > 15) value |= 0x10u;
  Screen().textColour = static_cast<std::uint8_t>(value);
}

void SetBackground(int colour) { Screen().background = static_cast<std::uint8_t>(static_cast<unsigned>(colour) & 0x07u); }

void ConsoleWrite(std::string_view text) { WriteText(text, false); }

void ConsoleWriteNumber(long value, int width) {
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%ld", value);
  if (n < 0) return;
  // The width is a minimum: 42 in width 5 gets three blanks in front, and a longer number is never
  // cut.
  std::string text(static_cast<std::size_t>(width > n ? width - n : 0), ' ');
  text.append(digits, static_cast<std::size_t>(n));
  WriteText(text, false);
}

void ConsoleWriteLine(std::string_view text) { WriteText(text, true); }

Text126 ReadTypedLine(bool* atEnd) {
  if (atEnd != nullptr) *atEnd = true;
  return {};
}

int ReadKey() { return KeyEndOfInput; }
void FeedKeysForTest(std::string_view) {}
void PresentScreen() {}
