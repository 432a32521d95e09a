// Numbered messages through the editor's message file.
#include "ls_instance.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Splits the text at newlines into at most ten inserts, has LoadMessage fill the buffer and
// displays it. An empty format means no inserts at all, while a non-empty format with empty text
// still gives one empty insert. When the low 16 bits of the return code are not zero, the inserts
// are listed as well.
void show(LS_INSTANCE &inst, int number, const std::string &fmt, const char *text) {
  std::vector<std::string> inserts;
  if (!fmt.empty()) {
    std::string all = text;
    size_t start = 0;
    while (inserts.size() < 10) {
      size_t end = all.find('\n', start);
      inserts.push_back(all.substr(start, end == std::string::npos ? end : end - start));
      if (end == std::string::npos)
        break;
      start = end + 1;
    }
  }
  // These pointers borrow from the strings in inserts, which must stay unchanged until LoadMessage
  // returns.
  std::vector<const char *> pointers;
  for (const std::string &s : inserts)
    pointers.push_back(s.c_str());

  char buffer[512] = {};
  uint8_t out = 0;
  uint32_t rc = LoadMessage(number, TesselConfigPLIMSGFILE(), pointers.data(),
                            static_cast<int>(pointers.size()), buffer, &out);
  // Keeps the "%s" display inside the buffer even if all 512 bytes were filled.
  buffer[sizeof buffer - 1] = 0;
  EditDisplayMessage(inst.editor, "%s", buffer);
  if ((rc & 0xFFFF) == 0)
    return;
  EditDisplayMessage(inst.editor, "%s", "******* Message inserts are:");
  for (const std::string &s : inserts)
    EditDisplayMessage(inst.editor, "  %s", s.c_str());
  EditDisplayMessage(inst.editor, "%s", "******* Message inserts end.");
}

} // namespace

// Blanks in the format become newlines before the arguments are formatted, so blanks inside an
// argument do not split it: "%s %d" with "A B" and 7 gives the inserts "A B" and "7".
void reportMessage(LS_INSTANCE &inst, int number, const char *format, ...) {
  std::string fmt = format ? format : "";
  for (char &c : fmt)
    if (c == ' ')
      c = '\n';
  // Inserts are kept whole, however long.
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args, so the second pass needs its own copy.
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, fmt.c_str(), args);
  va_end(args);
  std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
  std::vsnprintf(text.data(), text.size() + 1, fmt.c_str(), again);
  va_end(again);
  show(inst, number, fmt, text.c_str());
}

void reportMessage(LS_INSTANCE &inst, int number) { show(inst, number, "", ""); }
