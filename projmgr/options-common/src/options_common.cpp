// The options libraries' shared helpers.
#include "options_common.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <iexcept.hpp>
#include <iframe.hpp>
#include <imsgbox.hpp>
#include <iwindow.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace orxvopt {

bool KeptLibrary::load(const char *name) {
  try {
    library = std::make_unique<IDynamicLinkLibrary>(name);
    return true;
  } catch (const IException &) {
    return false;
  }
}

IString KeptLibrary::text(unsigned long id) const {
  if (!library)
    return IString();
  try {
    return library->loadString(id);
  } catch (const IException &) {
    return IString();
  }
}

void showMessageBox(IWindow *owner, const IString &title, const IString &text) {
  IMessageBox box(owner);
  box.setTitle(title.str().c_str());
  box.show(text.str().c_str(), IMessageBox::okButton | IMessageBox::moveable);
}

ButtonRow::ButtonRow(IFrameWindow *frame, const std::function<IString(unsigned long)> &text) {
  canvas = std::make_unique<ISetCanvas>(8, frame, frame);
  for (unsigned long id = 3; id <= 7; ++id) {
    buttons.push_back(std::make_unique<IPushButton>(
        id, canvas.get(), frame, IRectangle(),
        IControl::tabStop | (id == 3 ? IPushButton::defaultButton : 0)));
    buttons.back()->setText(text(300 + 10 * (id - 3)).str().c_str());
  }
  frame->addExtension(canvas.get(), IFrameWindow::belowClient, canvas->minimumSize().height());
}

ButtonRow::~ButtonRow() = default;

IWindow *ownerOf(IPH_HWND hwnd) {
  IWindow *window = IWindow::windowWithHandle(static_cast<HWND__ *>(hwnd));
  return window != nullptr ? window : IWindow::desktopWindow();
}

IWindow *windowPtrFromHandle(IPH_HWND hwnd) {
  if (hwnd == nullptr)
    return IWindow::desktopWindow();
  if (IWindow *window = IWindow::windowWithHandle(static_cast<HWND__ *>(hwnd)))
    return window;
  try {
    return new IWindow(static_cast<HWND__ *>(hwnd)); // owned by the caller
  } catch (const IException &) {
    return nullptr;
  }
}

std::string_view stripped(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string upperCase(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

IString unqualifiedName(const IString &name) {
  const std::string text = name.str();
  const size_t slash = text.rfind('\\');
  return slash == std::string::npos ? name : IString(text.substr(slash + 1));
}

IString pathOf(const IString &name) {
  const std::string text = name.str();
  const size_t slash = text.rfind('\\');
  return slash == std::string::npos ? IString() : IString(text.substr(0, slash));
}

IString fileNameOf(const IString &name) {
  const std::string file = unqualifiedName(name).str();
  return IString(file.substr(0, file.rfind('.')));
}

int holdsPercentAZ(const IString &text) {
  const std::string up = upperCase(text.str());
  return up.find("%A") != std::string::npos && up.find("%Z") != std::string::npos ? 1 : 0;
}

IString sourceMaskOf(const _IPH_ACTION *action) {
  if (action == nullptr || action->pszSrcTypes == nullptr)
    return IString();
  return IString(action->pszSrcTypes);
}

SOURCE_MASK_LIST sourceMasks(const _IPH_ACTION *action) {
  std::string text = sourceMaskOf(action).str();
  std::replace(text.begin(), text.end(), '\n', ' ');
  SOURCE_MASK_LIST masks;
  std::istringstream words(text);
  for (std::string word; words >> word;)
    masks.insert(word);
  return masks;
}

int inSourceMask(const SOURCE_MASK_LIST &masks, const char *project, const IString &file,
                 const IString &path) {
  const std::string folder = path.str() + "\\";
  for (const std::string &mask : masks)
    if (IphQueryObject(project, mask.c_str(), file.str().c_str(), folder.c_str()) == 0)
      return 1;
  return 0;
}

} // namespace orxvopt
