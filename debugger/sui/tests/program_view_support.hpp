// For the tests that build real program views: a scripted source file and
// the view builders dbgui registers.
#pragma once

#include "part_view_set.hpp"
#include "program_view_window.hpp"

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
