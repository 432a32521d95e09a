// The session control window's handlers: commands, the frame's close
// request and the submenus as they open and close.
#pragma once

#include "session/session_control_frame.hpp"

#include <iframe_handler.hpp>
#include <imenu_handler.hpp>

class SessionControlFrame::Handlers {
public:
  // Attaches the three to FRAME; they leave it when destroyed.
  explicit Handlers(SessionControlFrame &frame);
  ~Handlers();

private:
  class Commands : public ICommandHandler {
  public:
    explicit Commands(SessionControlFrame &frame) : frame_(frame) {}

  protected:
    bool command(ICommandEvent &event) override;

  private:
    SessionControlFrame &frame_;
  };
  class Menus : public IMenuHandler {
  public:
    explicit Menus(SessionControlFrame &frame) : frame_(frame) {}

  protected:
    bool menuShowing(IMenuEvent &event, ISubmenu &submenu) override;
    bool menuEnded(IMenuEvent &event) override;

  private:
    SessionControlFrame &frame_;
  };
  class Closing : public IFrameHandler {
  public:
    explicit Closing(SessionControlFrame &frame) : frame_(frame) {}

  protected:
    bool closed(IFrameEvent &event) override;

  private:
    SessionControlFrame &frame_;
  };

  SessionControlFrame &frame_;
  Commands commands_;
  Menus menus_;
  Closing closing_{frame_};
};
