// SPDX-License-Identifier: MIT
// The installer as a person meets it: the real INSTALL.EXE started from the distribution
// disk (build/dist) in a tmux terminal of 80x25, every question answered, onto a scratch
// drive C that holds COMMAND.COM at C:\DOS\COMMAND.COM, with the printer a scratch file.
// Afterwards the installed L.EXE runs with the LOGDIR that the AUTOEXEC.BAT line sets, and
// its entry lands in the log directory the installer made. A second run gives answers that
// a shell would act on and shows that nothing ever ran them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "tests/support/sync_trace.h"
#include "tests/support/tmux_session.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
const fs::path kDist = JOTTA_DIST_DIR;

// What the printer gets from a manual: each line cut at 80 characters and ended with CR LF,
// up to an end-of-file mark.
std::string PrintedForm(const std::string& manual) {
  std::string printed;
  std::string line;
  bool pending = false;
  for (std::size_t i = 0; i < manual.size(); ++i) {
    const char c = manual[i];
    if (c == '\x1A') break;
    if (c == '\r' && i + 1 < manual.size() && manual[i + 1] == '\n') continue;
    if (c == '\n') {
      printed += line.substr(0, 80) + "\r\n";
      line.clear();
      pending = false;
      continue;
    }
    line += c;
    pending = true;
  }
  if (pending) printed += line.substr(0, 80) + "\r\n";
  return printed;
}

class InstallerE2e : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.Path().empty());
    fs::create_directories(scratch_ / "c/DOS");
    fs::copy_file(kDist / "DOS/COMMAND.COM", scratch_ / "c/DOS/COMMAND.COM");
  }

  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {{"JOTTA_DRIVE_C", (scratch_ / "c").string()},
            {"HOME", scratch_.Path().string()},
            {"JOTTA_PRN", (scratch_ / "printer.txt").string()},
            {"LANG", "C.UTF-8"},
            {"LC_ALL", "C.UTF-8"},
            {"TZ", "UTC"},
            {"LD_PRELOAD", kFakeTimeLibrary},
            {"FAKETIME", "2026-12-22 14:30:00"},
            // The sanitizer build's runtime would refuse to start behind the preloaded clock.
            {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  }
  tmux::Options Installer() const {
    tmux::Options options;
    options.command = {(kDist / "INSTALL.EXE").string()};
    options.environment = Environment();
    options.workingDirectory = kDist.string();  // the distribution disk
    return options;
  }

  // Waits for the screen to show `text`, then types `answer` and Enter.
  static void Answer(tmux::Session& session, const std::string& text, const std::string& answer) {
    ASSERT_TRUE(session.WaitForText(text)) << "waiting for " << text << "\n" << session.Dump();
    if (!answer.empty()) session.Type(answer);
    session.SendKeys({"Enter"});
  }
  // Goes on past the introduction and the preview, takes drive C both times, and answers the
  // program directory, the log directory and the file lister.
  static void AnswerTheQuestions(tmux::Session& session, const std::string& programDir, const std::string& logDir,
                                 const std::string& lister) {
    Answer(session, "This program will install the Jotta system", "");
    Answer(session, "Preview of Installation Options", "");
    Answer(session, "What Drive[C]", "");
    Answer(session, "What Drive?[C]", "");
    Answer(session, "What Directory?", programDir);
    Answer(session, "What Directory?[LOG]", logDir);
    Answer(session, "What File Name?[LIST]", lister);
  }

  ScratchFolder scratch_;
};

TEST_F(InstallerE2e, InstallsEverythingAndTheInstalledLogbookWritesWhereAutoexecSays) {
  {
    tmux::Session session(Installer());
    ASSERT_TRUE(session.Started());
    AnswerTheQuestions(session, "util", "notes", "type");
    Answer(session, "Do we change it?[Y]", "");
    Answer(session, "Do we Print it?[Y]", "");
    ASSERT_TRUE(session.WaitForText("Great! You've now installed Jotta.")) << session.Dump();
    EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  }

  const fs::path c = scratch_ / "c";
  EXPECT_TRUE(fs::is_directory(c / "NOTES"));
  for (const char* name : {"JOTTA.EXE", "VIEW.EXE", "JOTTA.DOC", "L.EXE"}) {
    EXPECT_TRUE(fs::exists(c / "UTIL" / name)) << name;
  }
  EXPECT_EQ(ReadBytes(c / "UTIL/JOTTA.EXE"), ReadBytes(kDist / "JOTTA.EXE"));
  EXPECT_EQ(ReadBytes(c / "UTIL/L.EXE"), ReadBytes(kDist / "JOTTA.EXE"));
  EXPECT_EQ(ReadBytes(c / "UTIL/JOTTA.DOC"), ReadBytes(kDist / "JOTTA.DOC"));
  EXPECT_EQ(ReadBytes(c / "UTIL/V.BAT"),
            "if x%1 == x? goto d\r\nif x%1 == x goto a\r\ngoto b\r\n:d\r\ndir C:\\NOTES\\*.*\r\ngoto fin\r\n:a\r\n"
            "TYPE C:\\NOTES\\main.log\r\ngoto fin\r\n:b\r\nTYPE C:\\NOTES\\%1\r\n:fin\r\n");
  EXPECT_EQ(ReadBytes(c / "UTIL/P.BAT"),
            "if x%1 == x goto a\r\ngoto b\r\n:a\r\nprint C:\\NOTES\\main.log\r\ngoto c\r\n:b\r\n"
            "print C:\\NOTES\\%1\r\n:c\r\n");
  const std::string autoexec = ReadBytes(c / "AUTOEXEC.BAT");
  EXPECT_EQ(autoexec, "SET LOGDIR=C:\\NOTES\\\r\n");
  EXPECT_EQ(ReadBytes(scratch_ / "printer.txt"), PrintedForm(ReadBytes(kDist / "JOTTA.DOC")));

  // The logbook as the next start of the computer would run it: LOGDIR from the SET line.
  const std::string prefix = "SET LOGDIR=";
  ASSERT_EQ(autoexec.rfind(prefix, 0), 0u);
  const std::string logDir = autoexec.substr(prefix.size(), autoexec.find('\r') - prefix.size());
  tmux::Options logbook;
  logbook.command = {(c / "UTIL/L.EXE").string(), "installed", "fine"};
  logbook.environment = Environment();
  logbook.environment.emplace_back("LOGDIR", logDir);
  logbook.workingDirectory = c.string();
  {
    tmux::Session session(logbook);
    ASSERT_TRUE(session.Started());
    EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  }
  EXPECT_EQ(ReadBytes(c / "NOTES/MAIN.LOG"),
            "Opening the new file MAIN.LOG . \r\n===== 12/22/2026 02:30 PM=====\r\n14:30 installed fine\r\n");
  EXPECT_FALSE(fs::exists(c / "LOG"));
}

// DOS committed a file to the disk when it closed it: every file the installer and the
// command interpreter it runs write (the batch files, AUTOEXEC.BAT, each copy before it is
// renamed into place) is synced before it is closed, as strace sees it.
TEST_F(InstallerE2e, EveryFileWrittenIsSyncedBeforeItIsClosed) {
  const std::string strace = "/usr/bin/strace";
  if (!fs::exists(strace)) GTEST_SKIP() << "strace is not installed (tools/deps.sh installs it)";
  const fs::path trace = scratch_ / "trace";
  tmux::Options options = Installer();
  // A sanitizer build's leak check cannot run under ptrace.
  for (auto& [name, value] : options.environment) {
    if (name == "ASAN_OPTIONS") value = "verify_asan_link_order=0:detect_leaks=0";
  }
  options.command = {strace, "-f", "-o", trace.string(), "-e",
                     "trace=openat,write,writev,pwrite64,fsync,fdatasync,close,rename", (kDist / "INSTALL.EXE").string()};
  {
    tmux::Session session(options);
    ASSERT_TRUE(session.Started());
    AnswerTheQuestions(session, "util", "notes", "type");
    Answer(session, "Do we change it?[Y]", "");
    Answer(session, "Do we Print it?[Y]", "");
    ASSERT_TRUE(session.WaitForText("Great! You've now installed Jotta.")) << session.Dump();
    EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  }
  const std::vector<sync_trace::Call> calls = sync_trace::Calls(ReadBytes(trace));
  const std::string printer = (scratch_ / "printer.txt").string();
  // The printer is a device: its lines are handed on as they are written.
  const auto device = [&printer](const std::string& path) {
    return path.starts_with("/dev/") || path.starts_with("/proc/") || path == printer;
  };
  EXPECT_EQ(sync_trace::ClosedUnsynced(calls, device), std::vector<std::string>{});
  // Each file is made aside and renamed into place; a new AUTOEXEC.BAT is made by name.
  std::vector<std::string> written;
  for (const sync_trace::Call& call : calls) {
    const std::size_t end = call.text.rfind('"');
    const std::size_t start = end == std::string::npos ? end : call.text.rfind('"', end - 1);
    if (call.name == "rename" && call.result == 0 && start != std::string::npos) {
      written.push_back(fs::path(call.text.substr(start + 1, end - start - 1)).filename().string());
    }
    const std::string name = fs::path(call.path).filename().string();
    if (call.name == "openat" && call.result >= 0 && name == "AUTOEXEC.BAT") written.push_back(name);
  }
  EXPECT_EQ(written, (std::vector<std::string>{"JOTTA.EXE", "VIEW.EXE", "V.BAT", "P.BAT", "JOTTA.DOC", "L.EXE", "AUTOEXEC.BAT"}));
}

// The command interpreter gets the terminal in its normal mode and the system's default
// signal handling, and the installer takes the terminal back after each run: a stand-in
// interpreter writes down how it was started.
TEST_F(InstallerE2e, TheInterpreterGetsANormalTerminalAndDefaultSignals) {
  const fs::path record = scratch_ / "child.txt";
  fs::copy_file(JOTTA_ARGV_RECORDER, scratch_ / "c/DOS/COMMAND.COM", fs::copy_options::overwrite_existing);
  tmux::Options options = Installer();
  options.environment.emplace_back("RECORD_FILE", record.string());
  {
    tmux::Session session(options);
    ASSERT_TRUE(session.Started());
    AnswerTheQuestions(session, "util", "", "");
    // Keys typed after the runs still reach the installer, read in raw mode again.
    Answer(session, "Do we change it?[Y]", "n");
    Answer(session, "Do we Print it?[Y]", "n");
    ASSERT_TRUE(session.WaitForText("Great! You've now installed Jotta.")) << session.Dump();
    EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  }
  const std::string started = "nondefault=\nblocked=\ntty=1 icanon=1 echo=1 isig=1\nend\n";
  EXPECT_EQ(ReadBytes(record),
            "argc=2\narg=/C COPY JOTTA.exe C:\\UTIL >nul:\n" + started +
            "argc=2\narg=/C COPY VIEW.exe C:\\UTIL >nul:\n" + started +
            "argc=2\narg=/C COPY JOTTA.DOC C:\\UTIL\\JOTTA.DOC >nul:\n" + started +
            "argc=2\narg=/C COPY C:\\UTIL\\JOTTA.exe C:\\UTIL\\L.EXE >nul:\n" + started);
}

// Upper-casing answers leaves a shell's redirection and separators as they are: had any
// command line gone through a shell, a file named PWNED would appear.
TEST_F(InstallerE2e, AnswersAShellWouldRunNeverReachOne) {
  {
    tmux::Session session(Installer());
    ASSERT_TRUE(session.Started());
    AnswerTheQuestions(session, "x>pwned;>pwned2&", "y|>pwned3", "$(>pwned4)");
    // Neither directory can be made: go on each time.
    Answer(session, "Can not make the directory C:\\Y|>PWNED3", "n");
    Answer(session, "Can not make the directory C:\\X>PWNED;>PWNED2&", "n");
    // The copies fail inside COMMAND.COM without a sign; the batch files cannot be written.
    ASSERT_TRUE(session.WaitForText("Runtime error 003 at ")) << session.Dump();
    EXPECT_EQ(session.WaitForExit(), 3) << session.Dump();
  }
  for (const fs::path& root : {scratch_.Path(), kDist}) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      EXPECT_EQ(entry.path().filename().string().find("PWNED"), std::string::npos) << entry.path();
      EXPECT_EQ(entry.path().filename().string().find("pwned"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
