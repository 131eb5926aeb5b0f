// SPDX-License-Identifier: MIT
// Keys as real terminals send them: for each of several terminfo entries, every key
// capability the entry has is read with the terminfo library itself and fed to the decoder
// between two letters, with the table the backend loads for that terminal (the key it names)
// and without one (the standard forms alone: still swallowed whole, no letter left over).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/keys.h"
#include "host/terminal/terminfo.h"

namespace {

struct KeyCapability {
  const char* name;
  int key;
};

const KeyCapability kCapabilities[] = {
    {"kcuu1", KeyUp},        {"kcud1", KeyDown},       {"kcub1", KeyLeft},       {"kcuf1", KeyRight},
    {"khome", KeyHome},      {"kend", KeyEnd},         {"kpp", KeyPageUp},       {"knp", KeyPageDown},
    {"kich1", KeyInsert},    {"kdch1", KeyDelete},     {"kf1", KeyF1},           {"kf2", KeyF1 + 1},
    {"kf3", KeyF1 + 2},      {"kf4", KeyF1 + 3},       {"kf5", KeyF1 + 4},       {"kf6", KeyF1 + 5},
    {"kf7", KeyF1 + 6},      {"kf8", KeyF1 + 7},       {"kf9", KeyF1 + 8},       {"kf10", KeyF1 + 9},
    {"kf11", KeyF1 + 10},    {"kf12", KeyF12},         {"kf13", KeyIgnored},     {"kf20", KeyIgnored},
    {"kf24", KeyIgnored},    {"kf36", KeyIgnored},     {"kf48", KeyIgnored},     {"ka1", KeyHome},
    {"ka3", KeyPageUp},      {"kb2", KeyIgnored},      {"kc1", KeyEnd},          {"kc3", KeyPageDown},
    {"kent", KeyEnter},      {"kcbt", KeyIgnored},     {"kLFT", KeyIgnored},     {"kRIT", KeyIgnored},
    {"kHOM", KeyIgnored},    {"kEND", KeyIgnored},     {"kDC", KeyIgnored},      {"kIC", KeyIgnored},
    {"kNXT", KeyIgnored},    {"kPRV", KeyIgnored},     {"kri", KeyIgnored},      {"kind", KeyIgnored},
};

const char* const kTerminals[] = {"linux", "xterm", "xterm-256color", "rxvt-unicode", "screen", "tmux", "vt220"};

// The capability's string in the entry of `term`, read with terminfo here; empty when absent.
std::string KeyString(const char* term, const char* capability);

class TerminfoKeys : public testing::TestWithParam<const char*> {};

TEST_P(TerminfoKeys, EveryKeyOfTheEntryIsOneKey) {
  const char* term = GetParam();
  TerminalCaps caps;
  ASSERT_TRUE(LoadTerminalCapsFor(term, caps)) << "no terminfo entry for " << term;
  int tested = 0;
  for (const KeyCapability& capability : kCapabilities) {
    const std::string sequence = KeyString(term, capability.name);
    if (sequence.empty() || sequence[0] != '\x1b') continue;
    ++tested;
    for (const bool withTable : {true, false}) {
      KeyDecoder decoder(true, withTable ? &caps.keys : nullptr);
      std::vector<int> keys;
      for (char c : "a" + sequence + "b") {
        decoder.Feed(static_cast<std::uint8_t>(c));
        for (int key = decoder.Next(); key != KeyNone; key = decoder.Next()) keys.push_back(key);
      }
      decoder.Timeout();
      for (int key = decoder.Next(); key != KeyNone; key = decoder.Next()) keys.push_back(key);
      const std::string what = std::string(term) + " " + capability.name + " " + testing::PrintToString(sequence);
      if (withTable) {
        EXPECT_EQ(keys, (std::vector<int>{'a', capability.key, 'b'})) << what;
      } else if (static_cast<unsigned char>(sequence[1]) >= 0x20) {
        // (Esc and a control character is no sequence by the rules: Esc, then the control.)
        ASSERT_EQ(keys.size(), 3u) << what;
        EXPECT_EQ(keys.front(), 'a') << what;
        EXPECT_FALSE(IsCharacterKey(keys[1])) << what;
        EXPECT_EQ(keys.back(), 'b') << what;
      }
    }
  }
  EXPECT_GE(tested, 20) << term;
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoKeys, testing::ValuesIn(kTerminals),
                         [](const testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

TEST(TerminfoCaps, WhatTheRendererTakesFromEachEntry) {
  const struct {
    const char* term;
    bool addressable;
    TerminalCaps::Colours colours;
    bool backColourErase;
    bool alternateSet;
  } cases[] = {
      {"xterm-256color", true, TerminalCaps::Colours::Sixteen, true, true},
      {"linux", true, TerminalCaps::Colours::Eight, true, true},
      {"screen", true, TerminalCaps::Colours::Eight, false, true},
      {"vt100", true, TerminalCaps::Colours::None, false, true},
      {"dumb", false, TerminalCaps::Colours::None, false, false},
  };
  for (const auto& c : cases) {
    TerminalCaps caps;
    ASSERT_TRUE(LoadTerminalCapsFor(c.term, caps)) << c.term;
    EXPECT_EQ(caps.addressable, c.addressable) << c.term;
    EXPECT_EQ(caps.colours, c.colours) << c.term;
    EXPECT_EQ(caps.backColourErase, c.backColourErase) << c.term;
    EXPECT_EQ(!caps.enterAlt.Empty(), c.alternateSet) << c.term;
    if (c.alternateSet) {
      EXPECT_NE(caps.altCharacter[static_cast<unsigned char>('q')], 0) << c.term;
      EXPECT_EQ(caps.enterAlt.View().find('$'), std::string_view::npos) << c.term << ": padding left in";
    }
  }
  TerminalCaps none;
  EXPECT_FALSE(LoadTerminalCapsFor("no-such-terminal-anywhere", none));
}

// Bracketed paste from the entry's BE and BD, else xterm's mode for a terminal with xterm's
// mouse; the wheel's reports for such a terminal alone; the mouse's prefix is never a key.
TEST(TerminfoCaps, PasteAndMouseWhereTheTerminalOffersThem) {
  const struct {
    const char* term;
    std::string_view pasteOn;
    std::string_view pasteOff;
    bool mouse;
  } cases[] = {
      {"xterm-256color", "\x1b[?2004h", "\x1b[?2004l", true},
      {"tmux-256color", "\x1b[?2004h", "\x1b[?2004l", true},
      {"rxvt-unicode", "\x1b[?2004h", "\x1b[?2004l", true},
      {"linux", "\x1b[?2004h", "\x1b[?2004l", true},
      {"vt220", "", "", false},
      {"vt100", "", "", false},
      {"dumb", "", "", false},
  };
  for (const auto& c : cases) {
    TerminalCaps caps;
    ASSERT_TRUE(LoadTerminalCapsFor(c.term, caps)) << c.term;
    EXPECT_EQ(caps.pasteOn.View(), c.pasteOn) << c.term;
    EXPECT_EQ(caps.pasteOff.View(), c.pasteOff) << c.term;
    EXPECT_EQ(caps.mouseOn.View(), c.mouse ? "\x1b[?1000h\x1b[?1006h" : "") << c.term;
    EXPECT_EQ(caps.mouseOff.View(), c.mouse ? "\x1b[?1006l\x1b[?1000l" : "") << c.term;
    const std::string mouse = KeyString(c.term, "kmous");
    if (!mouse.empty()) {
      EXPECT_EQ(caps.keys.Find(mouse), KeyNone) << c.term;
    }
  }
}

}  // namespace

// terminfo last: its header defines many short macro names.
#include <term.h>

namespace {

std::string KeyString(const char* term, const char* capability) {
  TERMINAL* const before = cur_term;
  int error = 0;
  if (setupterm(term, 1, &error) != 0) {
    set_curterm(before);
    return {};
  }
  const char* value = tigetstr(capability);
  std::string text = value != nullptr && value != reinterpret_cast<char*>(-1) ? value : "";
  TERMINAL* const loaded = cur_term;
  set_curterm(before);
  del_curterm(loaded);
  return text;
}

}  // namespace
