// The compile-options dialog frame.
#include "options_dialog.hpp"

namespace orxvcopt {

PhOptsOptionsDialog::PhOptsOptionsDialog(COBOL_OPTIONS *defaults, COBOL_OPTIONS *options,
                                         const char *title, const char *, IWindow *owner)
    : IFrameWindow(2, IWindow::desktopWindow(), owner, IRectangle(), IFrameWindow::defaultStyle,
                   title != nullptr ? title : ""),
      defaults_(defaults), options_(options) {}

} // namespace orxvcopt
