// IPHOutput: the temporary files of a run, writing texts to files and the
// makefile script run through the REXX interpreter.
#include "iph_output.hpp"

#include "dezoviru_global.hpp"
#include "mmake_batch.hpp"

#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>
#include <orxrexx.h>
#include <outfile.hpp>
#include <win32/library.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int fileNotWritten = 17388;
constexpr int scriptFailed = 17400;
constexpr IPH_ULONG dependencyFileLine = 11040;

bool exists(const std::string &name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0;
}

IPHMMake *frontEnd() { return dezoviruGlobal.frontEnd; }

// The entry NAME of a loaded library as a function of type Fn, or null.
template <typename Fn> Fn entryOf(const IDynamicLinkLibrary &library, const char *name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(library.handle(), name)));
}

// SAY output goes to the second status line; trace output is dropped.
long iphoutRxExit(long exitCode, long subfunction, unsigned char *parameters) {
  if (exitCode != RXSIO)
    return RXEXIT_NOT_HANDLED;
  if (subfunction == RXSIOSAY) {
    const RXSTRING &text = reinterpret_cast<RXSIOSAY_PARM *>(parameters)->rxsio_string;
    std::string line(text.strptr != nullptr ? text.strptr : "", text.strlength);
    if (frontEnd() != nullptr)
      frontEnd()->displayMessage(2, line.data());
    return RXEXIT_HANDLED;
  }
  return subfunction == RXSIOTRC ? RXEXIT_HANDLED : RXEXIT_NOT_HANDLED;
}

// The script's arguments: each name with its length counting the NUL.
std::vector<RXSTRING> buildArgList() {
  std::vector<const char *> names{dezoviruGlobal.scriptRecordName,
                                  dezoviruGlobal.scriptMakefileName};
  if (frontEnd() != nullptr && frontEnd()->getOptions().genDepFile == IPHOptionOn)
    names.push_back(dezoviruGlobal.scriptDependencyName);
  std::vector<RXSTRING> arguments;
  for (const char *name : names) {
    char *copy = strdup(name);
    if (copy == nullptr) {
      for (RXSTRING &a : arguments)
        std::free(a.strptr);
      ITHROW(IOutOfMemory("Error allocating REXX argument list"));
    }
    arguments.push_back(RXSTRING{std::strlen(name) + 1, copy});
  }
  return arguments;
}

void freeArgList(std::vector<RXSTRING> &arguments) {
  for (RXSTRING &a : arguments)
    std::free(a.strptr);
  arguments.clear();
}

const char *scriptName() {
  const char *name = frontEnd() != nullptr ? frontEnd()->getOptions().genScript : nullptr;
  return name != nullptr ? name : "IPHMMGEN.CMD";
}

int reportScriptFailure() {
  std::remove(dezoviruGlobal.scriptRecordName);
  if (frontEnd() != nullptr)
    frontEnd()->reportError(scriptFailed, const_cast<char *>(scriptName()),
                            const_cast<char *>(frontEnd()->getProjectName().data()), nullptr);
  return scriptFailed;
}

// Appends the file's lines, each with a line feed, then removes the file.
void readLines(const char *name, IString &text) {
  std::ifstream in(name, std::ios::binary);
  std::string all;
  for (std::string line; std::getline(in, line);)
    all.append(line).push_back('\n');
  in.close();
  text += all;
  std::remove(name);
}

// A path as a Linux user reads it.
std::string shownPath(const char *name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The folder a file goes into, in full.
std::string folderOf(const char *fileName) {
  const std::string path = shownPath(fileName);
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  char resolved[PATH_MAX];
  return ::realpath(folder.c_str(), resolved) != nullptr ? std::string(resolved) : folder;
}

// A file name as make reads it in an include line.
std::string makeName(const char *name) {
  std::string text;
  for (const char c : shownPath(name)) {
    if (c == ' ' || c == '#')
      text += '\\';
    text += c;
    if (c == '$')
      text += '$';
  }
  return text;
}

// The file, its project, and the folder with the reason it was refused.
void reportNotWritten(const char *fileName, int error) {
  if (frontEnd() == nullptr)
    return;
  const std::string where = folderOf(fileName) + ": " + std::strerror(error);
  frontEnd()->reportError(fileNotWritten, const_cast<char *>(shownPath(fileName).c_str()),
                          dezoviruGlobal.projectTitle, const_cast<char *>(where.c_str()));
}
} // namespace

IString IPHOutput::determineGoodFileName(const IString &base, const char *suffix) {
  IPHTrace trace("IPHOutput::determineGoodFileName(IString,char*)", 2, "");
  for (int digit = 0; digit <= 9; ++digit) {
    const std::string name = base.str() + std::to_string(digit) + (suffix != nullptr ? suffix : "");
    if (!exists(name))
      return name;
  }
  return IString();
}

int IPHOutput::writeFile(const char *fileName, const IString &text, int32_t *timestamp) {
  IPHTrace trace("IPHOutput::writeFile(char*,IString&,ULONG*)", 2, "");
  // A file that already holds the text is left alone: its time stamp stays,
  // so make and the stored makefile time stamp see nothing new. Only a
  // regular file is read for that: a FIFO or device is always written.
  const std::string_view wanted(text.data(), text.length());
  const bool same = [&] {
    struct stat info {};
    if (::stat(fileName, &info) != 0 || !S_ISREG(info.st_mode))
      return false;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
      return false;
    std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return have == wanted;
  }();
  if (!same) {
    // Through the platform's output file: no reader finds half a file, and a
    // link, FIFO or device stays what it is.
    orx::OutputFile out;
    int error = out.open(fileName);
    if (error == 0)
      error = out.write(wanted.data(), wanted.size());
    if (error == 0)
      error = out.commit();
    if (error != 0) {
      out.discard();
      reportNotWritten(fileName, error);
      return fileNotWritten;
    }
  }
  if (timestamp != nullptr) {
    IPHFileSystem file(IPHFileSystem::fullName(fileName), 0);
    *timestamp = file.timestamp(1);
  }
  return 0;
}

void IPHOutput::releaseInterpreter() {
  if (pRexxApiLibrary == nullptr && pRexxLibrary == nullptr)
    return;
  IPHTrace trace("IPHOutput::releaseInterpreter()", 2, "");
  try {
    if (pRexxApiLibrary != nullptr)
      if (auto shutDown = entryOf<unsigned long (*)()>(*pRexxApiLibrary, "RexxShutDownAPI"))
        shutDown();
    pRexxApiLibrary.reset();
    pRexxLibrary.reset();
  } catch (IException &exception) {
    trace.write(exception);
  } catch (...) {
    trace.write(IPHMessageText(10022));
  }
}

int IPHOutput::callRexxScript() {
  IPHTrace trace("IPHOutput::callRexxScript()", 2, "");
  releaseInterpreter();
  try {
    pRexxApiLibrary = std::make_unique<IDynamicLinkLibrary>("REXXAPI");
    pRexxLibrary = std::make_unique<IDynamicLinkLibrary>("REXX");
  } catch (IException &exception) {
    const char *text = exception.text();
    dezoviruShowError(text != nullptr ? text : "");
    return exception.errorId() != 0 ? static_cast<int>(exception.errorId()) : 31;
  } catch (...) {
    dezoviruShowError(IPHMessageText(10022).data());
    return 31;
  }
  auto registerExit =
      entryOf<decltype(&RexxRegisterExitExe)>(*pRexxApiLibrary, "RexxRegisterExitExe");
  auto deregisterExit =
      entryOf<decltype(&RexxDeregisterExit)>(*pRexxApiLibrary, "RexxDeregisterExit");
  auto start = entryOf<decltype(&RexxStart)>(*pRexxLibrary, "RexxStart");
  if (registerExit == nullptr || deregisterExit == nullptr || start == nullptr)
    return reportScriptFailure();

  std::vector<RXSTRING> arguments = buildArgList();
  const char *exitName = "IPHMMAKE";
  unsigned long registered = registerExit(exitName, iphoutRxExit, nullptr);
  if (registered == RXEXIT_NOTREG) {
    exitName = "IPHBUILD";
    registered = registerExit(exitName, iphoutRxExit, nullptr);
  }
  if (registered != RXEXIT_OK && registered != RXEXIT_DUP) {
    freeArgList(arguments);
    return reportScriptFailure();
  }
  RXSYSEXIT exits[2] = {{exitName, RXSIO}, {nullptr, RXENDLST}};
  char buffer[1024];
  RXSTRING result{sizeof buffer, buffer};
  short returnCode = 0;
  const int rc = start(static_cast<long>(arguments.size()), arguments.data(), scriptName(), nullptr,
                       nullptr, RXCOMMAND, exits, &returnCode, &result);
  if (result.strptr != buffer)
    std::free(result.strptr); // the interpreter's own block for a long result
  if (rc != 0) {
    freeArgList(arguments);
    return reportScriptFailure();
  }
  deregisterExit(exitName, nullptr);
  freeArgList(arguments);
  std::remove(dezoviruGlobal.scriptRecordName);
  return 0;
}

int IPHOutput::readInFiles() {
  IPHTrace trace("IPHOutput::readInFiles()", 2, "");
  readLines(dezoviruGlobal.scriptMakefileName, makefileText);
  const bool withDependencies =
      frontEnd() != nullptr && frontEnd()->getOptions().genDepFile == IPHOptionOn;
  if (withDependencies) {
    readLines(dezoviruGlobal.scriptDependencyName, dependencyText);
    makefileText += frontEnd()->loadString(dependencyFileLine);
    makefileText += "\"";
    makefileText += dezoviruGlobal.dependencyFileName;
    makefileText += "\"";
    // make reads it: the headers each source includes come in with it.
    makefileText += "\n-include " + makeName(dezoviruGlobal.dependencyFileName) + "\n";
  }
  return updateTargetList(makefileText.data(), makefileText.length(),
                          withDependencies ? dependencyText.data() : nullptr,
                          dependencyText.length());
}
