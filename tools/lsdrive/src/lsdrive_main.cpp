// lsdrive: loads the editor parser plug-in, builds a document in the editor stand-in,
// runs a script of LScompCall calls and edits, and writes the document and the call log.
#include "guarded_main.hpp"
#include "outfile.hpp"
#include "pliscan.h"
#include "tessel_driver.h"
#include "workfolder.hpp"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Loads the plug-in with dlopen, opens the document and feeds script lines one by one to a Driver,
// which turns each into a call of LScompCall or a change to the document or its surroundings. The
// Driver holds the plug-in's instance, the log and the dumps across lines. Parameters and the
// search path are set before the first line; instances still open are ended before the final dump,
// and the document is closed before the plug-in is unloaded.
int usage(std::ostream &out = std::cerr, int status = 2) {
  out << "usage: lsdrive --lib PLUGIN --doc FILE [--data FILE] [--param NAME=VALUE]...\n"
         "               [--script FILE] [--dump FILE] [--log FILE] [--log-all]\n"
         "script lines:  init | term | call LINE COMMAND | edit LINE TEXT |\n"
         "               insert AFTER TEXT | cursor LINE COLUMN | flags N |\n"
         "               param NAME=VALUE | menu N | ai RESULT [NAME=VALUE]... |\n"
         "               fail OPERATION | unfail OPERATION | unchanged | dump\n";
  return status;
}

// Lets the plug-in and the data file be found beside the program whatever the current folder is;
// when the link cannot be read, the current folder serves instead.
std::string programFolder() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

// The rest of the line, without the one blank that separates it.
std::string restOf(std::istream &in) {
  // Only one blank goes, so indentation in a script text survives: "insert 3   X" has three blanks
  // after the 3 and inserts "  X" with two.
  std::string rest;
  std::getline(in, rest);
  if (!rest.empty() && rest[0] == ' ')
    rest.erase(0, 1);
  return rest;
}

// Reads are left out of the log unless --log-all is given.
bool isQuery(const std::string &entry) {
  static const std::set<std::string> queries = {
      "EditQueryText",    "EditQueryStyle",    "EditQueryClass",     "EditQueryLineNumber",
      "EditPreviousLine", "EditQueryTextMods", "EditQueryParameter", "EditQueryCursor"};
  // Without a bracket find gives npos and the whole entry is looked up, so this works both on log
  // entries with arguments and on the bare operation names given to the log filter.
  return queries.count(entry.substr(0, entry.find('('))) != 0;
}

// State that lasts from one script line to the next. call and doc have to be set before run is
// used, because it reads doc->view and calls through the pointer without checking them.
struct Driver {
  LScompCallFn call = nullptr;
  EDIT_HANDLE *doc = nullptr;
  // Passed by address with each call, so the plug-in can set or change it. A value other than null
  // is taken as an instance still to be ended.
  void *instance = nullptr;
  // Instances a later init replaced: the editor still holds them, so they end with the run.
  std::vector<void *> replaced;
  std::vector<std::string> log;
  bool logAll = false;
  // Text of the dump lines so far, put ahead of the final dump when the script has ended.
  std::string dumps;

  // Takes over the operations logged since the last time and clears the editor's list, so that
  // none is added twice.
  void collect() {
    for (const std::string &e : tessel::callLog())
      if (logAll || !isQuery(e))
        log.push_back(e);
    tessel::clearLog();
  }

  // The call has already run when its code arrives here, so collecting first puts the operations
  // it made ahead of its "=>" line. Operations from edits since the previous call are gathered
  // with them.
  void result(const std::string &what, int rc) {
    collect();
    log.push_back("=> " + what + " = " + std::to_string(rc));
  }

  // Carries out one script line and returns false only for an unknown verb. A return code from the
  // plug-in goes to the log and does not stop the script.
  bool run(const std::string &line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::string rest = restOf(in);
    if (verb.empty() || verb[0] == '#')
      return true;
    if (verb == "init") {
      if (instance)
        replaced.push_back(instance);
      result("init", call(doc, LS_CALL_INIT, doc->view, "", &instance));
    } else if (verb == "term") {
      result("term", call(doc, LS_CALL_TERM, nullptr, "", &instance));
    } else if (verb == "call") {
      std::istringstream args(rest);
      int number = 0;
      args >> number;
      std::string command = restOf(args);
      // A line number of 0 stands for no line: "call 0 ALL" passes a null target with the command
      // ALL.
      EDIT_LINE *target = number > 0 ? tessel::lineAt(doc, number) : nullptr;
      result(command, call(doc, 4, target, command.c_str(), &instance));
    } else if (verb == "edit" || verb == "insert") {
      std::istringstream args(rest);
      int number = 0;
      args >> number;
      std::string text = restOf(args);
      if (verb == "edit")
        tessel::editLine(doc, number, text);
      else
        tessel::insertLine(doc, number, text);
    } else if (verb == "cursor") {
      std::istringstream args(rest);
      int l = 0, c = 0;
      args >> l >> c;
      tessel::setCursor(doc, l, c);
    } else if (verb == "flags") {
      // Base 0 lets the script write the number in decimal, hexadecimal or octal: 16, 0x10 and 020
      // are the same.
      tessel::setViewFlags(doc, static_cast<uint32_t>(std::strtoul(rest.c_str(), nullptr, 0)));
    } else if (verb == "param") {
      setParameter(rest);
    } else if (verb == "menu") {
      tessel::setMenuResult(std::atoi(rest.c_str()));
    } else if (verb == "ai") {
      std::istringstream args(rest);
      std::string word;
      args >> word;
      uint32_t answer = static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 0));
      std::vector<std::pair<std::string, int>> set;
      while (args >> word) {
        // Each word is split at its first equals sign, so A=3 becomes the pair A and 3. Words
        // without one are passed over.
        size_t eq = word.find('=');
        if (eq != std::string::npos)
          set.emplace_back(word.substr(0, eq), std::atoi(word.c_str() + eq + 1));
      }
      tessel::setAutoIndentScript(answer, set);
    } else if (verb == "fail" || verb == "unfail") {
      tessel::setFailing(rest, verb == "fail");
    } else if (verb == "unchanged") {
      tessel::clearChanged(doc);
    } else if (verb == "dump") {
      dumps += tessel::dump(doc);
    } else {
      std::cerr << "lsdrive: unknown script line: " << line << "\n";
      return false;
    }
    return true;
  }

  // An assignment without an equals sign is ignored. The first one splits it, so A=b=c sets A to
  // b=c. The document must be open already, since its view can be the scope.
  void setParameter(const std::string &assignment) {
    size_t eq = assignment.find('=');
    if (eq == std::string::npos)
      return;
    std::string name = assignment.substr(0, eq);
    // CLASSES is read with the view as its scope.
    const void *scope = name == "CLASSES" ? static_cast<const void *>(doc->view) : nullptr;
    tessel::setParameter(scope, name, assignment.substr(eq + 1));
  }
};

// Returns 2 for wrong arguments and 1 for other failures. Up to the reading of the script a
// failure returns at once; from then on it only sets rc, so the dump and the log are still
// written.
int run(int argc, char **argv) {
  std::string lib, docPath, dataPath, scriptPath, dumpPath, logPath;
  std::vector<std::string> params;
  bool logAll = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option at the very end gets an empty value, which the checks below treat as not given.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--lib")
      lib = value();
    else if (a == "--doc")
      docPath = value();
    else if (a == "--data")
      dataPath = value();
    else if (a == "--param")
      params.push_back(value());
    else if (a == "--script")
      scriptPath = value();
    else if (a == "--dump")
      dumpPath = value();
    else if (a == "--log")
      logPath = value();
    else if (a == "--log-all")
      logAll = true;
    else if (a == "--help")
      return usage(std::cout, 0);
    else {
      std::cerr << "lsdrive: "
                << (a.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") << a << "\n";
      return usage();
    }
  }
  if (lib.empty() || docPath.empty()) {
    std::cerr << "lsdrive: --lib and --doc are needed\n";
    return usage();
  }
  // A bare name is looked for beside the program, not along the system's library path; a name with
  // a slash is left as it is.
  if (lib.find('/') == std::string::npos)
    lib = programFolder() + "/" + lib;

  // RTLD_NOW makes a missing symbol fail here and not in the middle of a script.
  void *handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::cerr << "lsdrive: " << dlerror() << "\n";
    return 1;
  }
  Driver d;
  d.logAll = logAll;
  // The log is held only to be written: none without --log, and reads only with --log-all
  // (a large document makes millions of them).
  if (logPath.empty())
    tessel::setLogText(false);
  else if (!logAll)
    tessel::setLogFilter([](const std::string &operation) { return !isQuery(operation); });
  d.call = reinterpret_cast<LScompCallFn>(dlsym(handle, "LScompCall"));
  if (!d.call) {
    std::cerr << "lsdrive: no LScompCall in " << lib << "\n";
    return 1;
  }
  d.doc = tessel::openDocumentFile(docPath);
  if (!d.doc) {
    // The editor's library says no more than that it failed: the system says why.
    const int reason = ::access(docPath.c_str(), R_OK) != 0 ? errno : 0;
    std::cerr << "lsdrive: cannot read " << docPath
              << (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string()) << "\n";
    return 1;
  }

  // The data file is looked for as qzkpprs.dat: a given one is copied into a work folder of its
  // own, which ends with the run however it ends.
  orx::WorkFolder work;
  if (!dataPath.empty()) {
    if (const int e = work.make("lsdrive_"); e != 0) {
      std::cerr << "lsdrive: cannot make a work folder in " << orx::temporary_folder() << ": "
                << std::strerror(e) << "\n";
      return 1;
    }
    std::error_code ec;
    std::filesystem::copy_file(dataPath, std::filesystem::path(work.path()) / "qzkpprs.dat",
                               std::filesystem::copy_options::overwrite_existing, ec);
    // The work folder is the only place searched, so a data file beside the program cannot take
    // the place of the given one.
    tessel::setSearchPath({work.path()});
  } else {
    tessel::setSearchPath({programFolder()});
  }
  // Waits until the document is open, because CLASSES needs its view, and comes before the script
  // so that init already finds the values.
  for (const std::string &p : params)
    d.setParameter(p);

  std::vector<std::string> script;
  if (!scriptPath.empty()) {
    std::ifstream in(scriptPath);
    if (!in) {
      std::cerr << "lsdrive: cannot read " << scriptPath << "\n";
      return 1;
    }
    in.exceptions(std::ios::badbit); // memory that runs out ends the run, not the script
    for (std::string line; std::getline(in, line);)
      script.push_back(line);
  } else {
    // Without a script the plug-in is started, called once with no line and the command ALL, and
    // ended.
    script = {"init", "call 0 ALL", "term"};
  }
  int rc = 0;
  for (const std::string &line : script)
    if (!d.run(line)) {
      rc = 1;
      break;
    }
  // Ends an instance the script left open, also when an unknown line stopped it early. It goes
  // through run, so the log shows it like a term line of the script.
  if (d.instance)
    d.run("term");
  // The loop variable is a copy, so the plug-in changes that and not the vector. These calls add
  // no "=>" line; the collect after the loop picks up the operations they made.
  for (void *instance : d.replaced)
    d.call(d.doc, LS_CALL_TERM, nullptr, "", &instance);
  d.collect();

  // Taken after the last term, so it shows whatever ending the instances did to the document.
  std::string dump = d.dumps + tessel::dump(d.doc);
  // A failed write sets rc and returns, so a dump that cannot be written does not keep the log
  // from being tried.
  auto write = [&rc](const std::string &path, const std::string &text) {
    if (orx::write_file(path, text.data(), text.size()) == 0)
      return;
    std::cerr << "lsdrive: cannot write " << path << "\n";
    rc = 1;
  };
  if (!dumpPath.empty())
    write(dumpPath, dump);
  else
    std::cout << dump;
  if (!logPath.empty()) {
    std::string log;
    for (const std::string &e : d.log)
      log += e + "\n";
    write(logPath, log);
  }
  tessel::closeDocument(d.doc);
  work.remove();
  // Comes after the last use of d.call, which points into the library and is no longer valid once
  // it is unloaded.
  dlclose(handle);
  return rc;
}

} // namespace

int main(int argc, char **argv) {
  orx::remove_pending_outputs_on_signals();
  // Memory that runs out anywhere in run ends with the program's own message and status 1, which
  // the memory-limit test checks.
  return orx::guarded_main("lsdrive", 1, [&] { return run(argc, argv); });
}
