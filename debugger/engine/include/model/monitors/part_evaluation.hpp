// What the monitor table asks of a part and its language's evaluator when it
// turns a place into an expression context.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <memory>

class EPDC_Entry;
class EPDC_Part;
struct EPDC_Location;
class EPDC_Thread;
class Evaluated_Expression;
class Local_Symbol_Source;

// A line of a part's code that an expression is evaluated at.
class Code_Place {
public:
  virtual ~Code_Place() = default;
  // True when the line's code lies in more than one function.
  virtual bool is_ambiguous() = 0;
  // Pins the place to the candidate address that starts ENTRY's function;
  // false when none does.
  virtual bool pin_to_entry(EPDC_Entry *entry) = 0;
  // The line of the place in its source file.
  virtual uint32_t line() = 0;
};

class Part_Evaluation {
public:
  virtual ~Part_Evaluation() = default;
  virtual uint8_t language(EPDC_Part *part) = 0;
  // True when the part has source file FILE and the file cannot stand for
  // a place of its own.
  virtual bool file_without_place(EPDC_Part *part, uint32_t file) = 0;
  // The place of a source line, within SCOPE's function when one is given;
  // none without the file.
  virtual std::unique_ptr<Code_Place> source_place(EPDC_Part *part, uint32_t file, uint32_t line,
                                                   EPDC_Entry *scope) = 0;
  // The place of the frame the thread's evaluations take (the one the front
  // end went to last, else the innermost) when LOCATION is that frame's
  // source line: the scope of the frame's code, which the line alone may not
  // name; none otherwise.
  virtual std::unique_ptr<Code_Place> frame_place(EPDC_Part *part, EPDC_Thread *thread,
                                                  const EPDC_Location &location) {
    (void)part;
    (void)thread;
    (void)location;
    return nullptr;
  }
  // The place of a line of mixed view VIEW; none without the view.
  virtual std::unique_ptr<Code_Place> view_place(EPDC_Part *part, uint32_t view, uint32_t line) = 0;
  // The place of a line of the disassembly view.
  virtual std::unique_ptr<Code_Place> listing_place(EPDC_Part *part, uint32_t line) = 0;
  // The evaluator's context at the place, or for the part's module alone;
  // none when the evaluator refuses, with its message in ERROR_TEXT.
  virtual std::unique_ptr<Evaluated_Expression> expression_at(EPDC_Part *part, Code_Place &place,
                                                              const IString &text,
                                                              EPDC_Thread *thread,
                                                              IString &error_text) = 0;
  virtual std::unique_ptr<Evaluated_Expression> expression_in_module(EPDC_Part *part,
                                                                     const IString &text,
                                                                     EPDC_Thread *thread,
                                                                     IString &error_text) = 0;
  // The text alone, for a monitor whose module is not loaded yet.
  virtual std::unique_ptr<Evaluated_Expression> pending_expression(const IString &text,
                                                                   EPDC_Thread *thread) = 0;
  // The local symbols of the parts' functions; none by default.
  virtual Local_Symbol_Source *local_symbols() { return nullptr; }
};
