// SPDX-License-Identifier: MIT
// V.BAT and P.BAT: fixed lines around the log directory and the lister, CR LF after every
// line, nothing before the first and no end-of-file mark after the last.
#include "installer/batch_files.h"

#include <initializer_list>
#include <string_view>

#include "host/dos/file_replacing.h"
#include "host/terminal/ending.h"
#include "installer/answers.h"

namespace {

// One batch line: plain joining of the pieces, nothing quoted or escaped. The answers hold
// up to 255 characters each, so a line can be longer than any Text255.
using BatchLine = BoundedText<600>;

BatchLine Join(std::initializer_list<std::string_view> pieces) {
  BatchLine line;
  for (std::string_view piece : pieces) line.Append(piece);
  return line;
}

// Creates ProgramDir + name and writes the lines; every step must succeed. A name too long
// for a file name fails (3) rather than name another file, such as V.B.
void WriteBatch(std::string_view name, std::initializer_list<BatchLine> lines) {
  TextFile& out = SharedFiles().outFile;
  Text255 path = Answers().programDir;
  path.Append(name);
  if (AssignWholeFileName(out, path)) CreateReplacing(out);
  MustSucceed();
  for (const BatchLine& line : lines) {
    FileWriteLine(out, line);
    MustSucceed();
  }
  CloseFile(out);
  MustSucceed();
}

}  // namespace

void WriteViewBatch() {
  const InstallationAnswers& answers = Answers();
  WriteBatch("\\v.bat", {
                            Join({"if x%1 == x? goto d"}),
                            Join({"if x%1 == x goto a"}),
                            Join({"goto b"}),
                            Join({":d"}),
                            Join({"dir ", answers.logDir, "\\*.*"}),
                            Join({"goto fin"}),
                            Join({":a"}),
                            Join({answers.listerName, " ", answers.logDir, "\\main.log"}),
                            Join({"goto fin"}),
                            Join({":b"}),
                            Join({answers.listerName, " ", answers.logDir, "\\%1"}),
                            Join({":fin"}),
                        });
}

void WritePrintBatch() {
  const InstallationAnswers& answers = Answers();
  WriteBatch("\\p.bat", {
                            Join({"if x%1 == x goto a"}),
                            Join({"goto b"}),
                            Join({":a"}),
                            Join({"print ", answers.logDir, "\\main.log"}),
                            Join({"goto c"}),
                            Join({":b"}),
                            Join({"print ", answers.logDir, "\\%1"}),
                            Join({":c"}),
                        });
}
