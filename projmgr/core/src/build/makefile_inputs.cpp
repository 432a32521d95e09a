// The fingerprint of a makefile's inputs and the driver's question whether
// the makefile on disk is still the one a run would write.
#include "makefile_inputs.hpp"

#include "dezoviru_global_options.hpp"
#include "dezoviru_meam.hpp"
#include "iph_file.hpp"
#include "iph_plain_exports.hpp"
#include "iph_project_file.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"
#include "orlop_main.hpp"

#include <iphfsys.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <windows.h>

namespace makefile_inputs {
namespace {

std::string slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

std::string inHome(const std::string &home, const std::string &name) {
  if (name.empty() || name.front() == '/')
    return name;
  return home + "/" + name;
}

// The whole file through the platform, so that a name in another case finds
// it as the project manager's own reads do; empty when it cannot be read.
std::string readWhole(const std::string &name) {
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return {};
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got != 0)
    bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// The options file's sections and fields up to its end byte, as the store reads them, without
// the run's own state (the time stamp and the last selection, which a run itself writes) and
// without the times each entry was stored at.
std::string optionsWithoutRunState(std::string_view text) {
  text = text.substr(0, text.find('\x1A'));
  std::string kept;
  bool runState = false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(at, end - at);
    at = end;
    // The file is written with either line end.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.remove_suffix(1);
    if (line.starts_with("-"))
      runState = line.find("::IPHMMake::") != std::string_view::npos;
    // Blank lines and the end-of-file mark come and go as the file is
    // written again: only sections and their fields count.
    if (runState || !(line.starts_with("-") || line.starts_with("+")) ||
        line.starts_with("+date=") || line.starts_with("+time="))
      continue;
    kept.append(line).push_back('\n');
  }
  return kept;
}

// 64-bit FNV-1a: a change of any input byte changes the line.
struct Fnv {
  uint64_t value = 14695981039346656037ULL;
  void add(std::string_view bytes) {
    for (const unsigned char c : bytes)
      value = (value ^ c) * 1099511628211ULL;
    // Field ends count, so that moving a byte between fields changes it too.
    value = (value ^ 0xFF) * 1099511628211ULL;
    const std::string length = std::to_string(bytes.size());
    for (const unsigned char c : length)
      value = (value ^ c) * 1099511628211ULL;
  }
};

// The FILES that are no TARGETS, with "/", in order.
std::vector<std::string> sourcesOf(const std::vector<std::string> &files,
                                   const std::set<std::string> &targets) {
  std::vector<std::string> sources;
  for (const std::string &file : files) {
    std::string name = slashed(file);
    if (targets.count(name) == 0)
      sources.push_back(std::move(name));
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

// True when every source is older than the time of the record file.
bool sourcesOlderThan(const std::vector<std::string> &sources, const struct stat &records) {
  const auto newer = [&](const struct stat &file) {
    return file.st_mtim.tv_sec != records.st_mtim.tv_sec
               ? file.st_mtim.tv_sec > records.st_mtim.tv_sec
               : file.st_mtim.tv_nsec >= records.st_mtim.tv_nsec;
  };
  for (const std::string &name : sources) {
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0 || newer(status))
      return false;
  }
  return true;
}

std::string head(const std::string &name, int lines) {
  std::FILE *file = std::fopen(name.c_str(), "rb");
  if (file == nullptr)
    return {};
  std::string text;
  for (int c; lines > 0 && (c = std::fgetc(file)) != EOF;) {
    text += static_cast<char>(c);
    if (c == '\n')
      --lines;
  }
  std::fclose(file);
  return text;
}

} // namespace

std::vector<std::string> sourceFiles(IPHProjectFile &project, const IPHMMakeOptions &options,
                                     const std::vector<std::string> &files) {
  IPHSolutionConfig *solution = project.project()->solution();
  IPHToolSet *tools = solution != nullptr ? solution->toolSet() : nullptr;
  if (tools == nullptr)
    return {};
  std::string masks;
  for (IPH_ULONG i = 1; i <= tools->numberOfFileTools(); ++i) {
    const IPHFileTool &tool = tools->fileToolList().element(i);
    bool chosen = false;
    for (uint16_t a = 0; a < options.actionCount && !chosen; ++a)
      chosen = strcasecmp(tool.name().data(), options.actionNames[a]) == 0;
    if (!chosen)
      continue;
    masks += tool.sourceTypes().str() + ";";
    if (XActions_Kind(tool.name().data()) == ORLOP_KIND_COMPILER)
      masks += "LinkerInBase;";
  }
  if (masks.empty() || files.empty())
    return {};
  std::vector<UIFILES_LIST> list(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    UI_FILENAME &file = list[i].File;
    const size_t length = std::min(files[i].size(), sizeof file.szFilePathName - 1);
    std::memcpy(file.szFilePathName, files[i].data(), length);
    file.szFilePathName[length] = '\0';
  }
  if (IphFilesInTypes(project.qualifiedName().data(), masks.c_str(), list.data(),
                      static_cast<IPH_ULONG>(list.size())) != 0)
    return {};
  std::vector<std::string> used;
  for (size_t i = 0; i < files.size(); ++i)
    if (list[i].fFileValidForAType != 0)
      used.push_back(files[i]);
  return used;
}

std::string optionsText(const IPHMMakeOptions &options) {
  return IPHMMakeOptionsMgr(options).dezoviruCommand(IString(), 1).str();
}

std::string makefilePath(IPHProjectFile &project) {
  const std::string setting = project.makefile().str();
  const std::string home = withoutTrailingSlash(slashed(project.home().str()));
  return inHome(home, slashed(setting.empty() ? "makefile" : setting));
}

std::string recordFilePath(IPHProjectFile &project) {
  const std::string makefile = makefilePath(project);
  const size_t slash = makefile.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = makefile.find('.', name);
  return makefile.substr(0, name) + "." + makefile.substr(name, dot - name) + ".$mm";
}

namespace {
// A target of a records line as a full name with "/".
std::string targetName(std::string_view line, const std::string &folder) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
    line.remove_suffix(1);
  if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
    line = line.substr(1, line.size() - 2);
  std::string name = slashed(std::string(line));
  if (name.starts_with("./"))
    name.erase(0, 2);
  return inHome(folder, name);
}
} // namespace

std::map<std::string, std::vector<std::string>> dependenciesOf(std::string_view records,
                                                               const std::string &home) {
  constexpr std::string_view target = ":TARGET.";
  constexpr std::string_view dependency = ":DEPENDENCY.";
  const std::string folder = withoutTrailingSlash(slashed(home));
  std::map<std::string, std::vector<std::string>> made;
  std::vector<std::string> *current = nullptr;
  bool listing = false;
  for (size_t at = 0; at < records.size();) {
    size_t end = records.find('\n', at);
    end = end == std::string_view::npos ? records.size() : end;
    std::string_view line = records.substr(at, end - at);
    at = end + 1;
    if (line.starts_with(target)) {
      line.remove_prefix(target.size());
      const bool makeOnly = line == "all" || line == "SUFFIXES";
      current = makeOnly ? nullptr : &made[targetName(line, folder)];
      listing = false;
    } else if (line.starts_with(dependency)) {
      listing = true;
    } else if (line.starts_with(":")) {
      listing = false;
      if (line.starts_with(":RULE."))
        current = nullptr;
    } else if (listing && current != nullptr && !line.empty()) {
      current->push_back(slashed(std::string(line)));
    }
  }
  return made;
}

std::string recordsIn(const std::string &path) { return readWhole(slashed(path)); }

void ageChangedTargets(std::string_view old, std::string_view current, const std::string &home) {
  if (old.empty())
    return;
  const auto before = dependenciesOf(old, home);
  for (const auto &[target, inputs] : dependenciesOf(current, home)) {
    const auto last = before.find(target);
    if (last == before.end() || last->second == inputs)
      continue;
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
      continue;
    // One second after the epoch: older than any file it is made from.
    const struct timespec times[2] = {{1, 0}, {1, 0}};
    ::utimensat(AT_FDCWD, target.c_str(), times, 0);
  }
}

std::set<std::string> targetsOf(std::string_view records, const std::string &home) {
  constexpr std::string_view tag = ":TARGET.";
  const std::string folder = withoutTrailingSlash(slashed(home));
  std::set<std::string> targets;
  for (size_t at = 0; at < records.size();) {
    size_t end = records.find('\n', at);
    end = end == std::string_view::npos ? records.size() : end;
    std::string_view line = records.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(tag))
      continue;
    line.remove_prefix(tag.size());
    targets.insert(targetName(line, folder));
  }
  return targets;
}

std::string fingerprint(IPHProjectFile &project, const std::string &options,
                        const std::vector<std::string> &files, const std::set<std::string> &targets,
                        uint32_t dependOnMakefile) {
  Fnv hash;
  hash.add(options);
  hash.add(std::to_string(dependOnMakefile));
  hash.add(readWhole(slashed(project.qualifiedName().str())));
  const IPHProject::Ptr &model = project.project();
  hash.add(optionsWithoutRunState(readWhole(slashed(model->optionFileName().str()))));
  const IString solution =
      model->solution() != nullptr ? model->solution()->fileName() : model->solutionFile();
  hash.add(readWhole(slashed(solution.str())));
  for (const std::string &name : sourcesOf(files, targets))
    hash.add(name);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash.value));
  return text;
}

bool markRecordFile(const std::string &path) {
  return ::utimensat(AT_FDCWD, slashed(path).c_str(), nullptr, 0) == 0;
}

std::string line(const std::string &fingerprint) { return "# Inputs " + fingerprint + "\n"; }

void insertLine(IString &text, const std::string &line) {
  std::string all = text.str();
  size_t at = all.find('\n');
  at = at == std::string::npos ? all.size() : all.find('\n', at + 1);
  at = at == std::string::npos ? all.size() : at + 1;
  all.insert(at, line);
  text = IString(all);
}

IPHMMakeOptions completed(const IString &project, const IPHMMakeOptions &given) {
  IPHMMakeOptionsMgr manager(project, IPHMMakeOptionsMgr::null());
  manager += IPHMMakeOptionsMgr(given);
  manager += IPHMMakeOptionsMgr(project);
  return IPHMMakeOptionsMgr::copyOptions(manager.current());
}

bool makefileIsCurrent(IPHProjectFile &project, const IPHMMakeOptions &given) {
  // The window lets the user choose: it always runs.
  if (given.display != IPHOptionOff && given.prompt != IPHOptionOff)
    return false;
  IPHMMakeOptions options = completed(project.qualifiedName(), given);
  struct Release {
    IPHMMakeOptions &options;
    ~Release() { IPHMMakeOptionsMgr::freeOptions(options); }
  } release{options};
  // Asked to make it even when unchanged, the generator always runs.
  if (options.genMakeFile != IPHOptionOn || options.genForce == IPHOptionOn ||
      options.actionCount == 0)
    return false;
  const std::string makefile = makefilePath(project);
  const IPHMeam state(project.qualifiedName());
  const uint32_t recorded = state.getTimestamp();
  if (recorded == 0)
    return false;
  // A FIFO or device holds no makefile to read back: it is always written again.
  struct stat status {};
  if (::stat(makefile.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<uint32_t>(status.st_mtime) != recorded)
    return false;
  const std::string recordFile = recordFilePath(project);
  struct stat recordStatus {};
  if (::stat(recordFile.c_str(), &recordStatus) != 0)
    return false;
  const std::string records = readWhole(recordFile);
  if (records.empty())
    return false;
  const std::string home = withoutTrailingSlash(slashed(project.home().str()));
  // The files the project listed when it was opened: its folders are not
  // read again.
  std::vector<IPHFile *> known;
  project.project()->files(known);
  std::vector<std::string> listed;
  for (const IPHFile *file : known)
    listed.push_back(file->fullName().str());
  const std::vector<std::string> files = sourceFiles(project, options, listed);
  // A run keeps the files it was given: while that selection would change
  // (the objects of the first build are new files), the run is not left out.
  IString selection;
  IPHMeam::initFileSet(selection);
  for (const std::string &file : files)
    IPHMeam::addToFileSet(selection, IString(file.c_str()));
  if (selection != state.getFileSet())
    return false;
  const std::set<std::string> targets = targetsOf(records, home);
  if (!sourcesOlderThan(sourcesOf(files, targets), recordStatus))
    return false;
  const IPHGlobalOptions global;
  const std::string expected = line(fingerprint(project, optionsText(options), files, targets,
                                                global.preferences.dependOnMakefile));
  return head(makefile, 4).find(expected) != std::string::npos;
}

} // namespace makefile_inputs
