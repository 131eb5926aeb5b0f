// SPDX-License-Identifier: MIT
// DOS's error codes, by name: what IoResult, RunProgram and the other services give. 0 is
// success everywhere.
#pragma once

namespace DosCode {
inline constexpr int None = 0;
inline constexpr int FileNotFound = 2;      // also an invalid character in the last component
inline constexpr int PathNotFound = 3;      // a missing or invalid directory, a missing drive
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;      // read-only, a folder in the way, a folder that exists
inline constexpr int NotEnoughMemory = 8;
inline constexpr int BadFormat = 11;        // a command tail longer than DOS can hand on
inline constexpr int InvalidDrive = 15;
inline constexpr int DiskReadError = 100;
inline constexpr int DiskWriteError = 101;  // a full disk
inline constexpr int FileNotAssigned = 102;
inline constexpr int FileNotOpen = 103;
inline constexpr int NotOpenForInput = 104;
inline constexpr int NotOpenForOutput = 105;
// Critical errors: 150 + the device's code.
inline constexpr int WriteProtected = 150;
inline constexpr int DriveNotReady = 152;   // also an absent printer, a serial port
inline constexpr int OutOfPaper = 159;
inline constexpr int DeviceWriteFault = 160;
inline constexpr int DeviceReadFault = 161;
inline constexpr int HardwareFailure = 162;
}  // namespace DosCode
