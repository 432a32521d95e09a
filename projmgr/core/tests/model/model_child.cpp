// Child process of the project model's cross-process tests.
//   setters FILE TAG N     N times: set target and runOptions of the project
//                          FILE to TAG<i>, retrying while the file is busy
//   options FILE ACTION    stores options "ACTION-data" for the file action
//   lock NAME MARKER       holds the named lock NAME, says "ready", and on a
//                          line of input writes the file MARKER, then releases
//   walklock FILE MARKER   the same with the build lock of the project FILE
//   trylock FILE           prints "busy" when another process holds the build
//                          lock of the project FILE, else "free"
//   environment FILE       prints the number of environment entries of the
//                          project FILE, and again after a line of input
//   rewrite SOLUTION       loads the solution file, writes it, says "ready"
//                          and writes it again and again until it is killed
// Prints "done" at the end, or "error NAME: TEXT".
#include <iph_project.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>
#include <iph_walker.hpp>
#include <iphexcpt.hpp>
#include <iphprjio.hpp>
#include <iphsem.hpp>
#include <iphtrwreg.hpp>

#include <fstream>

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

// Says "ready", waits for a line, then writes MARKER.
void holdUntilAsked(const char *marker) {
  std::cout << "ready" << std::endl;
  std::string line;
  std::getline(std::cin, line);
  std::ofstream(marker) << "released";
}

int lock(const char *name, const char *marker) {
  IPHUtilMutexSem lock{IString(name)};
  lock.request(-1);
  holdUntilAsked(marker);
  lock.release();
  return 0;
}

int walkLock(const char *file, const char *marker) {
  IPHProjectWalker walker(IPHProject::find(file));
  walker.lock();
  holdUntilAsked(marker);
  walker.unlock();
  return 0;
}

int tryLock(const char *file) {
  IPHProject::Ptr project = IPHProject::find(file);
  IPHUtilMutexSem lock{IPHFileSystem(project->projectFile(), 1).fileName()};
  try {
    lock.request(0);
  } catch (const IPHSemaphoreTimeout &) {
    std::cout << "busy" << std::endl;
    return 0;
  }
  lock.release();
  std::cout << "free" << std::endl;
  return 0;
}

int environment(const char *file) {
  IPHProject::Ptr project = IPHProject::find(file);
  std::cout << project->environment().size() << std::endl;
  std::string line;
  std::getline(std::cin, line);
  std::cout << project->environment().size() << std::endl;
  return 0;
}

int rewrite(const char *file) {
  IPHSolutionConfig solution(file, 1);
  if (!solution.loaded())
    return 1;
  solution.writeConfigFile();
  std::cout << "ready" << std::endl;
  for (;;)
    solution.writeConfigFile();
}

// Runs PROGRAM with PARM as a project action in DIRECTORY and waits for it.
int runAction(const char *file, const char *program, const char *parm, const char *directory) {
  IPHProject::Ptr project = IPHProject::find(file);
  IPHProjectTool action("Run", "Run", program, 'R', IPHTool::window, "", "", parm, "", "", 0, "",
                        0);
  IPH_ULONG rc = 0;
  action.run(project, directory, IString(), &rc);
  return static_cast<int>(rc);
}

} // namespace

int main(int argc, char **argv) {
  static const IPHTrwEntries entries{&noBuildKenning, nullptr, nullptr, nullptr,
                                     nullptr,         nullptr, nullptr, nullptr};
  iphRegisterTrwEntries(&entries);
  // Shortened waits, unless the test asks for the waits in use ("100").
  const char *scale = std::getenv("ORX_MODEL_WAIT_SCALE");
  iphSetWaitScale(scale != nullptr ? static_cast<IPH_ULONG>(std::atoi(scale)) : 3);
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    int rc = 2;
    if (mode == "setters" && argc == 5)
      rc = setters(argv[2], argv[3], std::atoi(argv[4]));
    else if (mode == "lock" && argc == 4)
      rc = lock(argv[2], argv[3]);
    else if (mode == "walklock" && argc == 4)
      rc = walkLock(argv[2], argv[3]);
    else if (mode == "trylock" && argc == 3)
      rc = tryLock(argv[2]);
    else if (mode == "environment" && argc == 3)
      rc = environment(argv[2]);
    else if (mode == "rewrite" && argc == 3)
      rc = rewrite(argv[2]);
    else if (mode == "run" && argc == 6)
      rc = runAction(argv[2], argv[3], argv[4], argv[5]);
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
