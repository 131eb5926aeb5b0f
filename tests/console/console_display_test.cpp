// SPDX-License-Identifier: MIT
// The console's displays through their one interface: what each writes when it presents the
// model, before an operation that can take time, around a child program and at the hand-back,
// and which plain text of the writes goes out. No terminal: their output is kept in a buffer
// (a size that cannot be read is the model's own).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/terminal/console_display.h"
#include "tests/support/terminal_emulator.h"

namespace {

class DisplayTest : public testing::Test {
 protected:
  void Put(int column, int row, char c) { screen_->cells[ModelIndex(*screen_, column, row)].character = static_cast<std::uint8_t>(c); }
  std::string Taken() {
    std::string bytes(out_.View());
    out_.Clear();
    return bytes;
  }

  std::unique_ptr<ScreenModel> screen_ = std::make_unique<ScreenModel>();
  TerminalOutput out_{-1};
  TerminalCaps caps_;
};

TEST_F(DisplayTest, LinesWriteEveryPlainTextAndNeverAByte) {
  LinesDisplay lines(*screen_);
  EXPECT_FALSE(lines.ShowsModel());
  EXPECT_TRUE(lines.WritesPlainText(false));
  EXPECT_TRUE(lines.WritesPlainText(true));
  EXPECT_EQ(lines.ShownRows(), ScreenRows);
  EXPECT_FALSE(lines.TakeResized());
}

TEST_F(DisplayTest, TheScreenDrawsOnlyWhatChangedAndHandsTheTerminalBack) {
  auto display = std::make_unique<ScreenDisplay>(*screen_, out_, &caps_);
  EXPECT_TRUE(display->ShowsModel());
  EXPECT_FALSE(display->WritesPlainText(true));
  display->Take();
  display->Present(true);
  EXPECT_EQ(Taken(), "\x1b[0;37;40m\x1b[H\x1b[2J");  // the first frame of a blank screen: one clear
  display->Present(true);
  EXPECT_EQ(Taken(), "");
  // Before an operation that can take time: a frame only when a cell changed.
  screen_->cursorColumn = 5;
  display->BeforeSlowOperation();
  EXPECT_EQ(Taken(), "");
  Put(1, 1, 'A');
  display->BeforeSlowOperation();
  EXPECT_EQ(Taken(), "A   ");  // the cursor moved on over the blanks
  // Around a child: its own colours and the cursor, then all drawn again.
  display->AroundChild(true);
  EXPECT_EQ(Taken(), "\x1b[0m\x1b[?25h");
  display->AroundChild(false);
  display->Present(true);
  const std::string redraw = Taken();
  EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos) << redraw;
  // The hand-back: the cursor below what shows.
  display->HandBack();
  EXPECT_EQ(Taken(), "\x1b[0m\x1b[2H");
  EXPECT_EQ(display->ShownRows(), ScreenRows);
  EXPECT_FALSE(display->TakeResized());
}

TEST_F(DisplayTest, TheScreenShowsAModelOfAnotherSizeWhole) {
  screen_ = std::make_unique<ScreenModel>(100, 30);
  Put(100, 30, 'z');
  Put(1, 1, 'a');
  caps_.lastCellSafe = true;
  auto display = std::make_unique<ScreenDisplay>(*screen_, out_, &caps_);
  display->Take();
  display->Present(true);
  TerminalEmulator terminal(100, 30);
  terminal.Feed(out_.View());
  EXPECT_EQ(terminal.Errors(), "");
  EXPECT_EQ(terminal.At(1, 1).character, U'a');
  EXPECT_EQ(terminal.At(100, 30).character, U'z');
  EXPECT_EQ(display->ShownRows(), 30);
}

// The alternate screen: taken with the first frame, once, and given back at the end.
TEST_F(DisplayTest, TheAlternateScreenIsGivenBackAtEveryHandBack) {
  constexpr std::string_view Enter = "\x1b[?1049h";
  constexpr std::string_view Leave = "\x1b[?1049l";
  caps_.enterScreen.Assign(Enter);
  caps_.leaveScreen.Assign(Leave);
  auto display = std::make_unique<ScreenDisplay>(*screen_, out_, &caps_);
  display->UseAlternateScreen(true);
  display->Take();
  display->Present(true);
  std::string taken = Taken();
  EXPECT_TRUE(taken.starts_with(Enter)) << taken;
  EXPECT_EQ(taken.find(Leave), std::string::npos) << taken;
  Put(1, 1, 'A');
  display->Present(true);
  taken = Taken();
  EXPECT_EQ(taken.find(Enter), std::string::npos) << taken;
  display->HandBack();
  taken = Taken();
  EXPECT_TRUE(taken.ends_with(Leave)) << taken;

  // A terminal without an alternate screen is drawn on as it is.
  caps_.enterScreen.Clear();
  caps_.leaveScreen.Clear();
  auto plain = std::make_unique<ScreenDisplay>(*screen_, out_, &caps_);
  plain->UseAlternateScreen(true);
  plain->Take();
  plain->Present(true);
  EXPECT_TRUE(Taken().starts_with("\x1b[0;37;40m\x1b[H\x1b[2J"));
  plain->HandBack();
  EXPECT_EQ(Taken(), "\x1b[0m\x1b[2H");
}

// A redraw asked for sends every cell again, where the terminal is drawn on and where rows
// are told.
TEST_F(DisplayTest, ARedrawSendsEveryCellAgain) {
  Put(1, 1, 'A');
  auto screen = std::make_unique<ScreenDisplay>(*screen_, out_, &caps_);
  screen->Take();
  screen->Present(true);
  Taken();
  screen->Redraw();
  screen->Present(true);
  const std::string redraw = Taken();
  EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos) << redraw;
  EXPECT_NE(redraw.find('A'), std::string::npos) << redraw;
  auto rows = std::make_unique<PlainRowsDisplay>(*screen_, out_, true);
  rows->Take();
  rows->Present(true);
  EXPECT_EQ(Taken(), "A\r");
  rows->Present(true);
  EXPECT_EQ(Taken(), "");
  rows->Redraw();
  rows->Present(true);
  EXPECT_EQ(Taken(), "\r\nA\r");  // told again, on a line of its own
}

TEST_F(DisplayTest, PlainRowsTellTheRowsAtTheWaitsAndEndTheLine) {
  auto display = std::make_unique<PlainRowsDisplay>(*screen_, out_, true);
  EXPECT_TRUE(display->ShowsModel());
  EXPECT_FALSE(display->WritesPlainText(false));
  EXPECT_TRUE(display->WritesPlainText(true));  // the echo of typed keys
  display->Take();
  Put(1, 1, 'h');
  Put(2, 1, 'i');
  display->BeforeSlowOperation();
  display->AroundChild(true);
  display->AroundChild(false);
  EXPECT_EQ(Taken(), "");  // told at the waits for a key only
  screen_->cursorRow = 2;
  display->Present(true);
  EXPECT_EQ(Taken(), "hi\r\n");
  // A typed key echoed on the cursor's row is told already.
  Put(1, 2, 'y');
  screen_->cursorColumn = 2;
  display->Echoed(false);
  display->HandBack();
  EXPECT_EQ(Taken(), "\r\n");
  EXPECT_EQ(display->ShownRows(), ScreenRows);
}

}  // namespace
