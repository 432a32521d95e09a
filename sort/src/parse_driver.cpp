/*
 * Turns the program's arguments, or one command string from a caller, into a complete sort
 * specification. parse sets defaults, splits the text into words and has readOptions apply them;
 * complete then rejects conflicting options, settles the record layout, the keys and the input and
 * output lists. Each step runs only if those before it returned 0, except endStep, which runs even
 * after an error so that the trace can still be written.
 */
#include "parser.h"

#include <windows.h>

#include <fcntl.h>
#include <unistd.h>

namespace vlqn {
namespace {

int conflict(const char *a, const char *b) {
  issueMessage(53, "Conflicting options <%1$s> and <%2$s> both specified", 2, a, b);
  return 53;
}

int invalidKey() {
  issueMessage(8, "Invalid operand in option <%1$s>", 1, "key specification");
  return 8;
}

} // namespace

int CommandParser::parse(int argc, char **argv) {
  spec.main_function = kNoMain;
  spec.stopaft = -1;
  spec.skiprec = 0;
  spec.y = -1;
  spec.memlim = -1;
  spec.largest_field = -1;
  spec.blank_separated = true;
  spec.null_byte = 1;
  spec.trace_held = true;
  // Kind 0 means no output yet; complete then picks standard output or reports an error.
  spec.output.kind =
      spec.caller_targets != nullptr && spec.caller_targets[0].address != nullptr ? 1 : 0;
  int result = 0;
  ArgumentSet first;
  if (spec.call_mode == 1) {
    result = tokenizeCommand(argc > 1 && argv[1] != nullptr ? argv[1] : "", first.words);
  } else {
    // Set before the words are read, so that a message about them has somewhere to go.
    if (context.work.message_handle < 0) {
      context.work.message_handle = 2;
      context.work.message_is_stderr = true;
    }
    std::string text;
    result = joinArguments(argc, argv, text);
    if (result == 0)
      result = tokenizeCommand(text, first.words);
  }
  if (result == 0) {
    sets.push_back(std::move(first));
    result = readOptions();
  }
  if (result == 0)
    result = complete();
  int end = endStep(result);
  // A trace file error counts only if parsing itself went well.
  return result != 0 ? result : end;
}

int CommandParser::completeKeys() {
  if (keys.empty())
    keys.push_back(FieldRange());
  if (spec.largest_field < 1)
    spec.largest_field = 1;
  std::vector<FieldRange> done;
  for (size_t k = 0; k < keys.size(); ++k) {
    FieldRange key = keys[k];
    // A key takes the global modifiers all together or not at all: with a global r, a plain key
    // becomes r, while a key with its own n stays without r.
    if (global_set && !key.anyModifier()) {
      key.b_s = global.b_s;
      key.b_e = global.b_e;
      key.d = global.d;
      key.e = global.e;
      key.f = global.f;
      key.i = global.i;
      key.n = global.n;
      key.q = global.q;
      key.r = global.r;
      key.w = global.w;
    }
    for (;;) {
      // checkRange normalises what it is given, so it gets a copy; a split has to start from the
      // key as written.
      FieldRange checked = key;
      int rc = checkRange(checked, spec, true);
      if (rc < 0)
        return invalidKey();
      if (rc == 0) {
        done.push_back(checked);
        break;
      }
      // A result of 4 means a split at 3: the head gets end_field 3, the rest start_field 3, and
      // the offsets at the cut go back to -1. The rest is checked again and may split further, but
      // the head must pass as it is.
      int split = rc - 1;
      FieldRange head = key;
      head.end_field = split;
      head.end_char = -1;
      head.end_bit = -1;
      FieldRange head_checked = head;
      if (checkRange(head_checked, spec, true) != 0)
        return invalidKey();
      done.push_back(head_checked);
      key.start_field = split;
      key.start_char = -1;
      key.start_bit = -1;
    }
  }
  for (const auto &key : done)
    if (!boundTest(key, spec))
      return invalidKey();
  // Stored only when every key has passed both tests.
  spec.keys = done;
  return 0;
}

int CommandParser::complete() {
  if (spec.main_function == kNoMain)
    spec.main_function = kSort;
  if (spec.main_function == kCopy) {
    if (!sum_words.empty())
      return conflict("copy", "sum");
    if (spec.u)
      return conflict("copy", "u");
    if (spec.ustop)
      return conflict("copy", "ustop");
  }
  if (spec.main_function == kMerge) {
    if (seen[37 + 2])
      return conflict("merge", "skiprec");
    if (seen[37 + 3])
      return conflict("merge", "stopaft");
    if (spec.input_exit != nullptr)
      return internalError(1014);
  }
  if (!spec.format.empty()) {
    spec.largest_field = static_cast<int>(spec.format.size());
    spec.file_format = 1;
    // Fields of 2, 4 and 10 bytes make a record of 16. If the first is a length type, the records
    // are variable with a prefix of 2; if not, they are fixed at 16.
    int total = 0;
    for (const auto &f : spec.format)
      total += f.length;
    spec.max_record_length = total;
    int first = spec.format[0].type;
    if (first >= kRlength2 && first <= kRlength4x) {
      spec.record_format = 1;
      spec.prefix_or_length = spec.format[0].length;
    } else {
      spec.record_format = 0;
      spec.prefix_or_length = total;
    }
  } else {
    if (spec.largest_field < 1)
      spec.largest_field = 1;
    spec.file_format = 0;
    spec.max_record_length = z_size > 0 ? z_size : 4096;
    spec.record_format = 1;
  }
  // The key checks are given spec, so the layout above has to be settled first.
  int rc = completeKeys();
  if (rc == 0)
    rc = completeSelect(*this);
  if (rc == 0)
    rc = completeReformat(*this);
  if (rc == 0)
    rc = completeSum(*this);
  if (rc != 0)
    return rc;
  // Inputs: the caller's buffers first, then the named inputs.
  std::vector<FileRecord> inputs;
  if (spec.call_mode == 1 && spec.caller_inputs != nullptr) {
    // The list ends at a null address. Each input keeps a pointer into the caller's array, which
    // must therefore outlive the inputs.
    for (int k = 0; spec.caller_inputs[k].address != nullptr; ++k) {
      FileRecord input;
      input.kind = 1;
      input.name = "source_" + std::to_string(k);
      input.buffer = &spec.caller_inputs[k];
      inputs.push_back(input);
    }
  }
  for (const auto &input : named)
    inputs.push_back(input);
  if (inputs.empty()) {
    if (spec.call_mode == 1) {
      // An input exit can supply all the records, so a call without inputs is an error only when
      // there is none.
      if (spec.input_exit == nullptr) {
        issueMessage(27, "No input source specified");
        return 27;
      }
    } else {
      FileRecord input;
      input.kind = 2;
      input.name = "stdin";
      inputs.push_back(input);
    }
  }
  int position = 0;
  for (auto &input : inputs) {
    input.organization = spec.format.empty() ? 0 : 1;
    input.keyed = false;
    // Caller buffers are not numbered: after two buffers, the first named input still gets
    // position 0.
    if (input.kind != 1)
      input.position = position++;
  }
  spec.inputs = inputs;
  spec.extract_offsets.assign(inputs.size() + 1, 0);
  if (spec.output.kind == 0) {
    if (spec.call_mode == 0) {
      spec.output.kind = 2;
      // Only a command falls back to standard output. A call must name an output, unless an output
      // exit takes the records or the run only checks the order.
      spec.output.name = "stdout";
    } else if (spec.output_exit == nullptr && spec.main_function != kCheck) {
      issueMessage(28, "No output destination specified");
      return 28;
    }
  }
  spec.output.organization = spec.format.empty() ? 0 : 1;
  spec.output.keyed = false;
  spec.output_keyed = false;
  spec.read_ahead = spec.output_writer = true;
  return 0;
}

int CommandParser::endStep(int result) {
  // A call stays silent unless it set the message option.
  if (spec.call_mode == 1 && !spec.msg_given)
    spec.nomsg = true;
  spec.trace_held = false;
  if (spec.trace_file.empty())
    return 0;
  spec.trace = true;
  context.work.trace_depth = 0;
  HANDLE h = CreateFileA(spec.trace_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    spec.trace = false;
    issueMessage(58, "Cannot open temporary file <%1$s>, rc=%2$d", 2, spec.trace_file,
                 static_cast<long long>(GetLastError()));
    return 58;
  }
  // The first open creates or empties the file and reports failure; the lines themselves are
  // appended through the descriptor opened next.
  CloseHandle(h);
  // The trace is written through its own descriptor, write-through.
  context.work.trace_handle = ::open(spec.trace_file.c_str(), O_WRONLY | O_APPEND | O_DSYNC);
  traceWrite(dumpSpecification(spec));
  (void)result;
  return 0;
}

} // namespace vlqn
