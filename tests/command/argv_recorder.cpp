// A child for RunProgram's tests: writes what it was started with into the file named by
// RECORD_FILE, one item a line (the argument count, each argument, then the disposition of
// SIGINT, SIGQUIT and SIGTERM and whether any signal is blocked), and exits with code 3,
// which RunProgram must not read.
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* record = std::getenv("RECORD_FILE");
  if (record == nullptr) return 1;
  std::FILE* out = std::fopen(record, "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "argc=%d\n", argc);
  for (int i = 1; i < argc; ++i) std::fprintf(out, "arg=%s\n", argv[i]);
  const int signals[] = {SIGINT, SIGQUIT, SIGTERM};
  for (int signal : signals) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    std::fprintf(out, "signal %d default=%d\n", signal, action.sa_handler == SIG_DFL ? 1 : 0);
  }
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  sigset_t none;
  sigemptyset(&none);
  int anyBlocked = 0;
  for (int signal = 1; signal < 32; ++signal) anyBlocked |= sigismember(&blocked, signal) == 1 ? 1 : 0;
  std::fprintf(out, "blocked=%d\n", anyBlocked);
  std::fclose(out);
  return 3;
}
