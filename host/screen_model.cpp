/*
 * Holds the process's one screen model, built on first use.
 */
#include "host/screen_model.h"

ScreenModel& Screen() {
  static ScreenModel screen;
  return screen;
}
