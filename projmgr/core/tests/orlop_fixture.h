// Engine fixtures: actions built from type lists, a recording front end with
// scripted answers and a counting type oracle.
#pragma once

#include "dezoviru_global.hpp"
#include "mmake_batch.hpp"
#include "mu_registry.hpp"
#include "orlop_main.hpp"
#include "query_entries.hpp"

#include <climits>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orlop_test {

// Owns the texts and records of a selection.
class Selection {
public:
  ORLOP_ACTIONS_LIST *add(const std::string &title, const std::string &sources,
                          const std::string &targets, IPH_ULONG kind = ORLOP_KIND_OTHER) {
    auto &a = actions_.emplace_back();
    a.pszActionName = text(title);
    a.pszActionTitle = text(title);
    a.pszCommand = text("");
    a.pszPrjSrcMask = text(sources);
    a.pszPrjTgtMask = text(targets);
    a.pszTokSrcMask = tokens(sources);
    a.pszTokTgtMask = tokens(targets);
    if (kind == ORLOP_KIND_COMPILER) {
      a.pszPrjSrcAltMask = text(sources + "LinkerInBase;");
      a.pszPrjTgtAltMask = text(targets + "LinkerOut;");
      a.pszTokSrcAltMask = tokens(sources + "LinkerInBase;");
      a.pszTokTgtAltMask = tokens(targets + "LinkerOut;");
    }
    a.vatActionType = kind;
    auto &e = entries_.emplace_back();
    e.pAction = &a;
    if (entries_.size() > 1)
      std::prev(std::prev(entries_.end()))->pNext = &e;
    dezoviruGlobal.actionTypes |= kind;
    return &e;
  }
  ORLOP_ACTIONS_LIST *head() { return entries_.empty() ? nullptr : &entries_.front(); }
  ORLOP_ACTIONS_LIST *entry(size_t i) { return &*std::next(entries_.begin(), i); }
  ORLOP_ACTION_TOKEN *token(size_t i) { return entry(i)->pActTok; }

private:
  char *text(const std::string &s) {
    auto &buffer = texts_.emplace_back(s.begin(), s.end());
    buffer.push_back('\0');
    buffer.push_back('\0');
    return buffer.data();
  }
  char *tokens(const std::string &s) {
    char *t = text(s);
    MU_TokenizeList(t);
    return t;
  }
  std::list<std::vector<char>> texts_;
  std::list<ORLOP_IPH_ACTION> actions_;
  std::list<ORLOP_ACTIONS_LIST> entries_;
};

// Types are equal when the two lists share a name; every question is counted.
struct TypeOracle {
  static inline std::map<std::pair<std::string, std::string>, int> asked;
  static inline std::string project;
  static std::vector<std::string> split(const char *list) {
    std::vector<std::string> names;
    std::stringstream in(list);
    for (std::string name; std::getline(in, name, ';');)
      if (!name.empty())
        names.push_back(name);
    return names;
  }
  static IPH_ULONG masksEqual(const char *p, const char *a, const char *b) {
    project = p;
    ++asked[{a, b}];
    for (const std::string &x : split(a))
      for (const std::string &y : split(b))
        if (x == y)
          return 0;
    return 1;
  }
  static IPHQueryEntries table() {
    IPHQueryEntries e{};
    e.masksEqual = masksEqual;
    return e;
  }
  static inline const IPHQueryEntries entries = table();
};

// A front end that records what it is told and answers from a script.
class RecordingFrontEnd : public IPHMMake {
public:
  RecordingFrontEnd() : IPHMMake("c:\\work\\p.pxp", IPHMMakeOptionsMgr::null(), detached) {}
  ~RecordingFrontEnd() = default;

  int queryUser(IPH_ULONG number, char *i1, char *i2, char *i3) override {
    questions.push_back(std::to_string(number) + "|" + (i1 ? i1 : "") + "|" + (i2 ? i2 : "") + "|" +
                        (i3 ? i3 : ""));
    if (answers.empty())
      return 0;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void reportError(IPH_ULONG number, char *i1, char *, char *i3) override {
    reports.push_back(std::to_string(number) + "|" + (i1 ? i1 : ""));
    thirdInserts.push_back(i3 ? i3 : "");
  }
  void reportError(_ORLOP_ARG_RC *record, char *t1, char *t2, char *t3) override {
    recordReports.push_back(std::to_string(record->ulRC) + "|" +
                            (record->pszInsert1 ? record->pszInsert1 : "") + "|" +
                            (record->pszInsert2 ? record->pszInsert2 : "") + "|" +
                            (record->pszInsert3 ? record->pszInsert3 : ""));
    IPHMMake::reportError(record, t1, t2, t3);
  }
  void displayMessage(int line, char *text) override {
    status.push_back(std::to_string(line) + ":" + (text ? text : ""));
  }
  void displayMessage(int line, IPH_ULONG number, char *insert, IPH_BOOLEAN) override {
    status.push_back(std::to_string(line) + ":#" + std::to_string(number) + (insert ? insert : ""));
  }
  void setAsRunning(int32_t running) override { runningCalls.push_back(running); }
  void setScript(char *script) { options.genScript = script; }
  void setGenDepFile(IPHCommandOption value) { options.genDepFile = value; }
  int32_t run() override { return 0; }
  int32_t buildLists(_ORLOP_ACTIONS_LIST **, _ORLOP_FILENAMES_LIST **, IString *,
                     IString *) override {
    return 0;
  }
  int32_t loadFiles() override { return 0; }
  int32_t loadSettings() override { return 1; }
  int32_t refreshProject() override { return 0; }
  int32_t saveFiles() override { return 0; }
  int32_t saveSettings() override { return 1; }
  void setProjectName(char *) override {}
  int32_t startOrlop() override { return 0; }
  using IPHMMake::startOrlop;

  std::vector<std::string> questions;
  std::vector<std::string> reports;
  std::vector<std::string> thirdInserts;
  std::vector<std::string> recordReports;
  std::vector<std::string> status;
  std::vector<int32_t> runningCalls;
  std::deque<int> answers;
};

// Sets up the process record, the oracle and the front end for one test.
struct EngineScope {
  EngineScope() {
    dezoviruGlobal.actionTypes = 0;
    dezoviruGlobal.stopRequested = 0;
    TypeOracle::asked.clear();
    iphRegisterQueryEntries(&TypeOracle::entries);
    dezoviruSetName(longProjectName, "c:\\work\\p.pxp");
    bw = &frontEnd;
    orlop.pMMake = &frontEnd;
  }
  ~EngineScope() {
    MU_RegisteredFreeAll();
    iphRegisterQueryEntries(nullptr);
    bw = nullptr;
  }
  // Builds the graph from the selection's first entry.
  int grow(Selection &selection) {
    root = static_cast<ORLOP_ACTION_TOKEN *>(MU_RegisteredMalloc(sizeof(ORLOP_ACTION_TOKEN)));
    return orlop.makeOrlop(root, selection.head());
  }
  RecordingFrontEnd frontEnd;
  IPHOrlop orlop;
  ORLOP_ACTION_TOKEN *root = nullptr;
};

// A fresh folder below the test's temporary folder, the working folder while it lives.
struct WorkFolder {
  explicit WorkFolder(const std::string &stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "_XXXXXX")).string();
    folder = mkdtemp(pattern.data());
    getcwd(previous, sizeof previous);
    chdir(folder.c_str());
  }
  ~WorkFolder() {
    chdir(previous);
    std::filesystem::remove_all(folder);
  }
  std::string folder;
  char previous[PATH_MAX] = {};
};

// The text of a file under tests/golden/.
inline std::string golden(const char *name) {
  std::ifstream in(std::string(std::getenv("ORX_SOURCE_DIR")) + "/projmgr/core/tests/golden/" +
                   name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace orlop_test
