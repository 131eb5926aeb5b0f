// SPDX-License-Identifier: MIT
// How a test waits: PollUntil asks a condition again and again until it holds or its time
// limit has passed, and on failure says what it waited for and shows what was there
// instead. Every wait in the tests is one of these, never a sleep of a guessed length.
// ChildPid finds a process's child by its name in the process table, polled the same way;
// ProcessState and ContextSwitches read a process's state from it.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

// The time limit of a wait where a test names none: long enough for a sanitizer build on a
// machine loaded twice over, where one sync of a copy has been seen to stall for more than
// ten seconds; short enough that a wait that cannot succeed ends the test.
inline constexpr std::chrono::milliseconds kWaitLimit{30000};

// Success as soon as `condition` holds (it is asked at once, then again and again, at most
// 20 ms apart); failure,
// with what `shown` returns at that moment, once `limit` has passed without it.
testing::AssertionResult PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                                   const std::function<std::string()>& shown);

// The pid of `parent`'s child that runs `name` (as the process table names it: its first
// 15 bytes; any child where `name` is empty), polled until it is there; -1 when there is
// none within `limit`.
pid_t ChildPid(pid_t parent, std::string_view name, std::chrono::milliseconds limit = kWaitLimit);

// The state of the process (R running, S sleeping, T stopped, Z ended and not reaped...),
// or '\0' when there is no such process.
char ProcessState(pid_t pid);

// How often the process has left the processor, by itself or not; -1 when there is no such
// process. It grows whenever the process has run: after a signal that woke or continued it,
// a larger count shows that the signal has reached it.
long ContextSwitches(pid_t pid);
