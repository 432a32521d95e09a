// HeapCheckTK: the engine's storage usage (heap) check, asked through the
// session services it is made with.
#pragma once

class SessionServices;

class HeapCheckTK {
public:
  explicit HeapCheckTK(SessionServices &services) : services_(services) {}

  // The engine's default: the top bit of its default settings word.
  bool defaultHeapCheck();
  // The engine's current state (its off flag is 0 when the check is on).
  bool isHeapCheckOn();
  // Switches the check; beeps and sends nothing while a request is
  // outstanding.
  void setHeapCheck(bool on);

private:
  SessionServices &services_;
};
