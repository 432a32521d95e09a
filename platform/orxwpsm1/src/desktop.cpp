// The desktop folder and the major version, as set by the configuration or a test.
#include "orxwpsm.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace {
struct Desktop {
  std::mutex mutex;
  std::optional<std::string> folder;
  // Holds the text getDesktop returns, so the pointer outlives the call; the next call overwrites
  // it.
  std::string answer;
  int major = 4;
};

Desktop &desktop() {
  // Built at the first call and shared by all the exported functions, each of which takes its
  // mutex before touching the other fields.
  static Desktop state;
  return state;
}
} // namespace

extern "C" const char *getDesktop() {
  Desktop &state = desktop();
  std::lock_guard lock(state.mutex);
  const char *configured = std::getenv("ORX_DESKTOP_DIR");
  // A folder set to "" still counts as set and answers an empty text, whereas an empty
  // ORX_DESKTOP_DIR counts as none.
  if (state.folder)
    state.answer = *state.folder;
  else if (configured != nullptr && *configured != '\0')
    state.answer = configured;
  else
    state.answer = "Error: no desktop folder is configured";
  return state.answer.c_str();
}

extern "C" int getWinMajor() {
  Desktop &state = desktop();
  std::lock_guard lock(state.mutex);
  return state.major;
}

extern "C" void OrxSetDesktop(const char *folder) {
  Desktop &state = desktop();
  std::lock_guard lock(state.mutex);
  if (folder == nullptr)
    state.folder.reset();
  else
    state.folder = folder;
}

extern "C" void OrxSetWinMajor(int major) {
  Desktop &state = desktop();
  std::lock_guard lock(state.mutex);
  state.major = major;
}
