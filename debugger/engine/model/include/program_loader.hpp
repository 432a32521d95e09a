// Starts, attaches to and ends debuggee processes for the session.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <vector>

class Debuggee_OS;
class Engine_Session;
class Process;
class Program_Model_Root;

class Program_Loader {
public:
  Program_Loader(Engine_Session *session, Program_Model_Root *root);
  Program_Loader(const Program_Loader &) = delete;
  Program_Loader &operator=(const Program_Loader &) = delete;
  virtual ~Program_Loader();

  // The words of a blank-separated path list, each in canonical form.
  void split_path_list(std::vector<IString> &result, const IString &text);
  // Keeps the file name without extension of each path.
  virtual void take_program_names(const std::vector<IString> &paths);
  const std::vector<IString> &program_names() const { return program_names_; }

  // Not 0 while a process is being started or ended.
  uint32_t busy() const { return busy_; }
  void set_busy(uint32_t busy) { busy_ = busy; }
  void set_starter(Debuggee_OS *starter) { starter_ = starter; }
  Debuggee_OS *starter() const { return starter_; }
  // The debuggee object of the current record, or none.
  Process *debuggee() const { return debuggee_; }
  void set_debuggee(Process *debuggee) { debuggee_ = debuggee; }

private:
  Engine_Session *session_;
  Program_Model_Root *root_;
  uint32_t busy_ = 0;
  Debuggee_OS *starter_ = nullptr;
  Process *debuggee_ = nullptr;
  std::vector<IString> program_names_;
};
