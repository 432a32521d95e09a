// The program loader's listener on its starter: turns the starter's news of
// starts and processes into calls on the loader, the capabilities and the
// model.
#pragma once

#include "idsl/debuggee_os.hpp"

class Program_Loader;

class Loader_Starter_Listener : public Debuggee_OS_Listener {
public:
  // Registers with the starter; the destructor leaves it.
  Loader_Starter_Listener(Program_Loader *loader, Debuggee_OS *starter);
  Loader_Starter_Listener(const Loader_Starter_Listener &) = delete;
  Loader_Starter_Listener &operator=(const Loader_Starter_Listener &) = delete;
  ~Loader_Starter_Listener() override;

  void os_start_done(uint32_t cookie) override;
  void os_start_failed(uint32_t cookie, uint16_t severity, const IString &text) override;
  void os_unused() override;
  void os_process_added(Process *process, uint8_t started, uint32_t word) override;
  void os_process_removed(Process *process, uint8_t reason) override;

private:
  Debuggee_OS *starter_;
  Program_Loader *loader_;
};
