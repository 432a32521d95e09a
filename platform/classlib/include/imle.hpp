// IMultiLineEdit: an entry field of several lines. Lines end with "\r\n" (a
// lone "\n" also ends one); lines and positions count from 0.
#pragma once

#include "icontrol.hpp"

#include <string>

class IMultiLineEdit : public IControl {
public:
  static constexpr unsigned long readOnly = 0x0100;

  IMultiLineEdit(unsigned long id, IWindow *parent, IWindow *owner,
                 const IRectangle &rectangle = IRectangle(), unsigned long style = tabStop);
  bool isReadOnly() const { return (style_ & readOnly) != 0; }
  // Every change of the text sets the changed flag, typed or set.
  IMultiLineEdit &setText(const char *text);
  IMultiLineEdit &addAsLast(const char *text);
  bool isChanged() const { return changed_; }
  IMultiLineEdit &resetChangedFlag();

  unsigned long numberOfLines() const;
  // Line LINE without its line end; empty past the last line.
  std::string line(unsigned long line) const;
  // The cursor at the start of LINE (the last line when past it).
  IMultiLineEdit &setCursorLinePosition(unsigned long line);
  unsigned long cursorLinePosition() const;
  unsigned long cursorPosition() const { return cursor_; }
  // The first line shown (the last line when past it).
  IMultiLineEdit &setTop(unsigned long line);
  unsigned long top() const { return top_; }

  bool handleDefault(IEvent &event) override;
  std::string dumpSelection() const override;
  static constexpr long textIndent = 3;

protected:
  void paintWindow(HDC__ *dc) override;

private:
  void insert(const std::string &text);
  void erasePrevious();

  unsigned long cursor_ = 0;
  unsigned long top_ = 0;
  bool changed_ = false;
};
