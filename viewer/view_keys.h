// SPDX-License-Identifier: MIT
// The viewer's keys: one table of commands, each with the keys that give it (a key alone, or
// a letter after "-" or ":") and its words for the help screen. The key loop finds a key's
// command in it (PagerKey carries the command out) and the help rows are made from it, so
// that the two never disagree.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/dos/text.h"

enum class ViewAction {
  RowUp, RowDown, WheelUp, WheelDown, PageUp, PageDown, HalfUp, HalfDown,
  First, Last, Line, Percent,
  SearchForward, SearchBackward, NextMatch, Filter, EveryLine,
  HeaderBeforeOrAfter, Day, Sideways, Follow,
  SetMark, GoToMark, Edit, PipeToCommand, Save,
  Numbers, Chop, SmartCase, Unlight, NextOrPreviousFile, Examine,
  Where, Redraw, Help, Leave,
};

// In a key of two: any letter, a to z or A to Z (a mark's name).
constexpr int AnyLetter = -2;

// Which of the program's names a key works under: Esc leaves VIEW.EXE, as DOS programs
// do, and begins a key of two under the host name, as in less.
enum class KeyFace : unsigned char { Both, Dos, Host };

// A key of a command: `key` itself, or after the prefix "-", ":", "Z" or Esc (`prefix` 0:
// none). `named`: the help names it (the others are other ways to the same command).
struct ViewKey {
  int key = 0;
  int prefix = 0;
  bool named = true;
  KeyFace face = KeyFace::Both;
};

constexpr int MaxCommandKeys = 6;

struct ViewCommandKeys {
  ViewAction action;
  std::string_view words;   // what the help says it does (empty: not in the help)
  ViewKey keys[MaxCommandKeys];
  std::string_view form;    // how the help writes its keys, where their names do not say it ("/text Enter")
  bool numbered = false;    // only after a number typed first (that number's command otherwise)
};

// The command of `key` (after `prefix`, 0 for none), with or without a number typed first,
// under the host name or the DOS name; nullptr when no command has it.
const ViewCommandKeys* CommandOfKey(int key, int prefix, bool numbered, bool host);
// True when `key` begins a key of two ("-", ":", "Z", "m", "'", "|"; Esc under the host
// name).
bool IsPrefixKey(int key, bool host);
// How the status row shows a prefix typed: "-", ":", "Z", "ESC".
std::string_view PrefixName(int prefix);

// The help screen's rows of keys: two commands to a row, their keys and words in columns
// two blanks apart at least.
using HelpRow = BoundedText<160>;
int KeyHelpRowCount(bool host);
HelpRow KeyHelpRow(int index, bool host);
// The whole help screen: its title, the rows of keys and a word on numbers, case and the
// growing file; row `row` of HelpScreenRowCount (1 at the top).
int HelpScreenRowCount(bool host);
HelpRow HelpScreenRow(int row, bool host);
