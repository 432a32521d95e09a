#include "prodinfo.hpp"

#include "iwindow.hpp"

#include <atomic>
#include <mutex>

namespace {
std::atomic<bool> html{false};
std::mutex callsLock;
} // namespace

bool isProductInformationHTM() { return html.load(); }

void showHTMProductInformation(int mode, IWindow *owner) {
  std::lock_guard hold(callsLock);
  productInformationCalls().push_back("showHTMProductInformation " + std::to_string(mode) + " " +
                                      std::to_string(owner ? owner->id() : 0ul));
}

void setProductInformationHTM(bool value) { html = value; }

std::vector<std::string> &productInformationCalls() {
  static std::vector<std::string> calls;
  return calls;
}
