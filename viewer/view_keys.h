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
  SearchForward, SearchBackward, NextMatch, PreviousMatch, Filter, EveryLine,
  HeaderBefore, HeaderAfter, Sideways, Follow,
  Numbers, Chop, NextOrPreviousFile, FirstFile,
  Where, Redraw, Help, Leave,
};

// A key of a command: `key` itself, or after the prefix "-" or ":" (`prefix` 0: none).
// `named`: the help names it (the others are other ways to the same command).
struct ViewKey {
  int key = 0;
  char prefix = 0;
  bool named = true;
};

constexpr int MaxCommandKeys = 6;

struct ViewCommandKeys {
  ViewAction action;
  std::string_view words;   // what the help says it does (empty: not in the help)
  ViewKey keys[MaxCommandKeys];
  std::string_view form;    // how the help writes its keys, where their names do not say it ("/text Enter")
  bool numbered = false;    // only after a number typed first (that number's command otherwise)
};

// The commands in the help's order.
const ViewCommandKeys* ViewCommands();
std::size_t ViewCommandCount();

// The command of `key` (after `prefix`, 0 for none), with or without a number typed first;
// nullptr when no command has it.
const ViewCommandKeys* CommandOfKey(int key, char prefix, bool numbered);
// True when `key` begins a key of two ("-" or ":").
bool IsPrefixKey(int key);

// The help screen's rows of keys: two commands to a row, their keys and words in columns.
using HelpRow = BoundedText<128>;
int KeyHelpRowCount();
HelpRow KeyHelpRow(int index);
