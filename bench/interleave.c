// SPDX-License-Identifier: MIT
/* Runs commands in turn, one run of each after the other, N times over, and prints for each
   its median and 10th and 90th percentile wall times in milliseconds, one line per command:
   the machine's drift then meets every command alike, which blocks of runs of one command
   after another (hyperfine's way) do not.
     interleave N command1 args... -- command2 args... [-- ...] */
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <fcntl.h>
#include <unistd.h>

extern char** environ;

static int compare(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
  enum { kMaxCommands = 8 };
  char** commands[kMaxCommands];
  int count = 0;
  int runs;
  int i;
  int c;
  double* times[kMaxCommands];
  posix_spawn_file_actions_t actions;
  if (argc < 3 || (runs = atoi(argv[1])) <= 0) return 2;
  commands[count++] = argv + 2;
  for (i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      if (count == kMaxCommands || i + 1 >= argc) return 2;
      commands[count++] = argv + i + 1;
    }
  }
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (c = 0; c < count; ++c) times[c] = malloc(sizeof(double) * (size_t)runs);
  for (i = 0; i < runs; ++i) {
    for (c = 0; c < count; ++c) {
      struct timespec start, end;
      pid_t pid;
      int status;
      clock_gettime(CLOCK_MONOTONIC, &start);
      if (posix_spawn(&pid, commands[c][0], &actions, NULL, commands[c], environ) != 0) return 1;
      if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
      clock_gettime(CLOCK_MONOTONIC, &end);
      times[c][i] = (double)(end.tv_sec - start.tv_sec) * 1e3 + (double)(end.tv_nsec - start.tv_nsec) / 1e6;
    }
  }
  for (c = 0; c < count; ++c) {
    qsort(times[c], (size_t)runs, sizeof(double), compare);
    printf("%.4f %.4f %.4f\n", times[c][runs / 2], times[c][runs / 10], times[c][runs * 9 / 10]);
  }
  return 0;
}
