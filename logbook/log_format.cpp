// SPDX-License-Identifier: MIT
#include "logbook/log_format.h"

#include <string.h>

#include <algorithm>

#include "host/dos/environment.h"

namespace {

// Builds and reads the text that frames a log: its path from LOGDIR, its opening line and its date
// header. The Append functions add to the caller's LogText, AppendOpeningLines by way of
// AppendLineEnd and AppendDateHeader. In the other direction LastHeaderDate walks back through a
// log's tail and hands candidate lines to ReadDateHeader, which takes them apart with
// HeaderReader. Writer and reader each spell out the layout, so a change in AppendDateHeader or
// TimeText must be matched in ReadDateHeader, or new headers are no longer recognised.
constexpr std::string_view DefaultLogFolder = "C:\\LOG\\";

}  // namespace

Text40 LogDirectoryFromEnvironment() {
  const Text255 value = GetEnvVar("LOGDIR");
  return Text40(value.Length() < 2 ? DefaultLogFolder : value.View());
}

std::string LogFolderFromEnvironment() {
  // The same two-character rule as LogDirectoryFromEnvironment, but the value goes into a
  // std::string, so a long folder is not cut to forty characters.
  const std::string value = GetWholeEnvVar("LOGDIR");
  return value.size() < 2 ? std::string(DefaultLogFolder) : value;
}

std::string LogPathIn(std::string_view folder, std::string_view logName) {
  std::string path(folder);
  // The separator follows the folder's first character: "/home/ann/LOG" gets '/', "C:\LOG" gets
  // '\'. An empty folder gives the bare log name; it is tested first because back() and front()
  // need a character.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += path.front() == '/' ? '/' : '\\';
  path += logName;
  return path;
}

BoundedText<8> TimeText() {
  const DosTime now = GetTime();
  // Hours above 12 alone are shifted, so 15:07 gives "03:07 PM", while 00:05 gives "00:05 AM" and
  // 12:30 stays "12:30 PM".
  const int hour = now.hour > 12 ? now.hour - 12 : now.hour;
  BoundedText<8> text;
  AppendNumber(text, hour, 2, '0');
  text.Append(':');
  AppendNumber(text, now.minute, 2, '0');
  text.Append(now.hour < 12 ? " AM" : " PM");
  return text;
}

void AppendLineEnd(LogText& text) { text.Append("\r\n"); }

void AppendDateHeader(LogText& text, const DosDate& date) {
  text.Append(DateHeaderStart);
  AppendNumber(text, date.month, 2, ' ');
  text.Append('/');
  AppendNumber(text, date.day, 2, ' ');
  text.Append('/');
  AppendNumber(text, date.year, 4, '0');
  text.Append(' ');
  text.Append(TimeText());
  text.Append("=====");
}

void AppendOpeningLines(LogText& text, std::string_view logName, const DosDate& today) {
  text.Append("Opening the new file ");
  text.Append(logName);
  text.Append(" . ");
  AppendLineEnd(text);
  AppendDateHeader(text, today);
}

namespace {

// Reads the header's parts from the front of `rest` as AppendDateHeader writes them.
struct HeaderReader {
  std::string_view rest;
  // Once false it stays false, and later steps take nothing more, so ReadDateHeader can run its
  // whole sequence and test the outcome once.
  bool ok = true;

  static bool Digit(char c) { return c >= '0' && c <= '9'; }
  void Expect(std::string_view text) {
    if (ok && rest.substr(0, text.size()) == text) {
      rest.remove_prefix(text.size());
    } else {
      ok = false;
    }
  }
  // `width` digits; with `padded`, blanks may stand in front of the first digit.
  int Number(std::size_t width, bool padded) {
    if (!ok || rest.size() < width) return ok = false, 0;
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const char c = rest[i];
      // The last place must be a digit: " 7" gives 7, but two blanks fail, and so does "7 ".
      if (padded && c == ' ' && i + 1 < width && value == 0) continue;
      if (!Digit(c)) return ok = false, 0;
      value = value * 10 + (c - '0');
    }
    rest.remove_prefix(width);
    return value;
  }
  void Either(char a, char b) {
    if (ok && !rest.empty() && (rest.front() == a || rest.front() == b)) {
      rest.remove_prefix(1);
    } else {
      ok = false;
    }
  }
};

}  // namespace

bool ReadDateHeader(std::string_view line, DosDate& date) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  HeaderReader reader{line};
  reader.Expect(DateHeaderStart);
  const int month = reader.Number(2, true);
  reader.Expect("/");
  const int day = reader.Number(2, true);
  reader.Expect("/");
  const int year = reader.Number(4, false);
  reader.Expect(" ");
  reader.Number(2, false);
  reader.Expect(":");
  reader.Number(2, false);
  reader.Expect(" ");
  reader.Either('A', 'P');
  reader.Expect("M=====");
  // Text left over behind the closing "=====" also refuses the line. On false, the caller's date
  // is untouched.
  if (!reader.ok || !reader.rest.empty()) return false;
  date = DosDate{year, month, day, 0};
  return true;
}

bool IsDateHeader(std::string_view line) {
  DosDate date{};
  return ReadDateHeader(line, date);
}

// A header ends in "=====", so only the lines that hold a '=' are read, found from the end
// by the C library's vectorised memrchr: a tail of entries alone is passed over at once.
bool LastHeaderDate(std::string_view tail, bool fromStart, DosDate& date) {
  const char* const text = tail.data();
  std::size_t end = tail.size();  // the lines before this offset are still to be read
  while (end > 0) {
    const auto* sign = static_cast<const char*>(memrchr(text, '=', end));
    if (sign == nullptr) return false;
    const auto at = static_cast<std::size_t>(sign - text);
    const auto* feed = static_cast<const char*>(memrchr(text, '\n', at));
    const std::size_t start = feed == nullptr ? 0 : static_cast<std::size_t>(feed - text) + 1;
    if (start == 0 && !fromStart) return false;
    // The last line may have no line end yet; find then gives npos, and min brings it back to the
    // tail's size.
    const std::size_t lineEnd = std::min(tail.find('\n', at), tail.size());
    std::string_view line = tail.substr(start, lineEnd - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (ReadDateHeader(line, date)) return true;
    if (start == 0) return false;
    // Steps to the line feed in front of the line just refused, which leaves that line out of the
    // next search. In "x=1\r\nab=c\r\n" the sign at 7 gives start 5, so the next search covers
    // offsets 0 to 3 and finds the sign at 1.
    end = start - 1;
  }
  return false;
}

bool IsNewLogMark(const DosDate& stamp) { return stamp.year == 1980 && stamp.month == 1 && stamp.day == 1; }
