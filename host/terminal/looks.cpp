// SPDX-License-Identifier: MIT
#include "host/terminal/looks.h"

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI's.
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// Default and colourless looks begin with a reset, so `from` matters only between two colour
// looks.
void AppendLookChange(int from, std::uint16_t to, const TerminalCaps& caps, TerminalOutput& out) {
  if (to == DefaultLook) {
    out.Append("\x1b[0m");
    return;
  }
  if (!IsColourLook(to)) {
    out.Append("\x1b[0");
    if ((to & MonoBold) != 0) out.Append(";1");
    if ((to & MonoBlink) != 0) out.Append(";5");
    if ((to & MonoReverse) != 0) out.Append(";7");
    out.Append('m');
    return;
  }
  const int foreground = to & 0x0F;
  const int background = (to >> 4) & 0x07;
  const bool sixteen = caps.colours == TerminalCaps::Colours::Sixteen;
  const auto foregroundCode = [&](int colour) {
    // Bright red (12) is 90 + 1 = 91 with sixteen colours, else 31 with bold added below.
    return colour >= 8 && sixteen ? 90 + AnsiColour[colour - 8] : 30 + AnsiColour[colour & 7];
  };
  // A change of the blink bit needs the reset path, as does a `from` that is no colour look.
  if (IsColourLook(from) && (from & 0x80) == (to & 0x80)) {
    const int fromForeground = from & 0x0F;
    const int fromBackground = (from >> 4) & 0x07;
    // Eight colours show a bright foreground by bold, which only a reset takes away.
    if (sixteen || (fromForeground >= 8) == (foreground >= 8)) {
      // From 0x07 to 0x17 only the background differs, which gives ESC [ 44 m.
      out.Append("\x1b[");
      if (fromForeground != foreground) out.AppendNumber(foregroundCode(foreground));
      if (fromBackground != background) {
        if (fromForeground != foreground) out.Append(';');
        out.AppendNumber(40 + AnsiColour[background]);
      }
      out.Append('m');
      return;
    }
  }
  // The reset comes first, since it would undo whatever preceded it: 0x1E on eight colours gives
  // ESC [ 0;1;33;44 m.
  out.Append("\x1b[0;");
  if ((to & 0x80) != 0) out.Append("5;");
  if (foreground >= 8 && !sixteen) out.Append("1;");
  out.AppendNumber(foregroundCode(foreground));
  out.Append(';');
  out.AppendNumber(40 + AnsiColour[background]);
  out.Append('m');
}

std::uint16_t LookOf(std::uint8_t attribute, const TerminalCaps& caps) {
  if (caps.colours == TerminalCaps::Colours::None) {
    std::uint16_t flags = 0;
    if ((attribute & 0x08) != 0 && caps.bold) flags |= MonoBold;
    if ((attribute & 0x80) != 0 && caps.blink) flags |= MonoBlink;
    // Every background but black becomes reverse; which colour it was is lost.
    if ((attribute & 0x70) != 0 && caps.reverse) flags |= MonoReverse;
    return static_cast<std::uint16_t>(DefaultLook + flags);
  }
  // Without blink, bit 7 is dropped, so 0x87 and 0x07 share one look.
  return caps.blink ? attribute : static_cast<std::uint16_t>(attribute & 0x7F);
}

void AppendAttribute(std::uint8_t attribute, const TerminalCaps& caps, TerminalOutput& out) {
  // -1 is no colour look, so the code starts with a reset and holds whatever was set before.
  AppendLookChange(-1, LookOf(attribute, caps), caps, out);
}

void AppendCursorMove(int column, int row, TerminalOutput& out) {
  out.Append("\x1b[");
  // Positions count from 1 and an omitted parameter means 1: the top left is ESC [ H, column 1 of
  // row 5 is ESC [ 5 H.
  if (row != 1 || column != 1) {
    out.AppendNumber(row);
    if (column != 1) {
      out.Append(';');
      out.AppendNumber(column);
    }
  }
  out.Append('H');
}

