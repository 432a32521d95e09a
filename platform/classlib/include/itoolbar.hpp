// IToolBar and IToolBarButton: a strip along the top of a frame's client
// area holding buttons; a click on an enabled button is a command with its
// id at the frame. The tool bar owns its buttons.
#pragma once

#include "ifont.hpp"
#include "iframe.hpp"

#include <memory>
#include <string>
#include <vector>

class IDynamicLinkLibrary;
class IToolBarButton;
struct HBITMAP__;

class IToolBar : public IWindow {
public:
  static constexpr long height = 28;
  static constexpr long buttonSize = 24;

  IToolBar(unsigned long id, IFrameWindow *frame);
  ~IToolBar() override;

  // Takes BUTTON (made with this tool bar) and places it after the others.
  IToolBar &addAsLast(IToolBarButton *button);
  std::vector<IToolBarButton *> buttons() const;
  // Puts every button back in its place, in the order added.
  IToolBar &layOutButtons();
  // The first button with COMMANDID, or null.
  IToolBarButton *buttonWithId(unsigned long commandId) const;
  IFrameWindow *frame() const { return frame_; }
  bool handleDefault(IEvent &event) override;

private:
  IFrameWindow *frame_;
  std::vector<std::unique_ptr<IToolBarButton>> buttons_;
};

class IToolBarButton : public IWindow {
public:
  IToolBarButton(unsigned long commandId, IToolBar *toolBar, unsigned long bitmapId);
  ~IToolBarButton() override;

  unsigned long commandId() const { return commandId_; }
  unsigned long bitmapId() const { return bitmapId_; }
  // Loads bitmap BITMAPID of LIBRARY for the button; false (and the bitmap
  // kept) when the library holds none of that id.
  bool setBitmap(unsigned long bitmapId, const IDynamicLinkLibrary &library);
  HBITMAP__ *bitmap() const { return bitmap_; }
  IToolBarButton &setText(const char *text);
  std::string text() const;
  IToolBarButton &setFont(const IFont &font);
  const IFont &font() const { return font_; }
  bool handleDefault(IEvent &event) override;

private:
  IToolBar *toolBar_;
  unsigned long commandId_;
  unsigned long bitmapId_;
  HBITMAP__ *bitmap_ = nullptr;
  IFont font_;
  bool pressed_ = false;
};
