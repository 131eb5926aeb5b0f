// SPDX-License-Identifier: MIT
// The installer's main sequence: the introduction, the five questions, the directories and
// copies, the AUTOEXEC.BAT and manual steps and the closing page. Each step draws its own
// screen and leaves its results in the installation answers or on disk; none gives the
// driver a result to test.
#pragma once

[[noreturn]] void RunInstaller();
