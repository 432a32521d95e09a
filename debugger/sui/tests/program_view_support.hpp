// For the tests that build real program views: a scripted source file and
// the view builders dbgui registers.
#pragma once

#include "model/part_view_set.hpp"
#include "views/program_view_window.hpp"

#include <fstream>
#include <string>

// Twenty lines "     D WORD I SUFFIX" (D the last digit of I), a prefix of
// six characters before the text.
inline void writeSourceLines(const std::string &path, const std::string &word,
                             const std::string &suffix) {
  std::ofstream out(path);
  for (int i = 1; i <= 20; ++i)
    out << "     " << (i % 10) << " " << word << " " << i << suffix << "\n";
}

// What a thread stopped at line STOPLINE of part 5 answers, with one verified
// source file SOURCE of 20 lines, 60 characters each, 6 of them the prefix.
inline std::string onePartScript(const std::string &source, int stopLine) {
  return "answer dbs_thrd_where_part 0 5\n"
         "answer dbs_thrd_where_line 0 " +
         std::to_string(stopLine) +
         " 0\n"
         "answer dbs_mod_get_part_module 0 9\n"
         "answer dbs_mod_get_module_designation 0 \"LIB.DLL\"\n"
         "answer dbs_part_name_from_id 0 \"P\"\n"
         "answer dbs_view_validity 0 1\n"
         "answer dbs_view_query_src_file_indices 0 1\n"
         "conduit " +
         source +
         " 128\n"
         "answer dbs_view_get_no_lines 0 20\n"
         "answer dbs_view_get_lrecl 0 60\n"
         "answer dbs_view_get_preflen 0 6\n";
}

inline void useProgramViewWindows() {
  PartViewSet::setViewBuilder(
      [](PartViewSet &set, uint16_t number, const std::map<uint16_t, ThreadViewLocation> *cache,
         const IRectangle *rect) { ProgramViewWindow::build(set, number, cache, rect); });
  PartViewSet::setRecordViewBuilder(
      [](PartViewSet &set, uint16_t number, const ProgramViewRecord &record) {
        ProgramViewWindow::buildFromRecord(set, number, record);
      });
}

inline void forgetProgramViewWindows() {
  PartViewSet::setViewBuilder({});
  PartViewSet::setRecordViewBuilder({});
}
