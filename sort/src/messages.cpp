/*
 * Builds the sort's numbered message lines and delivers them to a file handle, a callback or both,
 * and writes the indented call trace. issueMessage takes the bound context, decides under
 * status_lock whether the message may still be told, then formats and delivers it with the lock
 * released. The first message numbered below 256 fixes the return code and turns reporting off, so
 * later ones are dropped. Lines for a trapped signal are formatted beforehand into buffers of the
 * context. traceEnter and traceReturn share trace_depth and must be called in pairs.
 */
#include "catalog.h"
#include "sort_records.h"

#include <cstdio>
#include <unistd.h>

namespace vlqn {
namespace {

std::string insertText(const Insert &value, char conversion) {
  if (value.text)
    return value.string;
  if (conversion == 's')
    return std::to_string(value.number);
  return std::to_string(value.number);
}

// A write may take only part of the text, so the loop goes on from what was accepted. A result of
// zero or less ends it, and the rest is dropped without a report.
void writeAll(int fd, const std::string &text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0)
      return;
    done += static_cast<size_t>(n);
  }
}

constexpr const char *kTrapText = "Unexpected signal trapped by Velquin";

// Where the sort's messages are written; -1 nowhere.
int messageHandle(const SortContext &context) {
  const SortSpecification &spec = context.spec;
  const SortWorkArea &work = context.work;
  // Call mode 1 ignores nomsg but keeps messages off stderr; the other modes obey nomsg and may
  // use stderr.
  bool to_handle = spec.call_mode == 1 ? work.message_handle >= 0 && !work.message_is_stderr
                                       : !spec.nomsg && work.message_handle >= 0;
  return to_handle ? work.message_handle : -1;
}

void deliverLine(SortContext &context, const std::string &line) {
  const SortSpecification &spec = context.spec;
  int handle = messageHandle(context);
  if (handle >= 0)
    writeAll(handle, line);
  if (spec.messages_to_callback && spec.callback != nullptr) {
    // The block points into the characters of line, so the pointer holds only as long as that
    // string: a callback that keeps the text must copy it.
    VlqnEventBlock block{255, reinterpret_cast<intptr_t>(line.c_str()), -1, 6, spec.user_word};
    spec.callback(&block);
  }
}

} // namespace

// Only the positional inserts %1$x and %2$x are replaced; any other '%' stands as written,
// so an outside text cannot make the line read what was not passed.
std::string formatMessageLine(const Catalog *catalog, int number, const char *text, int count,
                              const Insert &a, const Insert &b) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "Velquin: 7731-%03d ", number);
  std::string line = prefix;
  std::string body = catalog != nullptr ? catalog->get(number, text) : text;
  for (size_t i = 0; i < body.size(); ++i) {
    // An insert needs four characters, so one cut off at the end of the body is copied as written.
    if (body[i] == '%' && i + 3 < body.size() && (body[i + 1] == '1' || body[i + 1] == '2') &&
        body[i + 2] == '$') {
      int which = body[i + 1] - '0';
      char conversion = body[i + 3];
      if (which <= count) {
        line += insertText(which == 1 ? a : b, conversion);
        // With the loop's own step this passes all four characters of the insert. The inserted
        // text goes straight to line and is never scanned for inserts itself.
        i += 3;
        continue;
      }
    }
    line += body[i];
  }
  line += '\n';
  return line;
}

void issueMessage(int number, const char *text, int count, const Insert &a, const Insert &b) {
  SortContext *context = boundValue();
  if (context == nullptr)
    return;
  {
    std::lock_guard<std::mutex> hold(context->status_lock);
    // Once a return code stands, only numbers above 256 can get past this test, and they still
    // need reporting to be on.
    if (context->return_code != 0 && number <= 256)
      return;
    if (!context->reporting)
      return;
    if (number < 256) {
      context->reporting = false;
      // Message 2 ends the sort with code 1; any other number below 256 is its own code, such as
      // 73 for 73.
      context->return_code = number == 2 ? 1 : number;
    }
  }
  deliverLine(*context, formatMessageLine(context->work.catalog.get(), number, text, count, a, b));
}

// Formats both lines and stores the handle in advance, so that they can be used later without
// building strings. A line longer than its buffer is cut.
void prepareTrapMessage(SortContext &context) {
  std::string line = formatMessageLine(context.work.catalog.get(), 42, kTrapText, 0, {}, {});
  std::snprintf(context.trap_message, sizeof context.trap_message, "%s", line.c_str());
  line = formatMessageLine(context.work.catalog.get(), 254,
                           "Velquin internal error occurred, error code = %1$d", 1, 1026, {});
  std::snprintf(context.trap_floating_message, sizeof context.trap_floating_message, "%s",
                line.c_str());
  context.trap_message_handle = messageHandle(context);
}

void reportTrappedSignal(SortContext &context) {
  if (context.trapped_signal.load() == 0)
    return;
  {
    std::lock_guard<std::mutex> hold(context.status_lock);
    // An error code set earlier is kept. The line below bypasses issueMessage, so it is delivered
    // even when reporting is off.
    if (context.return_code == 0)
      context.return_code = 255;
  }
  // No one reads what the sort would say, as no one reads its output.
  if (context.reader_gone.load())
    return;
  deliverLine(context, formatMessageLine(context.work.catalog.get(), 42, kTrapText, 0, {}, {}));
}

int internalError(int code) {
  issueMessage(254, "Velquin internal error occurred, error code = %1$d", 1, code);
  return 254;
}

int allocationFailure(long long size) {
  issueMessage(73, "Failed to malloc %1$d bytes of memory", 1, size);
  return 73;
}

int storageShortage() {
  issueMessage(49, "Insufficient storage to continue execution");
  return 49;
}

namespace {
// Only the owning thread passes, so traceEnter and traceReturn change trace_depth from one thread
// and need no lock.
bool traceActive(SortContext *context) {
  return context != nullptr && context->spec.trace && !context->spec.trace_held &&
         context->work.trace_handle >= 0 && context->owner_thread == currentThreadId();
}

std::string indentation(int depth) {
  // Depth 0 has no indentation, depth 1 has 8 blanks and depth 2 has 12.
  return depth <= 0 ? std::string() : std::string(4 * (depth + 1), ' ');
}
} // namespace

void traceEnter(const char *routine) {
  SortContext *context = boundValue();
  if (!traceActive(context))
    return;
  writeAll(context->work.trace_handle,
           indentation(context->work.trace_depth) + "---( " + routine + "\n");
  ++context->work.trace_depth;
}

void traceReturn() {
  SortContext *context = boundValue();
  if (!traceActive(context))
    return;
  // Lowered before writing, as traceEnter raises it after writing, so both lines of a call stand
  // at the same indentation.
  --context->work.trace_depth;
  writeAll(context->work.trace_handle, indentation(context->work.trace_depth) + "---) return\r\n");
}

void traceWrite(const std::string &text) {
  SortContext *context = boundValue();
  // Unlike the enter and return lines, this text is written from any thread bound to the context
  // and also while trace_held is set.
  if (context == nullptr || !context->spec.trace || context->work.trace_handle < 0)
    return;
  writeAll(context->work.trace_handle, text);
}

} // namespace vlqn
