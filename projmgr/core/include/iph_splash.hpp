// The box that tells the user a project is loading, shown only when the
// loading takes longer than two seconds.
#pragma once

#include <functional>

// The splash event, shared by every process that loads a project.
inline constexpr const char *kIphSplashEvent = "SEM32QTRW1SPLASHUP";

// Runs WORK on the calling thread while a splash thread waits for it: after
// 2000 ms (scaled by iphSetWaitScale) the splash thread shows a modal,
// desktop-owned box (title message 1, text message 91) that closes when WORK
// ends or 120000 ms (scaled) later. Returns after the splash thread has
// ended; passes on WORK's exception.
void iphRunWithSplash(const std::function<void()> &work);
