// SPDX-License-Identifier: MIT
#include "installer/answers.h"

// Built on the first call; every caller then shares this one object.
InstallationAnswers& Answers() {
  static InstallationAnswers answers;
  return answers;
}
