// The rectangle each window kind remembers for placing its next window:
// the settings records set it when they are filled or read, the windows
// when they move.
#pragma once

#include "iwindow.hpp"

enum class WindowKind {
  stack,
  registers,
  storage,
  localsMonitor,
  programMonitor,
  viewMonitor,
  popupMonitor,
  statusInfo,
  programView,
  count
};

void rememberWindowRect(WindowKind kind, const IRectangle &rect);
// A zero rectangle until one was remembered.
IRectangle rememberedWindowRect(WindowKind kind);
// Back to none (a new session, a test).
void forgetWindowRects();
