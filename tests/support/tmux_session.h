// SPDX-License-Identifier: MIT
// A program run in a fresh tmux server, as a person meets it: a terminal of a fixed size,
// keys sent, the screen read back as text rows (plain, or with its colour codes), the exit
// code read once the program has ended. Each session has its own server and socket in a
// scratch folder; the destructor kills the server. Waits are bounded polls (PollUntil),
// never sleeps of a guessed length.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/poll.h"
#include "tests/support/scratch.h"

namespace tmux {

// Every wait's time limit where the test names none (kWaitLimit, in milliseconds).
inline constexpr int kWaitLimitMs = static_cast<int>(kWaitLimit.count());

struct Options {
  std::vector<std::string> command;  // argv, run directly (no shell)
  std::vector<std::pair<std::string, std::string>> environment;
  std::string workingDirectory;      // empty: the test's own
  std::string term = "xterm-256color";
  int columns = 80;
  int rows = 25;
};

// A tmux command's result.
struct Result {
  int status = -1;  // the exit status of tmux itself
  std::string output;
};

// Runs a program (argv, no shell) and takes its standard output.
Result Run(const std::vector<std::string>& argv);

class Session {
 public:
  explicit Session(const Options& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // False when the server or the session could not be started.
  bool Started() const { return started_; }

  // Keys by tmux's names ("Enter", "Escape", "BSpace", "C-c", "Up", "F1"...).
  void SendKeys(const std::vector<std::string>& keys);
  // A text typed as it stands (send-keys -l).
  void Type(std::string_view text);
  // Raw bytes as the terminal would send them (send-keys -H).
  void SendBytes(std::string_view bytes);

  // The screen as `rows` text rows (trailing blanks cut by tmux).
  std::vector<std::string> Rows();
  // One row, 1-based; empty beyond the screen.
  std::string Row(int row);
  // The screen with its colour codes (capture-pane -e), rows joined by "\n".
  std::string RowsWithColours();
  // The cursor, 1-based.
  std::pair<int, int> Cursor();

  // Polls the screen until `ready` holds, at most `timeoutMs`; the last screen stays in
  // LastRows() for the failure message.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& ready, int timeoutMs = kWaitLimitMs);
  bool WaitForText(std::string_view text, int timeoutMs = kWaitLimitMs);
  // Polls until row `row` reads exactly `text` (trailing blanks ignored).
  bool WaitForRow(int row, std::string_view text, int timeoutMs = kWaitLimitMs);
  const std::vector<std::string>& LastRows() const { return lastRows_; }
  // The last screen as numbered rows, for messages.
  std::string Dump() const;

  // Waits until the program has ended; its exit code (128 + n for a signal n), or -1 when
  // it has not ended within the time.
  int WaitForExit(int timeoutMs = kWaitLimitMs);
  bool Exited();

  // The pid of the pane's first process (the program, or the shell that runs it).
  pid_t PanePid();
  // The pid of the pane's process's child that runs `name`, polled until it is there; -1
  // when there is none within the usual time.
  pid_t ProgramPid(std::string_view name);

  void Resize(int columns, int rows);
  // From now on, every byte the program writes to its terminal is appended to `file` too.
  void Record(const std::string& file);
  // tmux arguments after "-S socket", e.g. {"display-message", "-p", "#{pane_pid}"}.
  Result Tmux(std::vector<std::string> arguments);

 private:
  ScratchFolder directory_;  // the socket and the configuration
  std::string socket_;
  std::string target_ = "jotta:0.0";
  int rows_ = 25;
  bool started_ = false;
  std::vector<std::string> lastRows_;
};

// The text with the trailing blanks cut.
std::string TrimRight(std::string_view text);

}  // namespace tmux
