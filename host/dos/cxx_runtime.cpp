// SPDX-License-Identifier: MIT
#include "host/dos/cxx_runtime.h"

#include <bits/functexcept.h>

#include <cstdarg>
#include <cstdlib>
#include <new>
#include <string_view>

#include "host/dos/text.h"
#include "host/dos/write_all.h"

namespace {

using TerminateText = BoundedText<640>;

// Aborts instead of throwing: no handler can catch the error and no destructor runs on the way
// out.
[[noreturn]] void EndUncaught(std::string_view type, std::string_view what) {
  TerminateText text("terminate called after throwing an instance of '");
  text.Append(type);
  text.Append("'\n  what():  ");
  text.Append(what);
  text.Append('\n');
  WriteStandardError(text);
  std::abort();
}

// Digits are found lowest first and appended from the end: 305 is held as 5, 0, 3. The do loop
// runs once even for 0, which gives "0".
void AppendUnsigned(TerminateText& text, std::size_t value) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) text.Append(digits[--count]);
}

}  // namespace

// malloc may give nullptr for a size of 0, which would pass for exhausted memory, so one byte is
// asked for. Callers never get nullptr.
void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) EndUncaught("std::bad_alloc", "std::bad_alloc");
  return block;
}

// The library's nothrow form (std::stable_sort's buffer, say) gives nullptr when memory runs
// out, as it does where the throwing form's exception is caught.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }

// Pairs with the malloc in the operators new above, so the two sides must change together; free
// ignores nullptr.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace std {

// libstdc++ calls these functions where it would throw. Its callers carry on as if no return were
// possible, so each must end the program.
void __throw_bad_alloc() { EndUncaught("std::bad_alloc", "std::bad_alloc"); }
void __throw_bad_array_new_length() { EndUncaught("std::bad_array_new_length", "std::bad_array_new_length"); }
void __throw_length_error(const char* what) { EndUncaught("std::length_error", what); }
void __throw_logic_error(const char* what) { EndUncaught("std::logic_error", what); }
void __throw_out_of_range(const char* what) { EndUncaught("std::out_of_range", what); }
void __throw_invalid_argument(const char* what) { EndUncaught("std::invalid_argument", what); }

// The library's messages use %s, %zu and %% alone, as its own formatter does.
void __throw_out_of_range_fmt(const char* format, ...) {
  TerminateText what;
  va_list arguments;
  va_start(arguments, format);
  for (const char* at = format; *at != '\0'; ++at) {
    if (at[0] == '%' && at[1] == 's') {
      what.Append(va_arg(arguments, const char*));
      ++at;
    } else if (at[0] == '%' && at[1] == 'z' && at[2] == 'u') {
      AppendUnsigned(what, va_arg(arguments, std::size_t));
      // Two steps here and the loop's own pass the three characters of %zu.
      at += 2;
    } else if (at[0] == '%' && at[1] == '%') {
      what.Append('%');
      ++at;
    } else {
      // Any other % is copied as it stands and takes no argument, so the arguments after it would
      // be read out of step.
      what.Append(*at);
    }
  }
  va_end(arguments);
  EndUncaught("std::out_of_range", what);
}

}  // namespace std
