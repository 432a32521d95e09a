// IPHWindowSave: keeps a frame's placement between runs as ten numbers
// (flags, show command, minimised x y, maximised x y, normal left top right
// bottom): in WIN.INI under a key of an application, or in a project's file
// as its position. Stored when the frame closes, applied by restore().
#pragma once

#include "iph_project.hpp"

#include <iframe.hpp>
#include <iframe_handler.hpp>
#include <istring.hpp>

class IPHWindowSave : public IFrameHandler {
public:
  // Keeps the placement in PROJECT's file.
  IPHWindowSave(const IPHProject::Ptr &project, IFrameWindow *frame);
  // Keeps the placement in WIN.INI under KEY of APPLICATION.
  IPHWindowSave(const IString &application, const IString &key, IFrameWindow *frame);
  ~IPHWindowSave() override;

  // Stores the frame's placement; raises IAccessError (10023) when it cannot
  // be read or written.
  virtual void save();
  // Applies the stored placement when it holds exactly ten words; false when
  // reading or applying it failed.
  virtual bool restore();
  virtual bool isRestored() const { return restored_; }
  // The frame's placement in the stored form; raises IAccessError (10023)
  // when the frame has none.
  IString placement() const;

protected:
  bool closed(IFrameEvent &event) override;

private:
  IString storedText() const;
  [[noreturn]] void fail() const;

  IString application_;
  IString key_;
  IFrameWindow *frame_;
  bool restored_ = false;
  IPHProject::Ptr project_;
};
