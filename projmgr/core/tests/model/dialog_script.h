// Answers the modal loops of a test in order: each step gets the loop's
// information and its class-library window, works the dialog as a user
// does, and answers the loop (or ORX_MODAL_PENDING when a button it
// pressed ends it).
#pragma once

#include <iwindow.hpp>

#include <windows.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

inline IWindow *findId(IWindow *window, unsigned long id) {
  for (IWindow *child : window->children()) {
    if (child->id() == id)
      return child;
    if (IWindow *found = findId(child, id))
      return found;
  }
  return nullptr;
}

template <class T> T &control(IWindow *window, unsigned long id) {
  auto *found = dynamic_cast<T *>(findId(window, id));
  if (found == nullptr)
    throw std::runtime_error("no control " + std::to_string(id));
  return *found;
}

class DialogScript {
public:
  using Step = std::function<int(const ORX_MODAL_INFO &, IWindow *)>;
  struct Shown {
    DWORD kind;
    std::string caption, text;
  };

  DialogScript() { OrxSetModalScript(run, this); }
  ~DialogScript() { OrxSetModalScript(nullptr, nullptr); }
  DialogScript(const DialogScript &) = delete;
  DialogScript &operator=(const DialogScript &) = delete;

  DialogScript &then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  // A message box (or any loop) answered ANSWER.
  DialogScript &answer(int answer) {
    return then([answer](const ORX_MODAL_INFO &, IWindow *) { return answer; });
  }
  const std::vector<Shown> &shown() const { return shown_; }
  // The texts of the message boxes shown.
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> texts;
    for (const Shown &loop : shown_)
      if (loop.kind == ORX_MODAL_MESSAGE_BOX)
        texts.push_back(loop.text);
    return texts;
  }
  size_t pending() const { return steps_.size(); }

private:
  static int CALLBACK run(const ORX_MODAL_INFO *info, void *context) {
    auto *self = static_cast<DialogScript *>(context);
    self->shown_.push_back(
        {info->kind, info->caption ? info->caption : "", info->text ? info->text : ""});
    if (self->steps_.empty())
      return IDCANCEL;
    Step step = std::move(self->steps_.front());
    self->steps_.pop_front();
    return step(*info, IWindow::windowWithHandle(info->window));
  }

  std::deque<Step> steps_;
  std::vector<Shown> shown_;
};
