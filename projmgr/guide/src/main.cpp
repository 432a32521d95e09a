// plisguide: leads the user through the kind, location and program name of
// a new PL/I project and creates it.
#include "guide_texts.hpp"
#include "kenguide_book.hpp"
#include "project_page.hpp"

#include <iapp.hpp>
#include <iexcept.hpp>
#include <ihandler.hpp>
#include <imsgbox.hpp>
#include <iphshow.hpp>
#include <itrace.hpp>

#include <windows.h>

#include <cstring>
#include <iostream>

namespace {
// The message loop ends with the book: closed by Finish or Esc, it leaves
// nothing to wait for.
class EndWithBook : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override {
    if (event.eventId() == WM_DESTROY)
      IApplication::current().exit();
    return false;
  }
};
} // namespace

int main(int argc, char **argv) {
  static const char usage[] =
      "Usage: plisguide\n"
      "Creates a PL/I project step by step: its kind, its location and names, and\n"
      "the program it builds; Finish creates it and opens it in the project manager.\n";
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << usage;
    return 0;
  }
  // The guide asks for everything in its pages: an argument is a mistake, not ignored.
  if (argc > 1) {
    std::cerr << "plisguide: unexpected argument " << argv[1] << "\n" << usage;
    return 2;
  }
  ITrace scope("main(int,char**,char**)");
  try {
    ICurrentApplication &application = IApplication::current();
    application.setArgs(argc, argv);
    application.setUserResourceLibrary(languageLibraryName());
    setGuideLanguage(&application.userResourceLibrary());
    KenGuideBook book(1502, IWindow::desktopWindow());
    EndWithBook end;
    end.handleEventsFor(&book);
    book.show();
    // The first page's list takes the keys from the start.
    book.projectPage().focusProjectList();
    IPHExceptionHandler2 handler(&book);
    IWindow::ExceptionFn *previous = IWindow::setExceptionFunction(&handler);
    application.run();
    IWindow::setExceptionFunction(previous);
    end.stopHandlingEventsFor(&book);
    setGuideLanguage(nullptr);
    return 0;
  } catch (const IException &error) {
    const char *text = error.text(0) != nullptr ? error.text(0) : "";
    std::cerr << "plisguide: " << text << "\n";
    IMessageBox(IWindow::desktopWindow()).show(text, IMessageBox::catastrophic);
  } catch (...) {
    IMessageBox(IWindow::desktopWindow())
        .show("Error: An unknown exception occurred.", IMessageBox::catastrophic);
  }
  return -1;
}
