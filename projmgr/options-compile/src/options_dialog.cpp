// The compile-options dialog.
#include "options_dialog.hpp"
#include "ph_act_options_util.hpp"

#include <cstring>

namespace orxvcopt {

namespace {
// The pages in notebook order: tab and status texts.
struct PageText {
  unsigned long tab, status;
};
constexpr PageText kPages[PhOptsOptionsDialog::pageCount] = {
    {1251, 1253}, {1451, 1453}, {4551, 4553}, {6551, 6553}, {5651, 5653},
    {6301, 6303}, {6801, 6803}, {7501, 7503}, {8102, 8104}};
} // namespace

PhOptsOptionsDialog::PhOptsOptionsDialog(COBOL_OPTIONS *defaultBlock, COBOL_OPTIONS *block,
                                         const char *title, const char *project, IWindow *owner)
    : IFrameWindow(2, IWindow::desktopWindow(), owner, IRectangle(), IFrameWindow::defaultStyle,
                   title != nullptr ? title : ""),
      pDefaultOptions(defaultBlock), pOptions(block), sProject(project != nullptr ? project : "") {
  buttons_ = std::make_unique<orxvopt::ButtonRow>(this, resourceText);
  notebook_ = std::make_unique<INotebook>(9, this, this);
  setClient(notebook_.get());
  for (const PageText &page : kPages)
    notebook_->addLastPage(INotebook::PageSettings(resourceText(page.tab).str().c_str()));
  const std::string view = resourceText(110).str();
  if (!view.empty())
    setTitle(((title != nullptr ? std::string(title) + " - " : std::string()) + view).c_str());
  RefreshOptions(pOptions);
  ICommandHandler::handleEventsFor(this);
  IFrameHandler::handleEventsFor(this);
  IPageHandler::handleEventsFor(notebook_.get());
}

PhOptsOptionsDialog::~PhOptsOptionsDialog() {
  IPageHandler::stopHandlingEventsFor(notebook_.get());
  IFrameHandler::stopHandlingEventsFor(this);
  ICommandHandler::stopHandlingEventsFor(this);
}

void PhOptsOptionsDialog::SaveOptions() {
  if (bShowDefaults != 0)
    std::memcpy(pOptions, pDefaultOptions, kOptionsSize);
}

void PhOptsOptionsDialog::RefreshOptions(COBOL_OPTIONS *) {}

void PhOptsOptionsDialog::storeGeometry() {
  const IRectangle place = rect();
  pOptions->ulX = static_cast<uint32_t>(place.minPoint().x());
  pOptions->ulY = static_cast<uint32_t>(place.minPoint().y());
  pOptions->ulWidth = static_cast<uint32_t>(place.size().width());
  pOptions->ulHeight = static_cast<uint32_t>(place.size().height());
}

void PhOptsOptionsDialog::close(int result) {
  dismissed_ = result;
  dismiss(result);
}

bool PhOptsOptionsDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case ok:
    SaveOptions();
    storeGeometry();
    if (CheckOptions() == 0)
      close(ok);
    return true;
  case reset:
    bShowDefaults = 0;
    RefreshOptions(pOptions);
    return true;
  case defaults:
    bShowDefaults = 1;
    RefreshOptions(pDefaultOptions);
    return true;
  case cancel:
    storeGeometry();
    close(cancel);
    return true;
  case help:
    return true;
  default:
    return false;
  }
}

// The system menu's close saves like OK but keeps the stored geometry.
bool PhOptsOptionsDialog::closed(IFrameEvent &) {
  SaveOptions();
  if (CheckOptions() == 0)
    close(ok);
  return true;
}

bool PhOptsOptionsDialog::select(IPageSelectEvent &) { return false; }

} // namespace orxvcopt
