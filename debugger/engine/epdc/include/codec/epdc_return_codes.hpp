// EPDC reply return codes: the word at EPDC_REPLY_RETURN_CODE_OFFSET of every reply.
#pragma once

#include <cstdint>

// Each code is named once here; requests, the model's tables, the toolkit and the tests use
// these names (tests/return_code_names.py fails on a code spelled as a number). The model's
// operations that a request passes on answer in the same codes.
enum EPDC_Return_Code : uint32_t {
  EPDC_RC_OK = 0,
  // The request could not be carried out, and no more particular code says why.
  EPDC_RC_FAILED = 1,
  // The session does not take the display style, or no thread can evaluate the address.
  EPDC_RC_BAD_DISPLAY_STYLE = 3,
  EPDC_RC_NO_PART = 5,
  // No source file, line, part or entry name answers what was asked for.
  EPDC_RC_NOT_FOUND = 7,
  // A view kind or step action the request cannot use, or no part to validate the view of.
  EPDC_RC_BAD_VIEW = 11,
  EPDC_RC_NOT_READABLE = 16,
  // A process could not be prepared, started, attached, detached or listed.
  EPDC_RC_PROCESS_FAILED = 128,
  // No such monitor, node kind or register row, or an expression or condition not taken.
  EPDC_RC_REFUSED = 130,
  // No value text, or a value the node does not take.
  EPDC_RC_VALUE_REFUSED = 131,
  EPDC_RC_NO_TYPES = 133,
  // The program stopped while it was prepared; the loader's stop text is the message.
  EPDC_RC_STOPPED = 243,
  EPDC_RC_NOT_SEARCHED = 300,
  EPDC_RC_NOT_RUNNABLE = 301,
  // A storage address style, range or write, or a register value, not accepted.
  EPDC_RC_NOT_ACCEPTED = 305,
  // No code event at the line.
  EPDC_RC_NO_EVENT = 306,
  EPDC_RC_NO_BREAKPOINT = 307,
  EPDC_RC_CONFLICTS = 308,
  // A breakpoint type, or a watch on the thread, that cannot be set, or a disable that failed.
  EPDC_RC_NOT_SUPPORTED = 309,
  EPDC_RC_ZERO_FREQUENCY = 310,
  EPDC_RC_NO_NODE = 313,
  EPDC_RC_NO_THREAD = 314,
  EPDC_RC_NOT_EVALUATED = 315,
  EPDC_RC_NO_DEFAULT_ENTRIES = 318,
  EPDC_RC_NOT_CHANGED = 319,
  // No source file, or view, of that number in the part.
  EPDC_RC_NO_FILE = 320,
  EPDC_RC_NO_ENTRY = 321,
  // The place maps to several addresses, or the name to several functions.
  EPDC_RC_AMBIGUOUS = 322,
  // Set, but the watched address is in a stack frame (a warning: the breakpoint stays).
  EPDC_RC_IN_STACK_FRAME = 323,
  EPDC_RC_NO_LOCATION = 324,
  // The stack walk failed, or the stack has no entry of that number.
  EPDC_RC_WALK_FAILED = 325,
  EPDC_RC_ZERO_START_COUNT = 326,
  EPDC_RC_START_AFTER_END = 327,
  // Set, but the library is not on the search path (a warning: the breakpoint stays).
  EPDC_RC_NOT_ON_PATH = 328,
};
