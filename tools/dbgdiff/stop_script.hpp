// A stop script: the program's arguments and files, its breakpoints, the
// runs and steps between the stops, and what is compared at each stop.
//
//   # a comment
//   args WORD...        the program's arguments
//   file NAME SOURCE    SOURCE copied as NAME into the folder the program runs
//                       in (NAME's folders made); a relative SOURCE is beside
//                       the script, or else beside the program
//   folder NAME         an empty folder NAME made in that folder
//   break FUNC          where gdb's "break FUNC" stops
//   break FILE:LINE
//   break WHERE if COND stops only when the expression COND is true there
//   break WHERE in LIB  WHERE lies in the shared library LIB (its file name),
//                       which may load later: the breakpoint waits for it
//   delete WHERE        takes away the breakpoint set at WHERE
//   continue [N]        runs to the next stop, N times
//   step [N]            into calls, N source lines
//   next [N]            over calls
//   finish [N]          out of the frame, to where the caller goes on
//   stop LABEL [in FUNC] the stop reached is LABEL: its place is compared, and
//                       what the lines after it ask, up to the next run; with
//                       FUNC, gdb must be stopped in FUNC (the script's check
//                       of itself)
//   locals              every parameter and local of the frame
//   print EXPR          one expression
//   backtrace           the frames (function, line) from the innermost out
//   hits WHERE          how often the breakpoint set at WHERE has stopped the
//                       program so far (each stop it reported; one at several
//                       places is one breakpoint)
//   frame N             the prints and locals after it, up to the next run, are
//                       of frame N (0 the innermost) as the stack lists it
//   steps next|step N LABEL
//                       N steps over (or into) calls, each a stop LABEL.1 ...
//                       LABEL.N whose place, frames and locals are compared;
//                       a step that stands still outside the code with lines
//                       (main returning) runs on to the program's end, where
//                       it stood compared at its stop, and steps after the
//                       end run nothing
#pragma once

#include <string>
#include <vector>

namespace dbgdiff {

struct Action {
  enum class Kind {
    breakpoint,
    clear,
    run,
    step,
    next,
    finish,
    stop,
    locals,
    print,
    backtrace,
    frame,
    hits
  } kind;
  std::string text;           // the breakpoint's place, the stop's label, the expression, N
  std::string function = {};  // of a stop: where gdb must be
  std::string condition = {}; // of a breakpoint: when it stops
  bool until_end = false;     // of a step of "steps": nothing once the program has ended
  std::string library = {};   // of a breakpoint: the shared library it lies in
};

struct Stop_Script {
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> files; // name, source path
  std::vector<std::string> folders;
  std::vector<Action> actions;
  std::string folder; // the script's
};

// The script at PATH; ERROR says what is wrong with it when it cannot be read.
Stop_Script read_stop_script(const std::string &path, std::string &error);

} // namespace dbgdiff
