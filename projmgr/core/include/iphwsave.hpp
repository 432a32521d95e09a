// IPHWindowSave: keeps a frame's placement in WIN.INI under KEY of
// APPLICATION as ten numbers (flags, show command, minimised x y, maximised
// x y, normal left top right bottom), stored when the frame closes.
#pragma once

#include <iframe.hpp>
#include <iframe_handler.hpp>
#include <istring.hpp>

class IPHWindowSave : public IFrameHandler {
public:
  IPHWindowSave(const char *application, const char *key, IFrameWindow *frame);
  ~IPHWindowSave() override;

  // Applies the stored placement when it holds exactly ten numbers and marks
  // the object restored; false when the frame refuses it.
  bool restore();
  bool isRestored() const { return restored_; }
  // The frame's placement in the stored form; raises IAccessError (10023)
  // when the frame has none.
  IString placement() const;
  void save() const;

protected:
  bool closed(IFrameEvent &event) override;

private:
  IString application_;
  IString key_;
  IFrameWindow *frame_;
  bool restored_ = false;
};
