// ITrace: the class library's trace. A scope writes a line when it opens and
// when it closes; write adds lines inside the innermost open scope of the
// thread. Tracing is on while ORX_CLASSLIB_TRACE names a file: each line is
// appended to it, indented by two blanks per open scope, as "+SCOPE",
// "-SCOPE" or the text written.
#pragma once

#include <string>

class ITrace {
public:
  explicit ITrace(const char *scope);
  ITrace(const ITrace &) = delete;
  ITrace &operator=(const ITrace &) = delete;
  ~ITrace();

  static void write(const char *text);
  static void write(const std::string &text) { write(text.c_str()); }
  static bool isTraceEnabled();

private:
  std::string scope_;
  bool traced_;
};
