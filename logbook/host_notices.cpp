// SPDX-License-Identifier: MIT
#include "logbook/host_notices.h"

#include <cstddef>
#include <string>

#include "host/dos/codepage.h"
#include "host/dos/paths.h"
#include "host/dos/program_face.h"
#include "host/terminal/console.h"
#include "logbook/logbook_state.h"

namespace {

struct Notices {
  bool onScreen = false;
  Text255 waiting[4];  // code page 437, without the program's name
  int count = 0;
};

Notices& State() {
  static Notices notices;
  return notices;
}

void Say(const Text255& text) {
  Notices& notices = State();
  if (!notices.onScreen) {
    SayHostError(ToHostText(text));
    return;
  }
  if (notices.count < static_cast<int>(std::size(notices.waiting))) notices.waiting[notices.count++] = text;
}

}  // namespace

void NoteLogName() {
  if (!HostFace()) return;
  const LogbookState& state = Logbook();
  const std::string_view name = state.logName.View();
  // The file's own name: what stands behind a folder in it is cut, the folders are not.
  const std::size_t folder = name.find_last_of("\\/");
  const std::string_view last = name.substr(folder == std::string_view::npos ? 0 : folder + 1);
  if (CutToEightDotThree(last) == last) return;
  // The name on disk is the one the open found or made: the last part of its host path.
  Text255 path(state.logDirPath);
  path.Append(name);
  const HostPath host = MapDosPath(path);
  if (host.error != 0 || host.device != DeviceKind::None) return;
  const std::size_t slash = host.path.rfind('/');
  Text255 text("log name ");
  text.Append(name);
  text.Append(" is ");
  text.Append(FromLocaleText(std::string_view(host.path).substr(slash == std::string::npos ? 0 : slash + 1)));
  text.Append(" on disk");
  Say(text);
}

void NoteEntryLength(std::size_t length) {
  if (!HostFace() || length <= Text80::capacity) return;
  Say(Text255("entry cut to its first 80 characters"));
}

void NoticesOnScreen(bool onScreen) { State().onScreen = onScreen; }

bool NoticesOnScreen() { return State().onScreen; }

bool SayNotices() {
  Notices& notices = State();
  for (int i = 0; i < notices.count; ++i) ConsoleWriteLine(notices.waiting[i]);
  const bool any = notices.count > 0;
  notices.count = 0;
  return any;
}
