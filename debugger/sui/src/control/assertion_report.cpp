// The assertion report: a message box over the desktop, nothing more.
#include "services/assertion_report.hpp"

#include <imsgbox.hpp>

#include <string>

void reportAssertion(const char *expression, const char *source, int line) {
  const std::string title = std::string("Assert - ") + (expression != nullptr ? expression : "");
  const std::string text = std::string("FileName:  ") + (source != nullptr ? source : "") +
                           "\nLineNumber:  " + std::to_string(line);
  IMessageBox box(nullptr);
  box.setTitle(title.c_str());
  box.show(text.c_str(), IMessageBox::warning);
}
