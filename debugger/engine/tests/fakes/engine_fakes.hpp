// Scriptable stand-ins for the debuggee-control and symbol layers.
#pragma once

#include "evaluator_manager_stub.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/debuggee_os.hpp"
#include "idsl/exception_kind.hpp"
#include "idsl/process.hpp"

#include <win32/process.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Fake_Exception_Kind : public Exception_Kind {
public:
  Fake_Exception_Kind(uint8_t kind, std::string name,
                      std::vector<uint32_t> actions)
      : Exception_Kind(IString(name), 0, 0, kind, byte_list(actions)) {}

private:
  // Static because it runs while the base's arguments are built, before the object exists. Each
  // action keeps its low eight bits: {1, 0x102} gives the bytes 1 and 2.
  static CUL_Byte_List byte_list(const std::vector<uint32_t> &actions) {
    CUL_Byte_List list;
    for (uint32_t action : actions)
      list.append(static_cast<uint8_t>(action));
    return list;
  }
};

class Fake_Debuggee_OS : public Debuggee_OS {
public:
  Fake_Debuggee_OS() : Debuggee_OS(nullptr, nullptr, nullptr) {}
  // Rebuilds listed from kinds on each call, so a test may change kinds between calls. The
  // reference answered is to that one member, so the next call replaces what an earlier caller
  // sees.
  const CUL_Pointer_List<Exception_Kind> &exception_kinds() override {
    listed = CUL_Pointer_List<Exception_Kind>();
    for (Exception_Kind *kind : kinds)
      listed.append(kind);
    return listed;
  }
  // Adds nothing: the caller's list comes back as it was passed.
  CUL_Pointer_List<Process_Description> &
  process_list(CUL_Pointer_List<Process_Description> &out) override {
    return out;
  }
  uint16_t attach(const Process_Description &, uint8_t) override { return 0; }
  uint16_t attach_by_id(const Process_Description &, const IString &,
                        uint8_t) override {
    return 0;
  }
  uint16_t kill(Process *) override { return 1; }
  void start(uint32_t, const IString &, const IString &, uint32_t,
             uint8_t) override {}
  void terminate(Process *) override {}
  std::vector<Exception_Kind *> kinds;
  CUL_Pointer_List<Exception_Kind> listed;
};

class Fake_Evaluator_Manager : public Stub_Evaluator_Manager {
public:
  // Hands the base the address of a member, which stays good as long as the manager lives.
  Fake_Evaluator_Manager() { set_service_block(&block); }
  void language_name(uint8_t language, IString &result) override {
    result = IString("language " + std::to_string(language));
  }
  // Records the switch only; current_language() still answers the stub's 0.
  void set_current_language(uint8_t language) override {
    current.push_back(language);
  }
  void representation_name(uint8_t code, IString &result) override {
    result = IString("representation " + std::to_string(code));
  }
  std::vector<uint8_t> current;
  int block = 0;
};

// The description the fake machine factories answer.
const HSL_Machine_Description &fake_machine_description();

class Fake_Process : public Process {
public:
  Fake_Process()
      : Process(nullptr, nullptr, IString(), IString(), nullptr, IString()) {}
  uint16_t run() override { return 1; }
  // Counts the call and records the calling thread before on_halt runs, so the callback already
  // sees both. The two are atomic because the halt may come from a thread other than the one that
  // reads them.
  void halt() override {
    ++halts;
    halt_thread = GetCurrentThreadId();
    if (on_halt)
      on_halt();
  }
  bool no_start_needed() override { return no_start; }
  std::atomic<int> halts{0};
  std::atomic<unsigned long> halt_thread{0};
  bool no_start = false;
  std::function<void()> on_halt;
};

// What the factories make and count, set by each test.
struct Fake_Layers {
  // Not owned. While it is null, Fake_Root::system() answers null too.
  Fake_Debuggee_OS *system = nullptr; // the root's system
  bool has_machine = false;
  Fake_Evaluator_Manager *last_manager = nullptr;
  // The factories only add to the counts, so a test that shares the process with others resets
  // them or compares differences.
  int managers_made = 0;
  int loaders_made = 0;
  int machines_made = 0;
  int debuggee_os_made = 0;
  std::vector<uint8_t> manager_languages;
  std::vector<uint8_t> manager_representations;
};

Fake_Layers &fake_layers();
