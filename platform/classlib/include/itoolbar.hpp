// IToolBar and IToolBarButton: a strip along the top of a frame's client
// area holding buttons; a click on an enabled button is a command with its
// id at the frame. The tool bar owns its buttons. A button shows its
// bitmap, its text, or the bitmap above the text; the tool bar is as high
// as its highest button needs.
#pragma once

#include "ifont.hpp"
#include "iframe.hpp"

#include <memory>
#include <string>
#include <vector>

class IDynamicLinkLibrary;
class IToolBarButton;
struct HBITMAP__;
struct HDC__;

class IToolBar : public IWindow {
public:
  static constexpr long height = 28;
  static constexpr long buttonSize = 24;

  IToolBar(unsigned long id, IFrameWindow *frame);
  ~IToolBar() override;

  // Takes BUTTON (made with this tool bar) and places it after the others.
  IToolBar &addAsLast(IToolBarButton *button);
  std::vector<IToolBarButton *> buttons() const;
  // Puts every button back in its place, in the order added, each as wide
  // as its view needs, and makes the bar as high as the highest (its strip
  // is laid out again only when that height changes).
  IToolBar &layOutButtons();
  // Gives every button VIEW and lays them out.
  IToolBar &setButtonView(unsigned view);
  // The first button with COMMANDID, or null.
  IToolBarButton *buttonWithId(unsigned long commandId) const;
  IFrameWindow *frame() const { return frame_; }
  // Paints the bar's face.
  bool handleDefault(IEvent &event) override;

private:
  IFrameWindow *frame_;
  long strip_ = height;
  std::vector<std::unique_ptr<IToolBarButton>> buttons_;
};

class IToolBarButton : public IWindow {
public:
  enum View { bitmapView = 0, textView = 1, bitmapAndTextView = 2 };
  IToolBarButton(unsigned long commandId, IToolBar *toolBar, unsigned long bitmapId);
  ~IToolBarButton() override;

  // The bar lays its buttons out again after a change of view.
  IToolBarButton &setView(View view);
  View view() const { return view_; }
  // The size the button's view needs.
  ISize viewSize() const;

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
  // What the button shows: "bitmap N", "text" or "bitmap N above text".
  std::vector<std::string> dumpItems() const override;

private:
  void paint(HDC__ *dc);
  // The bitmap at X, Y, every other pixel in the face colour when not ENABLED.
  void drawBitmap(HDC__ *dc, long x, long y, bool enabled) const;
  IToolBar *toolBar_;
  unsigned long commandId_;
  unsigned long bitmapId_;
  HBITMAP__ *bitmap_ = nullptr;
  IFont font_;
  View view_ = bitmapView;
  bool pressed_ = false;
};
