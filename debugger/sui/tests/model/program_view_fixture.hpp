// A process with thread 1 stopped at line 12 of part 5, whose views read
// the lines of a scripted text file, for the program view's tests.
#pragma once

#include "capability_script.hpp"
#include "model/debuggee_part.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/part_view_set.hpp"
#include "model/view_process_setup.hpp"
#include "model_fixture.hpp"
#include "program_view_support.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_manager.hpp"
#include "views/program_view_window.hpp"
#include "views/source_text_page.hpp"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class ProgramViewTest : public ModelTest {
protected:
  // LINES are the file's lines; PREFIX the length of their prefixes.
  void start(const std::vector<std::string> &lines, int prefix, int recordLength) {
    fakes::settings().promptAnswers.clear();
    // The views' dialogs are recorded.
    control_->dialogManager_ = fakes::makeDialogManager(control_->services());
    source_ = testPath("view").string();
    std::ofstream out(source_);
    for (const std::string &line : lines)
      out << line << "\n";
    out.close();
    process_ = startViewProcess(*application_, *control_);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(tkfake::loadScript("answer dbs_thrd_where_part 0 5\n"
                                   "answer dbs_thrd_where_line 0 12 0\n"
                                   "answer dbs_mod_get_part_module 0 9\n"
                                   "answer dbs_mod_get_module_designation 0 \"LIB.DLL\"\n"
                                   "answer dbs_part_name_from_id 0 \"P\"\n"
                                   "answer dbs_view_validity 0 1\n"
                                   "answer dbs_view_verify_attempted 0 1\n"
                                   "answer dbs_view_get_filename 0 \"main.c\" \"/src/main.c\"\n"
                                   "answer dbs_get_view_attrs 0 0\n"
                                   "conduit " +
                                   source_ +
                                   " 128\n"
                                   "answer dbs_view_get_no_lines 0 " +
                                   std::to_string(lines.size()) +
                                   "\n"
                                   "answer dbs_view_get_lrecl 0 " +
                                   std::to_string(recordLength) +
                                   "\n"
                                   "answer dbs_view_get_preflen 0 " +
                                   std::to_string(prefix) + "\n"));
    thread().state1 = thread().state2 = 0;
    useProgramViewWindows();
  }
  void TearDown() override {
    forgetProgramViewWindows();
    fakes::settings().promptAnswers.clear();
    delete process_;
    if (control_)
      control_->settingsManager.reset();
    std::filesystem::remove(source_);
    ModelTest::TearDown();
  }
  DebuggeeThread &thread() { return *process_->findThread(1); }
  ProgramViewSettings &settings() { return control_->settingsManager->programViewSettings(true); }
  // The thread stops in part 5 and a view of VIEWNUMBER (1 source, 2
  // disassembly) over FILES source files is built; null when none could be.
  ProgramViewWindow *stop(uint16_t viewNumber = 1, const std::string &files = "1") {
    EXPECT_TRUE(tkfake::loadScript("answer dbs_view_query_src_file_indices 0 " + files + "\n"));
    thread().update();
    PartViewSet &set = thread().viewSetFor(process_->partFor(5));
    ProgramViewWindow::build(set, viewNumber, &thread().locationCache(), nullptr);
    if (set.views().size() != 1)
      return nullptr;
    auto *view = dynamic_cast<ProgramViewWindow *>(set.views().begin()->second.get());
    deliver();
    return view;
  }
  // Delivers the posted messages, the characters of keys among them.
  static void deliver() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }

  std::string source_;
  DebuggeeProcess *process_ = nullptr;
};
