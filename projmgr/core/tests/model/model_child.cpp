// Child process of the project model's cross-process tests.
//   setters FILE TAG N     N times: set target and runOptions of the project
//                          FILE to TAG<i>, retrying while the file is busy
//   options FILE ACTION    stores options "ACTION-data" for the file action
// Prints "done" at the end, or "error NAME: TEXT".
#include <iphexcpt.hpp>
#include <iphprj.hpp>
#include <iphprjio.hpp>
#include <iphtrwreg.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

IPH_BOOLEAN noBuildKenning() { return 0; }

// Runs SET until it does not meet a busy file.
template <class Set> void retrying(Set set) {
  for (;;) {
    try {
      set();
      return;
    } catch (const IPHWriteError &) {
    }
  }
}

int setters(const char *file, const std::string &tag, int n) {
  IPHProject::Ptr project = IPHProject::find(file);
  for (int i = 0; i < n; ++i) {
    const IString value = (tag + std::to_string(i)).c_str();
    retrying([&] { project->target(value); });
    retrying([&] { project->runOptions(value + "-run"); });
  }
  return 0;
}

int options(const char *file, const std::string &action) {
  IPHProject::Ptr project = IPHProject::find(file);
  for (;;) {
    try {
      project->setOptions(action.c_str(), IPHProject::fileScope, (action + "-data").c_str());
      return 0;
    } catch (const IPHError &) {
    }
  }
}

} // namespace

int main(int argc, char **argv) {
  static const IPHTrwEntries entries{&noBuildKenning, nullptr, nullptr, nullptr,
                                     nullptr,         nullptr, nullptr, nullptr};
  iphRegisterTrwEntries(&entries);
  iphSetWaitScale(3);
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    int rc = 2;
    if (mode == "setters" && argc == 5)
      rc = setters(argv[2], argv[3], std::atoi(argv[4]));
    else if (mode == "options" && argc == 4)
      rc = options(argv[2], argv[3]);
    else
      std::cerr << "usage: model_child setters|options ..." << std::endl;
    if (rc == 0)
      std::cout << "done" << std::endl;
    return rc;
  } catch (const IException &e) {
    std::cout << "error " << e.name() << ": " << e.text() << std::endl;
    return 1;
  }
}
