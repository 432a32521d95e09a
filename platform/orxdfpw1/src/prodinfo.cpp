#include "prodinfo.hpp"

#include "iwindow.hpp"

#include <atomic>
#include <mutex>

namespace {
std::atomic<bool> html{false};
std::atomic<bool> projectManager{false};
std::mutex callsLock;
} // namespace

bool isProductInformationHTM() { return html.load(); }

bool isProductInformationPHM() { return projectManager.load(); }

void showHTMProductInformation(int mode, IWindow *owner) {
  std::lock_guard hold(callsLock);
  productInformationCalls().push_back("showHTMProductInformation " + std::to_string(mode) + " " +
                                      std::to_string(owner ? owner->id() : 0ul));
}

void setProductInformationHTM(bool value) { html = value; }

void setProductInformationPHM(bool value) { projectManager = value; }

std::vector<std::string> &productInformationCalls() {
  static std::vector<std::string> calls;
  return calls;
}
