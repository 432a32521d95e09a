// Times one engine run over a compile and a link action and N C files, with
// an options library that answers one file a query. Writes the makefile
// records ("records") and the makefile ("makefile") of the run into the
// current folder and prints "files seconds".
#include "dezoviru_global.hpp"
#include "iph_output.hpp"
#include "mmake_batch.hpp"
#include "mu_registry.hpp"
#include "orlop_main.hpp"
#include "query_entries.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <list>
#include <string>
#include <vector>

namespace {

// Takes what follows the last dot: "src0.c" gives "c", and a name without a dot gives an empty
// string.
std::string extensionOf(const char *name) {
  const char *dot = std::strrchr(name, '.');
  return dot == nullptr ? "" : dot + 1;
}

// Compares only the first mask of each list, so "c;h;" equals "c;". Zero means equal, as zero
// means a match in queryObject.
IPH_ULONG masksEqual(const char *, const char *a, const char *b) {
  auto first = [](std::string s) { return s.substr(0, s.find(';')); };
  return first(a) == first(b) ? 0 : 1;
}

IPH_ULONG queryObject(const char *, const char *types, const char *name, const char *path) {
  // An empty path is answered with a code of its own, before the name is looked at, and so differs
  // from the 1 of a file that does not match.
  if (*path == '\0')
    return 87;
  std::string list = types;
  return list.substr(0, list.find(';')) == extensionOf(name) ? 0 : 1;
}

// The query functions are plain function pointers without a context argument, so main leaves the
// program's path here before the engine starts.
std::string linkTarget;

// Compile: the first pending file; Link: all of them, one program.
IPH_ULONG queryTarget(const char *, const char *, const char *action, TOOL_INFO *, IPH_ULONG,
                      void **, IPH_ULONG, char **cmdLine, IPH_ULONG, char **searchPath,
                      LIST_OF_SOURCE *sources, LIST_OF_TARGET **targets, LIST_OF_DEPEND **depends) {
  const bool link = std::strcmp(action, "Link") == 0;
  std::vector<std::string> names;
  // Marks the entries this answer covers and names their targets. Compile takes entry 0 alone,
  // with "src0.c" giving "src0.o"; Link takes every entry and gives the one program, so its target
  // is added after the loop.
  for (uint32_t i = 0; i < sources->count && (link || i == 0); ++i) {
    sources->entry[i].valid = 1;
    const std::string file = sources->entry[i].fileName;
    if (!link)
      names.push_back(file.substr(0, file.rfind('.')) + ".o");
  }
  sources->validCount = link ? sources->count : 1;
  if (link)
    names.push_back(linkTarget);
  // The target names lie one after another, each with its own zero byte, and ulBufferSize counts
  // those bytes too.
  std::string area;
  for (const std::string &n : names)
    area.append(n).push_back('\0');
  const char *cmd = link ? "-o prog.exe objects" : "-c %f";
  // One block holds the command, the target list and the dependency list, so the returned pointers
  // share its lifetime and must not be freed one by one. calloc's zeroes matter: the search path
  // points at the command's terminator and is an empty string, and the dependency list has no
  // entries.
  char *block = static_cast<char *>(std::calloc(1, std::strlen(cmd) + 2 + 9 + area.size() + 9));
  std::strcpy(block, cmd);
  *cmdLine = block;
  *searchPath = block + std::strlen(cmd);
  auto *list = reinterpret_cast<LIST_OF_TARGET *>(block + std::strlen(cmd) + 2);
  list->ulNumOfEntries = static_cast<IPH_ULONG>(names.size());
  list->ulBufferSize = static_cast<IPH_ULONG>(area.size());
  std::memcpy(list->cBuffer, area.data(), area.size());
  *targets = list;
  *depends = reinterpret_cast<LIST_OF_DEPEND *>(list->cBuffer + area.size() + 1);
  return 0;
}

IPH_ULONG terminate(const char *, const char *, TOOL_INFO *) { return 0; }
IString none(const char *) { return IString(); }
IString noOptions(const char *, const char *) { return IString(); }

// A front end that asks and shows nothing, so a run does not wait for a user and message output
// does not enter the measured time. Errors still go to stderr, away from the result line on
// stdout.
class QuietFrontEnd : public IPHMMake {
public:
  QuietFrontEnd() : IPHMMake("bench.pxp", IPHMMakeOptionsMgr::null(), detached) {}
  ~QuietFrontEnd() = default;
  void displayMessage(int, char *) override {}
  void displayMessage(int, IPH_ULONG, char *, IPH_BOOLEAN) override {}
  int queryUser(IPH_ULONG, char *, char *, char *) override { return 1; }
  void reportError(IPH_ULONG number, char *, char *, char *) override {
    std::fprintf(stderr, "error %lu\n", static_cast<unsigned long>(number));
  }
  void reportError(_ORLOP_ARG_RC *record, char *a, char *b, char *c) override {
    std::fprintf(stderr, "run error %lu\n", static_cast<unsigned long>(record->ulRC));
    // The base class still gets the record; this override only adds the number to stderr.
    IPHMMake::reportError(record, a, b, c);
  }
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
  void useScript(char *script) { options.genScript = script; }
};

// The pointers handed out must outlive the call. A list does not move its elements when it grows,
// whereas a growing vector would move short strings and leave earlier pointers dangling. The two
// zero bytes added here end the text and, once it is tokenized, the list of its parts.
char *text(std::list<std::string> &texts, std::string value, bool tokenize) {
  value.push_back('\0');
  value.push_back('\0');
  char *t = texts.emplace_back(std::move(value)).data();
  // Tokenizing changes the text in place, which is why each mask is stored twice, once as written
  // and once in parts.
  if (tokenize)
    MU_TokenizeList(t);
  return t;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: orlop_bench FILES SCRIPT\n");
    return 2;
  }
  const int count = std::atoi(argv[1]);
  const std::string folder = std::getenv("PWD") != nullptr ? std::getenv("PWD") : ".";
  linkTarget = folder + "/prog.exe";
  // Value-initialized, so entries not set below are null. The structure and the texts live until
  // main returns and thus outlast the engine run.
  IPHQueryEntries entries{};
  entries.masksEqual = masksEqual;
  entries.queryObject = queryObject;
  entries.queryTarget = queryTarget;
  entries.terminate = terminate;
  entries.fileOptions = noOptions;
  entries.sourceDirectories = none;
  entries.target = none;
  entries.targetParameters = none;
  iphRegisterQueryEntries(&entries);

  std::list<std::string> texts;
  ORLOP_IPH_ACTION compile{}, link{};
  compile.pszActionName = compile.pszActionTitle = text(texts, "Compile", false);
  compile.pszCommand = text(texts, "gcc", false);
  compile.pszPrjSrcMask = text(texts, "c;", false);
  compile.pszTokSrcMask = text(texts, "c;", true);
  compile.pszPrjTgtMask = text(texts, "o;", false);
  compile.pszTokTgtMask = text(texts, "o;", true);
  compile.vatActionType = ORLOP_KIND_OTHER;
  // Copies the command and the action type as well, so this has to follow the last assignment to
  // compile; only the title, name and masks are then replaced.
  link = compile;
  link.pszActionName = link.pszActionTitle = text(texts, "Link", false);
  link.pszPrjSrcMask = text(texts, "o;", false);
  link.pszTokSrcMask = text(texts, "o;", true);
  link.pszPrjTgtMask = text(texts, "exe;", false);
  link.pszTokTgtMask = text(texts, "exe;", true);
  // Built from the back, because the first node takes the address of the second. The engine gets
  // Compile first, then Link, whose source mask "o;" is Compile's target mask.
  ORLOP_ACTIONS_LIST second{&link, nullptr, nullptr, 0};
  ORLOP_ACTIONS_LIST first{&compile, nullptr, &second, 0};
  dezoviruGlobal.actionTypes = ORLOP_KIND_OTHER;

  // Both vectors get their full size at once, since the nodes keep addresses of names and of other
  // nodes, which growth would invalidate.
  std::vector<UI_FILENAME> names(static_cast<size_t>(count));
  std::vector<ORLOP_FILENAMES_LIST> nodes(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    mSetFilePath(&names[i], (folder + "/src" + std::to_string(i) + ".c").c_str());
    // Skips the folder and the slash: for "/tmp" the offset is 5, where "src0.c" begins in
    // "/tmp/src0.c".
    names[i].ulFileNameOffset = static_cast<IPH_ULONG>(folder.size() + 1);
    nodes[i] = {&names[i], i + 1 < count ? &nodes[i + 1] : nullptr, 0};
  }

  QuietFrontEnd frontEnd;
  frontEnd.useScript(argv[2]);
  IPHOutput writer;
  // The globals and the engine's own fields point to the same front end, and all are set before
  // orlopMain runs.
  dezoviruGlobal.frontEnd = &frontEnd;
  dezoviruGlobal.output = &writer;
  dezoviruSetName(dezoviruGlobal.recordExtension, ".$mm");
  dezoviruSetName(dezoviruGlobal.makefileName, "makefile");
  dezoviruSetName(dezoviruGlobal.homeDirectory, folder.c_str());
  IPHOrlop orlop;
  orlop.pMMake = &frontEnd;
  orlop.pActionsList = &first;
  // Without files there is no nodes[0] to point to, so the list is null.
  orlop.pFilesList = count > 0 ? &nodes[0] : nullptr;

  // Only the engine run is timed; building the lists before it and writing the two files after it
  // stay outside.
  const auto start = std::chrono::steady_clock::now();
  const int rc = orlop.orlopMain();
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::ofstream("records", std::ios::binary) << writer.recordText.str();
  std::ofstream("makefile", std::ios::binary) << writer.makefileText.str();
  std::printf("%d %.3f\n", count, seconds.count());
  MU_RegisteredFreeAll();
  // A failed run still writes its files and its time; only the exit status tells it apart.
  return rc == 0 ? 0 : 1;
}
