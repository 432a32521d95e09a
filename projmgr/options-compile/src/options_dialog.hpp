// The compile-options dialog: a frame on the caller's block.
#pragma once

#include "cobol_options.hpp"

#include <iframe.hpp>

namespace orxvcopt {

class PhOptsOptionsDialog : public IFrameWindow {
public:
  PhOptsOptionsDialog(COBOL_OPTIONS *defaults, COBOL_OPTIONS *options, const char *title,
                      const char *project, IWindow *owner);

  COBOL_OPTIONS *defaults() const { return defaults_; }
  COBOL_OPTIONS *options() const { return options_; }

private:
  COBOL_OPTIONS *defaults_;
  COBOL_OPTIONS *options_;
};

} // namespace orxvcopt
