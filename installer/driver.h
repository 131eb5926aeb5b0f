// The installer's main sequence.
#pragma once

[[noreturn]] void RunInstaller();
