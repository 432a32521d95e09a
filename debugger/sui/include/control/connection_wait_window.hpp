// The small window shown while the program waits for a remote engine to
// connect (connect mode "wait").
#pragma once

#include <iframe.hpp>

#include <memory>

class IStaticText;

class ConnectionWaitWindow : public IFrameWindow {
public:
  // Shows TEXTNUMBER's text in a frame made from resource 16540.
  explicit ConnectionWaitWindow(int textNumber);
  ~ConnectionWaitWindow() override;
  // The window while it stands (one at most), or null.
  static ConnectionWaitWindow *current();

private:
  std::unique_ptr<IStaticText> text_;
};
