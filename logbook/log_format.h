// SPDX-License-Identifier: MIT
// The log's own format, the one part of the logbook that the viewer shares: where the logs
// are (the folder that LOGDIR names, the default log's name), the opening line of a new log,
// and the date header, written and recognised. A header reads "===== " month "/" day "/"
// year " " hh ":" mm " " AM or PM "=====", month and day right-aligned in two places, hours
// on a twelve-hour clock: "=====  7/30/1990 09:05 AM=====". Lines end in CR LF.
#pragma once

#include <string_view>

#include "host/dos/clock.h"
#include "host/dos/text.h"

inline constexpr std::string_view DefaultLogName = "MAIN.LOG";

// LOGDIR's value cut to 40 characters, used exactly as set; "C:\LOG\" when it has fewer
// than two characters.
Text40 LogDirectoryFromEnvironment();

// The longest text one write to a log holds: the opening line, the date header and an entry.
using LogText = BoundedText<256>;

// How every date header begins.
inline constexpr std::string_view DateHeaderStart = "===== ";

// The clock's time as the header gives it: "09:05 AM", "12:30 PM".
BoundedText<8> TimeText();

void AppendLineEnd(LogText& text);
// The header for `date` at the clock's time, without its line end.
void AppendDateHeader(LogText& text, const DosDate& date);
// The opening line of the new log `logName` and the header for `today`, with a line end
// between them and none behind.
void AppendOpeningLines(LogText& text, std::string_view logName, const DosDate& today);

// Whether `line` (without its line end; blanks behind it are no matter) is a date header,
// and the date it gives (dayOfWeek left 0).
bool ReadDateHeader(std::string_view line, DosDate& date);
bool IsDateHeader(std::string_view line);

// The date of the last date header among the lines of `tail`, the end of a log's text; its
// first line is taken as whole only when `fromStart` (the tail is all of the text), since
// it may otherwise be the end of a longer line. False when no header stands there.
bool LastHeaderDate(std::string_view tail, bool fromStart, DosDate& date);

// The stamp that marks an empty log just made by name (where a log cannot be made aside) as
// new, so that the logbook that first finds it empty gives it its opening lines: noon of
// 1 January 1980 (UTC), a day of that date wherever the clock stands and the oldest a FAT
// volume keeps. An empty log under any other stamp is an existing one.
inline constexpr std::time_t NewLogMark = 315576000;
bool IsNewLogMark(const DosDate& stamp);
