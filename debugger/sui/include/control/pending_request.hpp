// One outstanding toolkit request of the control object's request stack.
#pragma once

#include <cstdint>
#include <string>

struct HWND__;

struct PendingRequest {
  uint32_t status = 0;     // the changed-information word of the reply
  int code = 0;            // the request code the wait was started with
  std::string message;     // the reply's message text
  void *target = nullptr;  // the object the request was made for, or none
  HWND__ *asker = nullptr; // the window active when the request was made
};
