// Scriptable stand-ins for the debuggee-control and symbol layers.
#pragma once

#include "debuggee_links.hpp"
#include "debuggee_os.hpp"
#include "evaluator_manager.hpp"
#include "hsl_machine.hpp"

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
      : kind_(kind), name_(std::move(name)), actions_(std::move(actions)) {}
  uint8_t default_action() const override { return kind_; }
  IString name() const override { return IString(name_); }
  std::vector<uint32_t> allowed_actions() const override { return actions_; }

private:
  uint8_t kind_;
  std::string name_;
  std::vector<uint32_t> actions_;
};

class Fake_Debuggee_OS : public Debuggee_OS {
public:
  std::vector<Exception_Kind *> exception_kinds() override { return kinds; }
  std::vector<Exception_Kind *> kinds;
};

class Fake_Evaluator_Manager : public Evaluator_Manager {
public:
  std::vector<uint8_t> languages() override { return language_codes; }
  void language_name(uint8_t language, IString &result) override {
    result = IString("language " + std::to_string(language));
  }
  void set_current_language(uint8_t language) override {
    current.push_back(language);
  }
  std::vector<uint8_t> representation_codes() override {
    return representations;
  }
  void representation_name(uint8_t code, IString &result) override {
    result = IString("representation " + std::to_string(code));
  }
  void *service_block() override { return &block; }
  std::vector<uint8_t> language_codes;
  std::vector<uint8_t> representations;
  std::vector<uint8_t> current;
  int block = 0;
};

class Fake_Machine : public HSL_Machine {
public:
  const Machine_Description *description() const override { return nullptr; }
  uint32_t first_word() const override { return 0x386; }
};

class Fake_Process : public Process {
public:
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

class Fake_Debuggee : public Debuggee {
public:
  void halt() override {}
  uint32_t program_status() override { return status; }
  void set_exception_action(uint32_t code, uint32_t action) override {
    actions.emplace_back(code, action);
  }
  uint32_t status = 0;
  std::vector<std::pair<uint32_t, uint32_t>> actions;
};

// What the factories make and count, set by each test.
struct Fake_Layers {
  Fake_Debuggee_OS *system = nullptr; // the root's system
  bool has_machine = false;
  Fake_Evaluator_Manager *last_manager = nullptr;
  int managers_made = 0;
  int loaders_made = 0;
  int machines_made = 0;
  int debuggee_os_made = 0;
  std::vector<uint8_t> manager_languages;
  std::vector<uint8_t> manager_representations;
};

Fake_Layers &fake_layers();
