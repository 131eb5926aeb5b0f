// SPDX-License-Identifier: MIT
// The five installation questions; each fills its answer or ends the installer.
#pragma once

void AskBootDrive();
void AskInstallDrive();
void AskProgramDir();
void AskLogDir();
void AskListerName();
