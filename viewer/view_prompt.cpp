// SPDX-License-Identifier: MIT
#include "viewer/view_prompt.h"

#include <algorithm>

#include "host/terminal/keys.h"
#include "viewer/view_actions.h"
#include "viewer/view_motion.h"

// Prompts, prefixes and keys

void Remember(Pager& pager, std::string_view text) {
  if (text.empty()) return;
  int kept = 0;
  // The earlier texts are gathered in a copy first, since slot 0 is overwritten before the rest
  // move down. With A, B, C kept, remembering B leaves A, C here and gives B, A, C.
  Text126 earlier[HistoryCapacity];
  for (int i = 0; i < pager.historyCount; ++i) {
    if (pager.history[i] != Text126(text)) earlier[kept++] = pager.history[i];
  }
  pager.history[0].Assign(text);
  // When the history is full and the text is new, this limit drops the oldest one.
  pager.historyCount = std::min(kept + 1, HistoryCapacity);
  for (int i = 1; i < pager.historyCount; ++i) pager.history[i] = earlier[i - 1];
}

namespace {

// Puts history entry `at` on the line in place of what stands there; -1 stands for the empty line
// below the latest text. The bytes go in as keys, unsigned so that those above 127 don't turn into
// negative key codes.
void Recall(Pager& pager, int at) {
  pager.historyAt = at;
  pager.editor.Reset();
  if (at < 0) return;
  for (char c : pager.history[at].View()) pager.editor.HandleKey(static_cast<unsigned char>(c));
}

}  // namespace

void OpenPrompt(Pager& pager, PromptKind kind) {
  pager.mode = PagerMode::Prompt;
  pager.prompt = kind;
  pager.promptLiteral = false;
  pager.editor.Reset();
  pager.historyAt = -1;
}

PagerAnswer PromptKey(Pager& pager, int key) {
  switch (key) {
    case KeyEndOfInput:
      return PagerAnswer::Leave;
    case KeyWheelUp:
    case KeyWheelDown:
      return PagerAnswer::Unchanged;  // the page stays while a text is typed
    case KeyEscape:
      pager.mode = PagerMode::Page;
      return PagerAnswer::Redraw;
    case KeyBackspace:
      if (pager.editor.Line().Empty()) {
        pager.mode = PagerMode::Page;
        return PagerAnswer::Redraw;
      }
      break;
    case KeyUp:
      if (pager.historyAt + 1 < pager.historyCount) Recall(pager, pager.historyAt + 1);
      return PagerAnswer::Redraw;
    case KeyDown:
      // From the latest text (0) this goes to -1, which empties the line; what was typed before
      // the first Up is not brought back.
      if (pager.historyAt >= 0) Recall(pager, pager.historyAt - 1);
      return PagerAnswer::Redraw;
    case ControlKey('R'):
      pager.promptLiteral = !pager.promptLiteral;
      return PagerAnswer::Redraw;
    case KeyEnter: {
      pager.mode = PagerMode::Page;
      const Text126 typed = pager.editor.Line();
      if (pager.prompt == PromptKind::Examine) return ExamineFile(pager, typed);
      if (pager.prompt == PromptKind::Command) return PipeToCommand(pager, typed);
      if (pager.prompt == PromptKind::Save) return SaveText(pager, typed);
      if (pager.prompt == PromptKind::Day) {
        PagerGoToDay(pager, typed);
        return PagerAnswer::Redraw;
      }
      // Kept before the pattern is checked, so a bad one can be recalled with Up and corrected.
      Remember(pager, typed);
      const Pattern pattern = MakePattern(typed, pager.caseRule, pager.promptLiteral);
      const Text80 error = typed.Empty() ? Text80{} : PatternError(pattern);
      if (!error.Empty()) {
        pager.message.Assign("Bad pattern: ");
        pager.message.Append(error);
        return PagerAnswer::Redraw;
      }
      if (pager.prompt == PromptKind::Filter) {
        // Nothing typed: every line again.
        if (typed.Empty()) {
          if (pager.filter.on) StopFilter(pager);
        } else {
          StartFilter(pager, pattern);
        }
        return PagerAnswer::Redraw;
      }
      // Nothing typed: the last text again, the way this prompt goes.
      if (!typed.Empty()) {
        // These two change together: drawing lights matches of `searched` whenever `lastPattern`
        // is not empty. An empty Enter leaves both, so the earlier case and Ctrl-R choices still
        // hold.
        pager.lastPattern = typed;
        pager.searched = pattern;
      }
      if (pager.lastPattern.Empty()) return PagerAnswer::Redraw;
      pager.lastForward = pager.prompt == PromptKind::Forward;
      StartTextSearch(pager, pager.lastForward);
      return PagerAnswer::Redraw;
    }
    default:
      break;
  }
  // Editing a recalled text leaves `historyAt` alone, so the next Up goes on to the one before it.
  pager.editor.HandleKey(key);
  return PagerAnswer::Redraw;
}
