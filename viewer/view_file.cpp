#include "viewer/view_file.h"

#include <cstdio>

#include "host/dos/files.h"
#include "logbook/log_directory.h"

ViewedFile& Viewed() {
  static ViewedFile viewed;
  return viewed;
}

Text80 DefaultViewName() {
  Text80 name = LogDirectoryFromEnvironment();
  name.Append(DefaultLogName);
  return name;
}

Text80 ScreenLine(std::string_view raw) {
  Text80 line;
  for (char c : raw) {
    if (line.Length() == Text80::capacity) break;
    if (c == '\t') {
      do {
        line.Append(' ');
      } while (line.Length() % 8 != 0 && line.Length() < Text80::capacity);
    } else {
      line.Append(c);
    }
  }
  return line;
}

LoadResult LoadViewedFile(std::string_view name) {
  ViewedFile& viewed = Viewed();
  viewed.name.Assign(name);
  viewed.lines.clear();

  LoadResult result;
  TextFile file;
  AssignFile(file, name);
  OpenForReading(file);
  result.code = IoResult();
  if (result.code != 0) return result;
  result.opened = true;

  // A tab only pushes text to the right, so the first 80 bytes of a line hold every
  // character that reaches the screen.
  Text80 raw;
  while (!FileAtEnd(file)) {
    FileReadLine(file, raw);
    result.code = IoResult();
    if (result.code != 0) break;
    viewed.lines.push_back(ScreenLine(raw));
  }
  if (result.code == 0) result.code = IoResult();
  CloseFile(file);
  IoResult();  // closing a file that was only read loses nothing
  return result;
}

Text255 LoadFailureMessage(std::string_view name, const LoadResult& result) {
  Text255 message(result.opened ? "ERROR Not able to read " : "ERROR Not able to open ");
  message.Append(name);
  switch (result.code) {
    case 2: message.Append(" (file not found)"); break;
    case 3: message.Append(" (path not found)"); break;
    case 4: message.Append(" (too many open files)"); break;
    case 5: message.Append(" (access denied)"); break;
    default: {
      char code[32];
      std::snprintf(code, sizeof code, " (error %d)", result.code);
      message.Append(code);
    }
  }
  return message;
}
