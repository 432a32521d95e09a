// ListContainerBase: the common list control of the debugger's windows, a
// container control whose help requests reach its owner as a window help
// request.
#pragma once

#include "icnrctl.hpp"
#include "icnrhdr.hpp"

class ListContainerBase : public IContainerControl {
public:
  ListContainerBase(unsigned long id, IWindow *parent, IWindow *owner,
                    const IRectangle &rectangle = IRectangle(),
                    unsigned long style = tabStop | singleSelection, unsigned long attributes = 0);
  ~ListContainerBase() override;

  unsigned long attributes() const { return attributes_; }

private:
  // Answers help on the list; every other notification goes on.
  class HelpHandler : public ICnrHandler {
  public:
    explicit HelpHandler(ListContainerBase &list) : list_(list) {}

  protected:
    bool help(ICnrEvent &event) override;

  private:
    ListContainerBase &list_;
  };

  HelpHandler handler_;
  unsigned long attributes_;
};

// The list of a dialog.
class DialogListContainer : public ListContainerBase {
public:
  using ListContainerBase::ListContainerBase;
};

// The column alignment of an engine's alignment code: 0 left, 2 right, any
// other code centred.
IContainerColumn::Alignment columnAlignmentStyle(int code);
