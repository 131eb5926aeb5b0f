// The file the viewer shows: its DOS name and its lines as they stand on the screen (tabs
// expanded to every eighth column, each line cut at 80 columns). The lines are read once,
// at start, through the DOS text-file layer, up to the end of the file or an end-of-file
// mark (26).
#pragma once

#include <string_view>
#include <vector>

#include "host/dos/text.h"

struct ViewedFile {
  Text80 name;
  std::vector<Text80> lines;
};
ViewedFile& Viewed();

// The log the logbook would open by default: LOGDIR's value (its first 40 characters), or
// C:\LOG\ when it has fewer than two characters, followed by MAIN.LOG.
Text80 DefaultViewName();

// One line of the file as the screen shows it: each tab becomes blanks up to the next
// column of the form 8n + 1, and the result keeps its first 80 columns.
Text80 ScreenLine(std::string_view raw);

// Reads the file `name` into Viewed(). `code` is 0, or the DOS error code of the open (then
// `opened` is false) or of a read; after a read error Viewed() holds the lines before it.
struct LoadResult {
  int code = 0;
  bool opened = false;
};
LoadResult LoadViewedFile(std::string_view name);

// The one-line message for a failed load, e.g.
// "ERROR Not able to open C:\LOG\MAIN.LOG (file not found)".
Text255 LoadFailureMessage(std::string_view name, const LoadResult& result);
