// SPDX-License-Identifier: MIT
#include "tests/support/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/poll.h"
#include "tests/support/shell_quote.h"

// Runs a program in a tmux server of its own and lets a test type at it, read its screen and learn
// its exit code. Each Session operation becomes one tmux command, started by Run and addressed to
// the server through the socket in the session's scratch folder. Nothing is pushed back from the
// server, so the waiting methods poll until their condition holds or the time is up. Screen reads
// also leave a copy in lastRows_, which Dump prints.
extern char** environ;

namespace tmux {

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

// Cuts blanks only; tabs and other white space stay.
std::string TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Starts a program found through PATH and returns its standard output and exit status. Its input
// is /dev/null, and its error output goes where the caller's goes. If the pipe or the start fails,
// the Result keeps its default status.
Result Run(const std::vector<std::string>& argv) {
  Result result;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  // The pointers borrow the strings of argv, which outlive the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned == 0) {
    char buffer[4096];
    // Reads to the end before waiting: a child that fills the pipe would block and never exit. The
    // end comes only because this process has already closed its own write end.
    for (;;) {
      ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      result.output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal has no exit code and gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ::close(pipeFds[0]);
  return result;
}

Session::Session(const Options& options) : rows_(options.rows) {
  if (directory_.Path().empty()) return;
  socket_ = (directory_ / "socket").string();
  const std::string config = (directory_ / "tmux.conf").string();
  {
    std::ofstream out(config);
    // The pane stays after the program ends, so that its exit code and last screen can be read.
    out << "set -g remain-on-exit on\n"
        // Without a text, tmux writes no "Pane is dead" line when the program ends; writing
        // it scrolls the screen up a row whenever the cursor stands on the last one, and
        // the program's last screen loses its top row.
        << "set -g remain-on-exit-format \"\"\n"
        << "set -g default-terminal " << options.term << "\n"
        << "set -g status off\n"
        << "set -g history-limit 0\n"
        << "set -sg escape-time 0\n";
  }
  std::vector<std::string> argv = {"tmux", "-S", socket_, "-f", config, "new-session", "-d", "-s", "jotta",
                                   "-x", std::to_string(options.columns), "-y", std::to_string(options.rows)};
  if (!options.workingDirectory.empty()) {
    argv.push_back("-c");
    argv.push_back(options.workingDirectory);
  }
  argv.push_back("-e");
  argv.push_back("TERM=" + options.term);
  // tmux runs a command of several words as it stands, but hands a single word to the shell
  // as a line of its own: that word goes quoted. A preload (the fake clock) then goes to the
  // program alone: libfaketime makes shared memory named by the process id and takes it
  // away at the end, but not when its process execs another program, so a shell that
  // carried it into the exec would leave it behind, and a later process of that id under
  // the fake clock would fail to start.
  const bool throughShell = options.command.size() == 1;
  std::string preload;
  for (const auto& [name, value] : options.environment) {
    if (throughShell && name == "LD_PRELOAD") {
      preload = "LD_PRELOAD=" + ShellQuoted(value) + " ";
      continue;
    }
    argv.push_back("-e");
    argv.push_back(name + "=" + value);
  }
  argv.push_back("--");
  if (throughShell) {
    argv.push_back(preload + "exec " + ShellQuoted(options.command.front()));
  } else {
    for (const std::string& word : options.command) argv.push_back(word);
  }
  started_ = Run(argv).status == 0;
}

Session::~Session() {
  // The server ends while its folder still stands: directory_ is removed after this body.
  if (!socket_.empty()) Tmux({"kill-server"});
}

Result Session::Tmux(std::vector<std::string> arguments) {
  std::vector<std::string> argv = {"tmux", "-S", socket_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return Run(argv);
}

// tmux looks each word up as a key name, so "Enter" presses the key; Type sends the same word as
// five letters.
void Session::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> argv = {"send-keys", "-t", target_};
  argv.insert(argv.end(), keys.begin(), keys.end());
  Tmux(argv);
}

void Session::Type(std::string_view text) { Tmux({"send-keys", "-t", target_, "-l", std::string(text)}); }

void Session::SendBytes(std::string_view bytes) {
  std::vector<std::string> argv = {"send-keys", "-t", target_, "-H"};
  for (char c : bytes) {
    char hex[4];
    // Without the cast a byte above 7F could be negative and print as more than two digits; ESC
    // gives "1b".
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    argv.push_back(hex);
  }
  Tmux(argv);
}

std::vector<std::string> Session::Rows() {
  std::vector<std::string> rows = SplitLines(Tmux({"capture-pane", "-p", "-t", target_}).output);
  // A short or failed capture is filled up with empty rows, so callers can count on rows_ entries.
  rows.resize(static_cast<std::size_t>(rows_));
  for (std::string& row : rows) row = TrimRight(row);
  lastRows_ = rows;
  return rows;
}

std::string Session::Row(int row) {
  std::vector<std::string> rows = Rows();
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  return rows[static_cast<std::size_t>(row - 1)];
}

std::string Session::RowsWithColours() { return Tmux({"capture-pane", "-p", "-e", "-t", target_}).output; }

// tmux counts from 0 and this from 1; when tmux prints nothing the result is 0, 0.
std::pair<int, int> Session::Cursor() {
  std::string out = Tmux({"display-message", "-p", "-t", target_, "#{cursor_x} #{cursor_y}"}).output;
  int x = -1;
  int y = -1;
  std::istringstream(out) >> x >> y;
  return {x + 1, y + 1};
}

bool Session::WaitFor(const std::function<bool(const std::vector<std::string>&)>& ready, int timeoutMs) {
  return PollUntil([&] { return ready(Rows()); }, std::chrono::milliseconds(timeoutMs), [] { return std::string(); });
}

// Each row is searched by itself, so text that wraps onto a second row is not found.
bool Session::WaitForText(std::string_view text, int timeoutMs) {
  return WaitFor(
      [text](const std::vector<std::string>& rows) {
        for (const std::string& row : rows) {
          if (row.find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeoutMs);
}

bool Session::WaitForRow(int row, std::string_view text, int timeoutMs) {
  // Rows come trimmed, so the wanted text must be too, or its trailing blanks would keep it from
  // ever matching.
  const std::string want = TrimRight(text);
  return WaitFor(
      [row, &want](const std::vector<std::string>& rows) {
        return row >= 1 && row <= static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(row - 1)] == want;
      },
      timeoutMs);
}

// Shows the screen as last read by Rows, without asking tmux again: after a failed wait, that is
// what the wait last saw.
std::string Session::Dump() const {
  std::string dump;
  for (std::size_t i = 0; i < lastRows_.size(); ++i) {
    char number[24];
    std::snprintf(number, sizeof number, "%2zu|", i + 1);
    dump += number + lastRows_[i] + "\n";
  }
  return dump;
}

bool Session::Exited() {
  return Tmux({"display-message", "-p", "-t", target_, "#{pane_dead}"}).output.starts_with("1");
}

int Session::WaitForExit(int timeoutMs) {
  int code = -1;
  const auto ended = [&] {
    std::string out =
        Tmux({"display-message", "-p", "-t", target_, "#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}:"}).output;
    // The pane is dead once its terminal closes; the status follows when tmux has reaped
    // the program.
    std::string dead;
    std::string status;
    std::string signal;
    std::istringstream in(out);
    std::getline(in, dead, ':');
    std::getline(in, status, ':');
    std::getline(in, signal, ':');
    if (dead != "1") return false;
    if (!signal.empty() && std::isdigit(static_cast<unsigned char>(signal[0])) && signal != "0") {
      code = 128 + std::atoi(signal.c_str());
      return true;
    }
    if (!status.empty() && std::isdigit(static_cast<unsigned char>(status[0]))) {
      code = std::atoi(status.c_str());
      return true;
    }
    // Dead but not reaped: tmux can miss a SIGCHLD (a known race with the utmp helper it
    // uses); another one makes it collect the exit status.
    const std::string server = Tmux({"display-message", "-p", "#{pid}"}).output;
    const int pid = std::atoi(server.c_str());
    if (pid > 0) ::kill(pid, SIGCHLD);
    return false;
  };
  return PollUntil(ended, std::chrono::milliseconds(timeoutMs), [] { return std::string(); }) ? code : -1;
}

pid_t Session::PanePid() {
  return static_cast<pid_t>(std::atol(Tmux({"display-message", "-p", "-t", target_, "#{pane_pid}"}).output.c_str()));
}

pid_t Session::ProgramPid(std::string_view name) {
  const pid_t pane = PanePid();
  return pane > 0 ? ChildPid(pane, name) : -1;
}

void Session::Record(const std::string& file) {
  Tmux({"pipe-pane", "-o", "-t", target_, "cat >> " + ShellQuoted(file)});
}

void Session::Resize(int columns, int rows) {
  // Rows sizes its result by rows_, so it has to follow the window.
  rows_ = rows;
  Tmux({"resize-window", "-t", "jotta", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

}  // namespace tmux
