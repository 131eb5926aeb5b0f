// The installer's screen writer: coloured text, frames and blanked rectangles stored straight
// into the cells of the one screen model (host/screen_model.h). Each call names its own
// colours; nothing here moves the console's cursor or changes its colours. A store that falls
// outside the 2,000 cells is dropped, cell by cell: the model is never written outside.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/text.h"

// The adapter settings that InitScreen chooses. A terminal has no video segment or retrace
// to wait for; both settings are kept so the writer's paths stay the same.
struct ScreenWriterState {
  std::uint16_t videoSegment = 0xB800;
  bool retraceWait = false;
};
ScreenWriterState& ScreenWriter();

std::uint8_t MakeAttr(unsigned foreground, unsigned background);
void WriteCells(int column, int row, std::uint8_t attribute, std::string_view text);
void WriteAt(int column, int row, unsigned foreground, unsigned background, std::string_view text);
void WriteCentred(int row, unsigned foreground, unsigned background, std::string_view text);
Text80 Replicate(std::uint8_t count, char character);
void ClearArea(int left, int top, int right, int bottom, unsigned foreground, unsigned background);
void DrawBox(int left, int top, int right, int bottom, unsigned foreground, unsigned background,
             std::uint16_t boxStyle);
void DrawPanel(int left, int top, int right, int bottom, unsigned foreground, unsigned background,
               std::uint16_t boxStyle);
void InitScreen();
// The two writers the installer never calls: characters only, and one attribute only.
void WriteCharacters(int column, int row, std::string_view text);
void WriteAttribute(int column, int row, std::uint8_t attribute, int count);
