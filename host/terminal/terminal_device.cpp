// SPDX-License-Identifier: MIT
#include "host/terminal/terminal_device.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/dos/program_face.h"

namespace {

struct RawState {
  bool saved = false;
  volatile sig_atomic_t raw = 0;  // read by the signal handlers
  bool signalsOn = false;         // raw, but the signal keys work (AllowSignalsBetweenKeys)
  struct termios normal {};
  struct termios rawMode {};
};

RawState& Raw() {
  static RawState state;
  return state;
}

// Two buffers: the handler reads the one that is complete while the other is rewritten.
struct SignalHandBack {
  char bytes[2][256] = {};
  std::size_t length[2] = {0, 0};
  volatile sig_atomic_t current = 0;
};

SignalHandBack& HandBack() {
  static SignalHandBack handBack;
  return handBack;
}

// The bytes around raw mode (SetRawModeBytes); the handlers read `leave`.
struct RawModeBytes {
  char enter[64] = {};
  char leave[64] = {};
  volatile sig_atomic_t enterLength = 0;
  volatile sig_atomic_t leaveLength = 0;
};

RawModeBytes& RawBytes() {
  static RawModeBytes bytes;
  return bytes;
}

void WriteRawModeBytes(const char* bytes, sig_atomic_t length) {
  if (length <= 0) return;
  ssize_t ignored = ::write(STDOUT_FILENO, bytes, static_cast<std::size_t>(length));
  (void)ignored;
}

volatile sig_atomic_t redrawWanted = 0;  // resized or continued
volatile sig_atomic_t continued = 0;     // continued after a stop (or told to continue)
volatile sig_atomic_t continues = 0;     // SIGCONTs received, counted by their handler alone
volatile sig_atomic_t handedOver = 0;    // a stop handed the terminal back; not taken again yet
volatile sig_atomic_t stoppedRaw = 0;    // the stop took the terminal out of raw mode

// The handling of each fatal signal before ours, for a fault to fall back on (a sanitizer's
// report).
struct sigaction previousHandling[NSIG];
struct sigaction stopHandling;

// Only async-signal-safe calls from here on to the end of the handlers.
void GiveTerminalBack() {
  if (handedOver != 0) return;
  RawState& raw = Raw();
  if (raw.raw != 0) {
    WriteRawModeBytes(RawBytes().leave, RawBytes().leaveLength);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw.normal);
  }
  SignalHandBack& handBack = HandBack();
  const int which = handBack.current;
  if (handBack.length[which] > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, handBack.bytes[which], handBack.length[which]);
    (void)ignored;
  }
}

// The default handling back for `sig`.
void DefaultHandling(int sig) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(sig, &standard, nullptr);
}

bool IsFault(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP || sig == SIGSYS;
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  // Whether the program has had the terminal: it read keys, or its screen is there.
  const bool hadTerminal = Raw().saved || HandBack().length[HandBack().current] > 0;
  GiveTerminalBack();
  if (hadTerminal) ::tcflush(STDIN_FILENO, TCIFLUSH);
  if (sig == SIGINT) EndByInterrupt();
  // A signal sent ends the program by itself now; a fault returns and happens again under
  // the handling before ours.
  if (info != nullptr && info->si_code > 0 && IsFault(sig)) {
    ::sigaction(sig, &previousHandling[sig], nullptr);
  } else {
    DefaultHandling(sig);
    ::raise(sig);
  }
}

void OnStopSignal(int sig) {
  const int savedErrno = errno;
  if (handedOver == 0) {
    const bool wasRaw = Raw().raw != 0;
    GiveTerminalBack();
    stoppedRaw = wasRaw ? 1 : 0;
    handedOver = 1;
  }
  // The stop signals stay blocked while this runs (so that a burst of stops and continues
  // never stacks one handler inside another, each to be continued on its own): only this
  // one is let through, by its default action.
  DefaultHandling(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);  // the program stops here (unless its process group is orphaned)
  ::sigprocmask(SIG_BLOCK, &only, nullptr);
  ::sigaction(sig, &stopHandling, nullptr);
  continued = 1;
  redrawWanted = 1;
  errno = savedErrno;
}

void OnContinue(int) {
  continues = continues + 1;
  continued = 1;
  redrawWanted = 1;
}

void OnResize(int) { redrawWanted = 1; }

bool IgnoredAtStart(int sig, struct sigaction& old) {
  return ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

// In the background of its terminal: another process group is the foreground one.
bool InBackground() {
  const pid_t foreground = ::tcgetpgrp(STDOUT_FILENO);
  return foreground > 0 && foreground != ::getpgrp();
}

bool stopsOnOutput = false;  // SIGTTOU is ours (not ignored)

}  // namespace

bool InputIsTerminal() {
  static const bool terminal = ::isatty(STDIN_FILENO) == 1;
  return terminal;
}

bool TerminalSize(int& columns, int& rows) {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

void EnterRawMode() {
  RawState& state = Raw();
  if (state.raw) {
    if (state.signalsOn && ::tcsetattr(STDIN_FILENO, TCSANOW, &state.rawMode) == 0) state.signalsOn = false;
    return;
  }
  if (!state.saved) {
    if (::tcgetattr(STDIN_FILENO, &state.normal) != 0) return;
    state.saved = true;
  }
  struct termios raw = state.normal;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  state.rawMode = raw;
  // Marked before the change, so that a signal in between still puts the mode back.
  state.raw = 1;
  // Keys typed ahead stay: TCSANOW, not TCSAFLUSH.
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    state.raw = 0;
    return;
  }
  WriteRawModeBytes(RawBytes().enter, RawBytes().enterLength);
}

void LeaveRawMode() {
  RawState& state = Raw();
  if (state.raw == 0) return;
  WriteRawModeBytes(RawBytes().leave, RawBytes().leaveLength);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &state.normal);
  state.raw = 0;
  state.signalsOn = false;
  stoppedRaw = 0;
}

void AllowSignalsBetweenKeys() {
  RawState& state = Raw();
  if (state.raw == 0 || state.signalsOn) return;
  struct termios between = state.rawMode;
  between.c_lflag |= static_cast<tcflag_t>(ISIG);
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &between) == 0) state.signalsOn = true;
}

bool InRawMode() { return Raw().raw != 0; }

void SetRawModeBytes(std::string_view enter, std::string_view leave) {
  RawModeBytes& bytes = RawBytes();
  const bool raw = Raw().raw != 0;
  if (raw) WriteRawModeBytes(bytes.leave, bytes.leaveLength);
  // Emptied first, so that a handler in between sends nothing half-written.
  bytes.leaveLength = 0;
  bytes.enterLength = 0;
  const std::size_t leaveLength = std::min(leave.size(), sizeof bytes.leave);
  const std::size_t enterLength = std::min(enter.size(), sizeof bytes.enter);
  if (leaveLength > 0) std::memcpy(bytes.leave, leave.data(), leaveLength);
  if (enterLength > 0) std::memcpy(bytes.enter, enter.data(), enterLength);
  bytes.leaveLength = static_cast<sig_atomic_t>(leaveLength);
  bytes.enterLength = static_cast<sig_atomic_t>(enterLength);
  if (raw) WriteRawModeBytes(bytes.enter, bytes.enterLength);
}

void DiscardTypedAhead() {
  if (InputIsTerminal()) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

bool KeysWaiting() {
  int count = 0;
  return ::ioctl(STDIN_FILENO, FIONREAD, &count) == 0 && count > 0;
}

void SetSignalHandBack(std::string_view bytes) {
  SignalHandBack& handBack = HandBack();
  const int next = 1 - handBack.current;
  const std::size_t n = std::min(bytes.size(), sizeof handBack.bytes[0]);
  if (n > 0) std::memcpy(handBack.bytes[next], bytes.data(), n);
  handBack.length[next] = n;
  handBack.current = next;
}

void InstallTerminalSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;

  // A handler that must run when the stack itself is what failed needs a stack of its own,
  // unless one is there already (a sanitizer's).
  static char alternateStack[64 * 1024];
  stack_t current {};
  int onStack = 0;
  if (::sigaltstack(nullptr, &current) == 0) {
    if ((current.ss_flags & SS_DISABLE) != 0) {
      stack_t ours {};
      ours.ss_sp = alternateStack;
      ours.ss_size = sizeof alternateStack;
      if (::sigaltstack(&ours, nullptr) == 0) onStack = SA_ONSTACK;
    } else {
      onStack = SA_ONSTACK;
    }
  }

  struct sigaction fatal {};
  fatal.sa_sigaction = OnFatalSignal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = static_cast<int>(static_cast<unsigned>(SA_SIGINFO) | static_cast<unsigned>(SA_NODEFER) |
                                    static_cast<unsigned>(onStack));
  const auto catchFatal = [&fatal](int sig) {
    if (!IgnoredAtStart(sig, previousHandling[sig])) ::sigaction(sig, &fatal, nullptr);
  };
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,
                  SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGSYS}) {
    catchFatal(sig);
  }
#ifdef SIGSTKFLT
  catchFatal(SIGSTKFLT);
#endif
#ifdef SIGPWR
  catchFatal(SIGPWR);
#endif
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) catchFatal(sig);

  stopHandling = {};
  stopHandling.sa_handler = OnStopSignal;
  sigemptyset(&stopHandling.sa_mask);
  for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&stopHandling.sa_mask, sig);
  // Calls the stop interrupted go on once continued.
  stopHandling.sa_flags = SA_RESTART;
  for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    struct sigaction old {};
    if (IgnoredAtStart(sig, old)) continue;
    ::sigaction(sig, &stopHandling, nullptr);
    if (sig == SIGTTOU) stopsOnOutput = true;
  }

  struct sigaction wake {};
  sigemptyset(&wake.sa_mask);
  wake.sa_flags = 0;  // no restart: a wait for a key wakes up to draw again
  wake.sa_handler = OnResize;
  ::sigaction(SIGWINCH, &wake, nullptr);
  wake.sa_handler = OnContinue;
  ::sigaction(SIGCONT, &wake, nullptr);
}

void StopAsTheTerminalWould() {
  // The whole foreground job stops, as it does for the terminal's own suspend character;
  // the handler above gives the terminal back first.
  ::kill(0, SIGTSTP);
}

Retake TakeRedraw() {
  if (redrawWanted == 0) return Retake::None;
  redrawWanted = 0;
  Retake retake = Retake::Resized;
  if (continued != 0) {
    retake = Retake::Continued;
    continued = 0;
    // Drawing from the background would write over the shell's screen: it stops again, as
    // often as it is continued there, until the shell gives it the terminal. A process group
    // that no shell controls is never stopped (the stop is discarded, no SIGCONT follows):
    // then it draws.
    while (stopsOnOutput && InBackground()) {
      const sig_atomic_t before = continues;
      ::raise(SIGTTOU);
      if (continues == before) break;
    }
    if (stoppedRaw != 0 && Raw().raw != 0) {
      ::tcsetattr(STDIN_FILENO, TCSANOW, &Raw().rawMode);
      Raw().signalsOn = false;
      WriteRawModeBytes(RawBytes().enter, RawBytes().enterLength);
    }
    stoppedRaw = 0;
    handedOver = 0;
    redrawWanted = 0;
    continued = 0;
  }
  return retake;
}


namespace {

// Ends the program by `sig` with its default action (`otherwise` as the exit code should the
// signal not end it).
[[noreturn]] void EndBySignal(int sig, int otherwise) {
  DefaultHandling(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  ::_exit(otherwise);
}

}  // namespace

void EndForAClosedPipe() { EndBySignal(SIGPIPE, 1); }

void EndByInterrupt() {
  // Under the host names an interrupted program ends as the shell expects of one: by SIGINT,
  // with its default action, so that a loop around it stops too.
  if (HostFace()) EndBySignal(SIGINT, 255);
  ::_exit(255);
}
