// What the toolkit bindings share: copying a toolkit text at once and
// reading one value, each reporting a failing call under its location.
#pragma once

#include "error_reporting.hpp"

#include <string>

// Copies the text that CALL answers into INTO at once: the toolkit's text
// lives only until its next reply. A failing call is reported at LOCATION.
template <typename Call> void copyText(std::string &into, const char *location, Call call) {
  const char *text = nullptr;
  if (call(&text) != 0) {
    reportToolkitFailure(location);
    into.clear();
    return;
  }
  into = text != nullptr ? text : "";
}

// The value that CALL answers, or 0 after a failing call, reported at
// LOCATION.
template <typename T, typename Call> T valueOf(const char *location, Call call) {
  T value{};
  if (call(&value) != 0) {
    reportToolkitFailure(location);
    return T{};
  }
  return value;
}
