// The guide's frame: a notebook of pages over a row of Back, Next, Help,
// Cancel and Finish, kept in step with the top page.
#pragma once

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <ifont.hpp>
#include <ikeyboard.hpp>
#include <imenu_handler.hpp>
#include <inotebk.hpp>
#include <istring.hpp>

#include <memory>

class GuidePage;

// A push button whose default emphasis can move.
class GuideButton : public IPushButton {
public:
  using IPushButton::IPushButton;
  void setDefault(bool on);
};

class GuideBook : public IFrameWindow,
                  public ICommandHandler,
                  public IKeyboardHandler,
                  public IPageHandler {
public:
  enum ButtonId : unsigned long {
    cancelId = 24511,
    nextId = 24513,
    backId = 24515,
    helpId = 24517,
    finishId = 24519
  };

  GuideBook(unsigned long resourceId, IWindow *owner);
  ~GuideBook() override;

  virtual unsigned long pageCount() const;
  unsigned long addFirstPage(GuidePage *page, unsigned long tabTextId);
  unsigned long addLastPage(GuidePage *page, unsigned long tabTextId);
  void removePage(unsigned long page);
  void turnToPage(unsigned long page);
  unsigned long topPage() const { return notebook->topPage(); }
  // Back, Next and the default emphasis from the top page; false when the
  // notebook is empty.
  bool updateButtons();
  void enableFinish();
  void disableFinish();
  IString stepPrefix(unsigned long page) const;
  void showStepHeader(unsigned long page);

  INotebook &book() { return *notebook; }
  GuideButton &button(ButtonId id);

protected:
  bool command(ICommandEvent &event) override;
  // The system menu's commands (the frame's close request among them).
  bool systemCommand(ICommandEvent &event);
  bool virtualKeyPress(IKeyboardEvent &event) override;
  bool select(IPageSelectEvent &event) override;
  // Closes the frame without asking the application to exit first.
  void closeFrame();

  std::unique_ptr<IMultiCellCanvas> canvas;
  std::unique_ptr<INotebook> notebook;
  std::unique_ptr<GuideButton> backButton;
  std::unique_ptr<GuideButton> nextButton;
  std::unique_ptr<GuideButton> helpButton;
  std::unique_ptr<GuideButton> cancelButton;
  std::unique_ptr<GuideButton> finishButton;
  IFont buttonFont;

private:
  // Hands the frame's system commands to systemCommand.
  class SystemCommands : public IHandler {
  public:
    explicit SystemCommands(GuideBook &book) : book_(book) {}
    bool dispatchHandlerEvent(IEvent &event) override;

  private:
    GuideBook &book_;
  };

  unsigned long addPage(GuidePage *page, unsigned long tabTextId, bool first);
  SystemCommands systemCommands_{*this};
  bool closing_ = false;
};
