// SPDX-License-Identifier: MIT
#include "tests/installer/screen_dump.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/dos/codepage.h"
#include "host/terminal/console.h"
#include "tests/support/console_feed.h"

namespace {

// Copies the live screen model into snapshots, compares them with expected cells or golden text,
// and brings a snapshot out of a child process that ends. For that, RunInChild puts a temporary
// file's name in SnapshotPath, the child's exit handler writes its last screen there, and the
// parent reads it back once the child is gone. RunUntilExit adds the expected exit code 0 and a
// reset of the parent's console. MatchesGolden works on the text from RenderScreen, while
// ShowsText looks at the cells directly.
std::string& SnapshotPath() {
  static std::string path;
  return path;
}

void WriteSnapshotAtExit() {
  const ScreenSnapshot snapshot = TakeSnapshot();
  std::FILE* file = std::fopen(SnapshotPath().c_str(), "wb");
  if (file == nullptr) return;
  // Raw bytes are enough because parent and child are the same program with the same layout. The
  // struct must therefore keep to plain values, with no pointer or string in it.
  std::fwrite(&snapshot, sizeof snapshot, 1, file);
  std::fclose(file);
}

std::string GoldenPath(std::string_view name) { return std::string(JOTTA_GOLDEN_DIR) + "/" + std::string(name) + ".txt"; }

}  // namespace

// Cells are taken in storage order, so a length beyond the row's end continues on the next row,
// and one beyond the screen's end gives a shorter text.
std::string ScreenSnapshot::Text(int column, int row, std::size_t length) const {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const int index = CellIndex(column, row) + static_cast<int>(i);
    if (index < 0 || index >= ScreenCells) break;
    text.push_back(static_cast<char>(cells[index].character));
  }
  return text;
}

ScreenSnapshot TakeSnapshot() {
  const ScreenModel& model = Screen();
  ScreenSnapshot snapshot;
  for (int i = 0; i < ScreenCells; ++i) snapshot.cells[i] = model.cells[i];
  snapshot.cursorColumn = model.cursorColumn;
  snapshot.cursorRow = model.cursorRow;
  snapshot.textColour = model.textColour;
  snapshot.background = model.background;
  return snapshot;
}

void ResetScreen() {
  // The console's plain output is kept from the terminal, so a test run by hand in a
  // terminal works on the model alone.
  static std::string consoleOutput;
  // The buffer is static because the console is handed its address and writes to it after this
  // function has returned.
  consoleOutput.clear();
  CaptureConsoleOutput(&consoleOutput);
  ResetConsole();
}

std::string RenderScreen(const ScreenSnapshot& screen) {
  std::string out = "characters\n";
  for (int row = 1; row <= ScreenRows; ++row) {
    char label[8];
    std::snprintf(label, sizeof label, "%02d|", row);
    out += label;
    for (int column = 1; column <= ScreenColumns; ++column) out += GlyphUtf8(screen.At(column, row).character);
    out += "|\n";
  }
  out += "attributes\n";
  for (int row = 1; row <= ScreenRows; ++row) {
    char label[8];
    std::snprintf(label, sizeof label, "%02d|", row);
    out += label;
    for (int column = 1; column <= ScreenColumns; ++column) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", screen.At(column, row).attribute);
      out += hex;
    }
    out += "|\n";
  }
  char colours[64];
  std::snprintf(colours, sizeof colours, "console colours %d on %d\n", screen.textColour, screen.background);
  out += colours;
  return out;
}

::testing::AssertionResult MatchesGolden(const ScreenSnapshot& screen, std::string_view name) {
  const std::string actual = RenderScreen(screen);
  const std::string path = GoldenPath(name);
  const char* update = std::getenv("JOTTA_UPDATE_GOLDEN");
  if (update != nullptr && std::string_view(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return ::testing::AssertionSuccess() << "written " << path;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return ::testing::AssertionFailure() << "no golden file " << path << "; the screen is:\n" << actual;
  std::stringstream expected;
  expected << file.rdbuf();
  if (expected.str() == actual) return ::testing::AssertionSuccess();
  // Name the first differing line so the failure reads without a diff tool.
  std::istringstream want(expected.str());
  std::istringstream got(actual);
  std::string wantLine;
  std::string gotLine;
  int line = 0;
  while (true) {
    const bool moreWant = static_cast<bool>(std::getline(want, wantLine));
    const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
    ++line;
    // Both texts run out without an unequal line when they differ only in a final newline; the
    // reported line is then one past the last.
    if (!moreWant && !moreGot) break;
    if (wantLine != gotLine || moreWant != moreGot) break;
  }
  return ::testing::AssertionFailure() << "screen differs from " << path << " at line " << line << "\n  expected: "
                                       << wantLine << "\n  actual:   " << gotLine << "\nwhole screen:\n" << actual;
}

bool RunInChild(std::string_view keys, const std::function<void()>& body, int code, ScreenSnapshot& ended) {
  char path[] = "/tmp/jotta-screen-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);
  // Set before the child starts, so that both sides know the file. By now mkstemp has replaced the
  // Xs in path and created the file empty.
  SnapshotPath() = path;
  const std::string keyText(keys);
  // SnapshotPath() is first used before atexit is called, so its string is destroyed only after
  // the handler has run. Handlers that body registers run before the snapshot is written. If body
  // returns, _Exit skips them all: the child ends with 99 and leaves no screen.
  EXPECT_EXIT(
      {
        std::atexit(WriteSnapshotAtExit);
        FeedKeys(keyText);
        body();
        std::fputs("the run returned instead of ending the program", stderr);
        std::_Exit(99);
      },
      ::testing::ExitedWithCode(code), "");
  ScreenSnapshot left;
  std::ifstream file(path, std::ios::binary);
  // A child that wrote nothing leaves the file empty, so this read comes up short and sets the
  // fail state tested next.
  file.read(reinterpret_cast<char*>(&left), sizeof left);
  const bool whole = static_cast<bool>(file);
  EXPECT_TRUE(whole) << "the ended run left no screen";
  unlink(path);
  if (whole) ended = left;
  return whole;
}

ScreenSnapshot RunUntilExit(std::string_view keys, void (*body)()) {
  ScreenSnapshot ended;
  const bool left = RunInChild(keys, body, 0, ended);
  // The reset comes before the fallback snapshot, which would otherwise show whatever this process
  // had on its screen before the run.
  ResetScreen();
  if (!left) ended = TakeSnapshot();
  return ended;
}

::testing::AssertionResult ShowsText(const ScreenSnapshot& screen, int column, int row, std::string_view text,
                                     std::uint8_t attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int index = CellIndex(column, row) + static_cast<int>(i);
    const Cell want{static_cast<std::uint8_t>(text[i]), attribute};
    if (index < 0 || index >= ScreenCells || !(screen.cells[index] == want)) {
      // A position off the screen has no cell to report, so a default one stands in and the array
      // is not read out of range.
      const Cell got = index >= 0 && index < ScreenCells ? screen.cells[index] : Cell{};
      char detail[128];
      std::snprintf(detail, sizeof detail, "cell %d of \"%.*s\" from column %d, row %d: got '%c' %02X, want '%c' %02X",
                    static_cast<int>(i), static_cast<int>(text.size()), text.data(), column, row, got.character,
                    got.attribute, want.character, want.attribute);
      return ::testing::AssertionFailure() << detail << "\nrow: \"" << screen.Row(row) << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}
