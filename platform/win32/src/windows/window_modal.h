// The shared state of modal loops, message boxes and beeps.
#pragma once

#include "win32/window.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace win32::window {

struct ModalRecorder {
  std::mutex mutex;
  ORX_MODAL_SCRIPT script = nullptr;
  void *context = nullptr;
  std::deque<int> answers;
  // The file's answers by caption: each loop with that caption takes it.
  std::vector<std::pair<std::string, int>> captionAnswers;
  bool fileLoaded = false;
  std::vector<std::string> log;
  std::vector<ORX_MESSAGE_BOX_RECORD> boxes;
  std::vector<UINT> beeps;
  std::string text; // goes with the latest answer

  // Under the mutex: queues the answers of the ORX_MODAL_SCRIPT file, once.
  void load_file_locked();
  // Under the mutex: keeps LINE and appends it to the ORX_MODAL_LOG file.
  void log_locked(const std::string &line);
};

ModalRecorder &recorder();

// Whether a modal loop of KIND with CAPTION that starts now waits for the
// person at the display: no script and no scripted answer takes it.
bool person_answers(DWORD kind, const char *caption);

} // namespace win32::window
