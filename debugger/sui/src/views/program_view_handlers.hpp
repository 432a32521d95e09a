// The handlers a program view attaches to its frame: close and commands,
// focus, keys and menus; each hands its event to the view.
#pragma once

#include "views/program_view_window.hpp"
#include "windows/program_view_handler.hpp"

#include "views/source_text_page.hpp"

#include <icanvas.hpp>
#include <iframe_handler.hpp>
#include <ikeyboard.hpp>
#include <imenu_handler.hpp>
#include <inotebk.hpp>
#include <iresize.hpp>

// Turns window events into calls on the program view. Each handler class overrides the callbacks
// of its library base, passes on the part of the event the view needs and returns the view's
// answer, where true ends the event's processing. The handlers and the canvas hold plain
// references, so the view must outlive them.
class ProgramViewWindow::CloseHandler final : public IFrameHandler {
public:
  explicit CloseHandler(ProgramViewWindow &view) : view_(view) {}

protected:
  bool closed(IFrameEvent &) override { return view_.closeRequested(); }
  bool frameCommand(ICommandEvent &event) override {
    return view_.handleCommand(event.commandId());
  }

private:
  ProgramViewWindow &view_;
};

// The view's answer is false once it is open, so the focus event then travels on.
class ProgramViewWindow::FocusHandler final : public ProgramViewHandler {
public:
  explicit FocusHandler(ProgramViewWindow &view) : view_(view) {}

protected:
  bool gotFocus(FocusEvent &) override { return view_.gotFocus(); }

private:
  ProgramViewWindow &view_;
};

// Attached to the frame and also to the text controls, so the same view methods serve keys from
// either.
class ProgramViewWindow::KeyHandler final : public IKeyboardHandler {
public:
  explicit KeyHandler(ProgramViewWindow &view) : view_(view) {}

protected:
  bool virtualKeyPress(IKeyboardEvent &event) override { return view_.virtualKey(event); }
  bool characterKeyPress(IKeyboardEvent &event) override { return view_.characterKey(event); }

private:
  ProgramViewWindow &view_;
};

class ProgramViewWindow::MenuHandler final : public IMenuHandler {
public:
  explicit MenuHandler(ProgramViewWindow &view) : view_(view) {}

protected:
  bool menuShowing(IMenuEvent &event, ISubmenu &) override {
    return view_.menuShowing(event.menuItemId());
  }
  bool menuEnded(IMenuEvent &event) override { return view_.menuEnded(event.menuItemId()); }

private:
  ProgramViewWindow &view_;
};

// Attached to the notebook rather than the frame, and only when there is one.
class ProgramViewWindow::PageHandler final : public IPageHandler {
public:
  explicit PageHandler(ProgramViewWindow &view) : view_(view) {}

protected:
  bool select(IPageSelectEvent &event) override { return view_.onPageSelected(event.pageHandle()); }

private:
  ProgramViewWindow &view_;
};

// A true from the view means that it has undone the new size.
class ProgramViewWindow::ResizeHandler final : public IResizeHandler {
public:
  explicit ResizeHandler(ProgramViewWindow &view) : view_(view) {}

protected:
  bool windowResize(IResizeEvent &event) override { return view_.windowResize(event); }

private:
  ProgramViewWindow &view_;
};

// The single-cell canvas: the page in front fills it.
class ProgramViewWindow::Canvas : public ICanvas {
public:
  Canvas(ProgramViewWindow &view) : ICanvas(canvasId, &view, &view), view_(view) {}
  // Runs on each layout and stretches only the current file's page over the whole canvas; without
  // such a page nothing is moved.
  void layout() override {
    if (SourceTextPage *front = view_.page(view_.currentFile_))
      front->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(extent().width(), extent().height())));
  }

private:
  ProgramViewWindow &view_;
};
