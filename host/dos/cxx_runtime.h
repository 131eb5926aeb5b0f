// SPDX-License-Identifier: MIT
// The few pieces of the C++ runtime that the programs take from here rather than from the
// linked-in libstdc++: the global operator new and delete, and the helpers through which the
// library's own inline code (std::string, std::vector) reports a length, position or
// allocation it cannot serve. The programs are built without exceptions, so each of these
// ends the program as an exception that nobody catches would: the same lines on standard
// error as the runtime's verbose terminate handler ("terminate called after throwing an
// instance of '...'" and its "  what():  " line), then abort().
//
// Taking them from here keeps libstdc++'s exception machinery out of the programs: the
// throw and catch support, the unwinder, the demangler, the emergency allocation pool and
// their stdio, locale, gettext and threading imports, which would otherwise be bound at
// every start. Nothing is declared here to call: the definitions replace the runtime's
// (the allocation functions as the language allows, the helpers by the names
// <bits/functexcept.h> gives them). A program that comes to use another such helper fails
// to link with a double definition of it: add that one beside the others.
//
// The unit is linked into the programs alone (jotta_program, with the C++ runtime linked in
// and no sanitizer, which brings its own allocator); the tests keep the library's.
#pragma once
