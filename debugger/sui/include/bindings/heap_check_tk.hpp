// HeapCheckTK: the engine's storage usage (heap) check, asked through the
// session services it is made with.
#pragma once

class GeneralSettings;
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
  // The heap-check items of the windows' menus: sends the opposite of the
  // settings' heap-check bit, which then takes that value even when the
  // send was refused.
  void toggleHeapCheck(GeneralSettings &settings);

private:
  SessionServices &services_;
};
