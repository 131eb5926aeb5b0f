// SPDX-License-Identifier: MIT
/* The least a logbook entry can cost: open the log for appending, write one line, put it on
   stable storage when the second argument is "sync", close. bench/entry_sync.sh holds the
   logbook's own entry against it.
     entry_floor LOG nosync|sync */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static const char line[] = " 9:05 meeting moved to Friday\r\n";
  int fd;
  if (argc != 3) return 2;
  fd = open(argv[1], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return 1;
  if (write(fd, line, sizeof line - 1) != (ssize_t)(sizeof line - 1)) return 1;
  if (strcmp(argv[2], "sync") == 0 && fdatasync(fd) != 0) return 1;
  return close(fd) != 0;
}
