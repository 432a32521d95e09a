// Fake-toolkit script lines of one scripted storage view.
#pragma once

#include <string>

// A view of style STYLE, unit UNIT, holding lines FIRST to LAST whose
// address texts are "A<line>" and contents texts "C<line>..." of LENGTH.
inline std::string viewScript(int style, int unit, int perLine, int first, int last, size_t length,
                              int fixed = 0) {
  std::string script = "answer dbs_storage_query_style 0 " + std::to_string(style) + " " +
                       std::to_string(unit) + " " + std::to_string(perLine) + "\n" +
                       "answer dbs_storage_query_range 0 " + std::to_string(first) + " " +
                       std::to_string(last) + "\n" + "answer dbs_storage_query_enablement 0 0 " +
                       std::to_string(fixed) + "\n" +
                       "answer dbs_storage_query_expression 0 \"buffer\"\n" +
                       "answer dbs_storage_query_base 0 0 0 0 0 0 0\n" +
                       "answer dbs_storage_query_context 0 2 30 1 12 0\n" +
                       "answer dbs_storage_query_changed 0 0 0\n";
  for (int line = first; line <= last; ++line) {
    std::string contents = "L" + std::to_string(line) + ":";
    while (contents.size() < length)
      contents += "0123456789ABCDEF";
    contents.resize(length);
    script += "stgline 9 " + std::to_string(line) + " \"A" + std::to_string(line) + "\" \"B" +
              std::to_string(line) + "\" \"" + contents + "\" \"chars" + std::to_string(line) +
              "\"\n";
  }
  return script;
}
