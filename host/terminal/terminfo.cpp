// SPDX-License-Identifier: MIT
#include "host/terminal/terminfo.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/dos/codepage.h"
#include "host/dos/program_face.h"

// Turns a terminal type's terminfo entry into the TerminalCaps the rest of the program works from.
// LoadTerminalCaps takes the type from $TERM once and passes it to LoadTerminalCapsFor; when that
// fails, the name test here decides between a cautious ECMA-48 set and plain text.
// LoadTerminalCapsFor makes the entry terminfo's current one, and the loaders in the unnamed
// namespace query that shared global state. They therefore work only between its setupterm and the
// set_curterm that puts the previous entry back.
bool KnownAnsiTerminal(std::string_view term) {
  static constexpr std::string_view known[] = {"xterm", "screen", "tmux", "linux", "rxvt", "vt100", "vt102",
                                               "vt220", "ansi", "putty", "konsole", "gnome", "alacritty",
                                               "foot", "kitty", "st-256color"};
  // A prefix is enough, so "xterm-256color" matches through "xterm"; an empty name matches
  // nothing.
  return std::any_of(std::begin(known), std::end(known), [term](std::string_view k) { return term.starts_with(k); });
}

// (last: terminfo's header defines many short macro names)
#include <term.h>

namespace {

// A capability's string, or empty when the terminal has none; padding ("$<5>") dropped.
std::string_view CapabilityText(const char* name, char (&buffer)[64]) {
  // The result points into the caller's buffer and has no terminating zero, so it must be used
  // before the next call with the same buffer.
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};  // NOLINT: terminfo's "absent"
  std::size_t length = 0;
  for (const char* p = value; *p != '\0' && length < sizeof buffer; ++p) {
    // The loop's own step then passes the '>', so "\x1b[H$<5>" gives the three bytes of "\x1b[H".
    // A "$<" that is never closed is kept as ordinary text.
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    buffer[length++] = *p;
  }
  return {buffer, length};
}

struct KeyCapability {
  const char* name;
  int key;
};

// The entries for F2 to F12 count up from KeyF1, so those key codes must stay consecutive.
constexpr KeyCapability KeyCapabilities[] = {
    {"kcuu1", KeyUp},      {"kcud1", KeyDown},     {"kcub1", KeyLeft},    {"kcuf1", KeyRight},
    {"khome", KeyHome},    {"kend", KeyEnd},       {"kpp", KeyPageUp},    {"knp", KeyPageDown},
    {"kich1", KeyInsert},  {"kdch1", KeyDelete},   {"kf1", KeyF1},        {"kf2", KeyF1 + 1},
    {"kf3", KeyF1 + 2},    {"kf4", KeyF1 + 3},     {"kf5", KeyF1 + 4},    {"kf6", KeyF1 + 5},
    {"kf7", KeyF1 + 6},    {"kf8", KeyF1 + 7},     {"kf9", KeyF1 + 8},    {"kf10", KeyF1 + 9},
    {"kf11", KeyF1 + 10},  {"kf12", KeyF1 + 11},   {"ka1", KeyHome},      {"ka3", KeyPageUp},
    {"kc1", KeyEnd},       {"kc3", KeyPageDown},   {"kb2", KeyIgnored},   {"kent", KeyEnter},
    {"kbeg", KeyIgnored},  {"kcbt", KeyIgnored},   {"kLFT", KeyIgnored},  {"kRIT", KeyIgnored},
    {"kHOM", KeyIgnored},  {"kEND", KeyIgnored},   {"kDC", KeyIgnored},   {"kIC", KeyIgnored},
    {"kNXT", KeyIgnored},  {"kPRV", KeyIgnored},   {"kri", KeyIgnored},   {"kind", KeyIgnored},
    {"kil1", KeyIgnored},  {"kdl1", KeyIgnored},   {"kclr", KeyIgnored},  {"kel", KeyIgnored},
    {"ked", KeyIgnored},   {"kspd", KeyIgnored},   {"kund", KeyIgnored},  {"khlp", KeyIgnored},
    {"kfnd", KeyIgnored},  {"kslt", KeyIgnored},
};
// (kmous, the start of a mouse report, is no key: the decoder reads the report whole.)

// The modified cursor and editing keys of xterm and its kin, as terminfo's extended names
// (kUP5 is Ctrl-Up).
constexpr const char* ModifiedKeyNames[] = {"kUP", "kDN", "kLFT", "kRIT", "kHOM", "kEND", "kNXT", "kPRV", "kDC", "kIC"};

void LoadKeys(KeyTable& keys) {
  keys.Clear();
  char buffer[64];
  for (const KeyCapability& capability : KeyCapabilities) keys.Add(CapabilityText(capability.name, buffer), capability.key);
  for (int n = 13; n <= 63; ++n) {
    char name[8] = "kf";
    name[2] = static_cast<char>('0' + n / 10);
    name[3] = static_cast<char>('0' + n % 10);
    keys.Add(CapabilityText(name, buffer), KeyIgnored);
  }
  for (const char* base : ModifiedKeyNames) {
    for (char modifier = '2'; modifier <= '8'; ++modifier) {
      char name[8] = {};
      const std::size_t length = std::strlen(base);
      std::memcpy(name, base, length);
      name[length] = modifier;
      // Ctrl-Left and Ctrl-Right move by words at the prompt; the others are swallowed.
      int key = KeyIgnored;
      if (modifier == '5' && std::strcmp(base, "kLFT") == 0) key = KeyControlLeft;
      if (modifier == '5' && std::strcmp(base, "kRIT") == 0) key = KeyControlRight;
      keys.Add(CapabilityText(name, buffer), key);
    }
  }
}

void LoadAlternateCharacters(TerminalCaps& caps) {
  char buffer[64];
  caps.enterAlt.Assign(CapabilityText("smacs", buffer));
  caps.leaveAlt.Assign(CapabilityText("rmacs", buffer));
  caps.enableAlt.Assign(CapabilityText("enacs", buffer));
  std::memset(caps.altCharacter, 0, sizeof caps.altCharacter);
  const std::string_view pairs = CapabilityText("acsc", buffer);
  // acsc is a list of pairs, the VT100 character first and then the terminal's own: "qx" would
  // store 'x' at index 'q'. An odd byte at the end is dropped, and the test below keeps the index
  // inside the 128 entries.
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const auto vt100 = static_cast<unsigned char>(pairs[i]);
    if (vt100 < 128) caps.altCharacter[vt100] = pairs[i + 1];
  }
  // Both codes or none: a set that cannot be left again is never entered.
  if (caps.enterAlt.Empty() || caps.leaveAlt.Empty()) {
    caps.enterAlt.Clear();
    caps.leaveAlt.Clear();
  }
}

// Bracketed paste and the mouse's reports (see terminfo.h).
void LoadInputModes(TerminalCaps& caps) {
  char buffer[64];
  const std::string_view mouse = CapabilityText("kmous", buffer);
  // Settled now, because the next lookup overwrites the buffer that `mouse` points into.
  const bool xtermMouse = mouse == "\x1b[M" || mouse == "\x1b[<";
  caps.mouseOn.Clear();
  caps.mouseOff.Clear();
  if (xtermMouse) {
    caps.mouseOn.Assign("\x1b[?1000h\x1b[?1006h");
    caps.mouseOff.Assign("\x1b[?1006l\x1b[?1000l");
  }
  caps.pasteOn.Assign(CapabilityText("BE", buffer));
  caps.pasteOff.Assign(CapabilityText("BD", buffer));
  const std::string_view start = CapabilityText("PS", buffer);
  const bool knownStart = start.empty() || start == "\x1b[200~";
  const std::string_view end = CapabilityText("PE", buffer);
  const bool knownEnd = end.empty() || end == "\x1b[201~";
  // Paste codes are kept only as a pair, and only when the entry's paste markers are the standard
  // ones or not given. Failing that, a terminal with xterm's mouse reports still gets the usual
  // 2004 codes, unless it names other markers.
  if (caps.pasteOn.Empty() || caps.pasteOff.Empty() || !knownStart || !knownEnd) {
    caps.pasteOn.Clear();
    caps.pasteOff.Clear();
    if (xtermMouse && knownStart && knownEnd) {
      caps.pasteOn.Assign("\x1b[?2004h");
      caps.pasteOff.Assign("\x1b[?2004l");
    }
  }
}

}  // namespace

// When this returns false, caps is as it was. On success utf8 is still left alone;
// LoadTerminalCaps sets it.
bool LoadTerminalCapsFor(const char* term, TerminalCaps& caps) {
  if (term == nullptr || *term == '\0') return false;
  TERMINAL* const before = cur_term;
  int error = 0;
  // With an error pointer given, setupterm returns on failure instead of ending the program.
  if (setupterm(term, STDOUT_FILENO, &error) != 0) {
    set_curterm(before);
    return false;
  }
  const auto has = [](const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1);  // NOLINT: terminfo's "absent"
  };
  // Cursor addressing in another form, such as the VT52's ESC Y, counts as none, since the
  // renderer sends ECMA-48 codes.
  const char* address = tigetstr("cup");
  caps.addressable = address != nullptr && address != reinterpret_cast<char*>(-1) &&  // NOLINT
                     std::string_view(address).starts_with("\x1b[");
  const int colourCount = tigetnum("colors");
  const bool setsColours = has("setaf") && has("setab");
  // An absent count is negative and so gives None; 8 to 15 colours give Eight, and 256 gives
  // Sixteen.
  caps.colours = !setsColours || colourCount < 8 ? TerminalCaps::Colours::None
                 : colourCount >= 16             ? TerminalCaps::Colours::Sixteen
                                                 : TerminalCaps::Colours::Eight;
  caps.bold = has("bold");
  caps.reverse = has("rev");
  caps.blink = has("blink");
  // Automatic margins (am) alone would wrap and scroll after the bottom-right cell; with xenl the
  // wrap waits for the next character, as on xterm.
  caps.lastCellSafe = tigetflag("am") <= 0 || tigetflag("xenl") > 0;
  caps.backColourErase = tigetflag("bce") > 0;
  caps.eraseCharacters = has("ech");
  LoadAlternateCharacters(caps);
  {
    // The alternate screen: both codes or none, so that a screen entered can be left again.
    char buffer[64];
    caps.enterScreen.Assign(CapabilityText("smcup", buffer));
    caps.leaveScreen.Assign(CapabilityText("rmcup", buffer));
    if (caps.enterScreen.Empty() || caps.leaveScreen.Empty()) {
      caps.enterScreen.Clear();
      caps.leaveScreen.Clear();
    }
  }
  LoadKeys(caps.keys);
  LoadInputModes(caps);
  TERMINAL* const loaded = cur_term;
  // The previous entry becomes current before the loaded one is freed, so cur_term never points at
  // freed memory.
  set_curterm(before);
  del_curterm(loaded);
  return true;
}

const TerminalCaps& LoadTerminalCaps() {
  static TerminalCaps caps;
  static bool loaded = false;
  if (loaded) return caps;
  loaded = true;
  const char* term = std::getenv("TERM");
  if (!LoadTerminalCapsFor(term, caps)) {
    // No description: a known type still gets the safe subset, anything else plain text.
    caps = TerminalCaps{};
    caps.addressable = KnownAnsiTerminal(term != nullptr ? term : "");
    caps.colours = TerminalCaps::Colours::Eight;
    caps.lastCellSafe = false;
    caps.backColourErase = false;
    caps.eraseCharacters = false;
  }
  caps.utf8 = HostIsUtf8();
  // Under a host name, NO_COLOR (set and not empty) asks for no colour: the cells show in the
  // terminal's own colours, their attributes as a terminal without colours shows them.
  const char* noColour = std::getenv("NO_COLOR");
  if (HostFace() && noColour != nullptr && *noColour != '\0') caps.colours = TerminalCaps::Colours::None;
  return caps;
}

