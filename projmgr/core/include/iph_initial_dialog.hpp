// The open or create project dialog a running project manager shows when it
// is started without a project. Its choices hide it; only close() (an EXIT
// request or the project window's exit) ends it, deleting the object with its
// window. Its life is traced at level 1 ("made", "shown", "closed") so that a
// launcher's tests can follow it from another process.
#pragma once

#include <icontrol.hpp>
#include <iframe.hpp>
#include <ihandler.hpp>
#include <istring.hpp>

#include <memory>
#include <string>

class IDynamicLinkLibrary;
class IMultiCellCanvas;

class IPHInitialDialog : public IFrameWindow, public IHandler {
public:
  IPHInitialDialog();
  virtual ~IPHInitialDialog();

  // The frame shown (traced) or hidden.
  IPHInitialDialog &show(bool visible = true);
  IPHInitialDialog &setFocus();
  // Destroys the window and deletes this object.
  void close();

  virtual bool command(unsigned long id);
  virtual bool systemCommand(unsigned long id);
  bool handleOpen();
  bool handleNew();
  bool handleCancel();

  // Whether a project was opened through the dialog in this process.
  static bool projectOpened();

  bool dispatchHandlerEvent(IEvent &event) override;

  // The project file of a project window just opened: Open starts in its folder (a name
  // without one: in the folder the manager was started in).
  static void rememberProject(const IString &projectFile);
  // The folder Open starts in: the last project's, else the one the manager was started in.
  static std::string openFolder();

private:
  unsigned long nextId() { return idCounter_++; }
  // Ends the manager when the dialog goes and no project is open.
  void endIfNothingOpen();
  // Shows the dialog again once nothing else shows the manager.
  void showWhenAlone();

  unsigned long idCounter_ = 7500;
  // The project file being opened, for telling a bad environment apart.
  std::string opening_;
  std::unique_ptr<IDynamicLinkLibrary> resources_;
  IString title_;
  std::unique_ptr<IMultiCellCanvas> canvas_;
  std::unique_ptr<IBitmapControl> image_;
  std::unique_ptr<IPushButton> open_;
  std::unique_ptr<IPushButton> new_;
  std::unique_ptr<IPushButton> cancel_;
};
