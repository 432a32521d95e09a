// Looking topics up in the help index and starting the matching help.
#include "help_index.hpp"
#include "orxwtrw.h"
#include "trw_trace.hpp"

#include <iphfsys.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <cstring>

namespace {
constexpr const char *kComponent = "IPHCSTNF";
constexpr size_t kLongestCommand = 1023;

} // namespace

int match(const char *topic, const char *pattern) {
  IPHTrace trace("match(const char*,const char*)", 3, kComponent);
  if (topic == nullptr || pattern == nullptr)
    return 0;
  while (*topic != '\0' && *pattern != '\0') {
    if (*pattern != '*') {
      if (*pattern++ != *topic++)
        return 0;
      continue;
    }
    if (pattern[1] == '\0')
      return 1;
    if (pattern[1] == '*') {
      // "**" stands for one literal star.
      if (*topic != '*')
        return 0;
      pattern += 2;
      ++topic;
      continue;
    }
    // A single star before a character stands for a literal star there.
    if (topic[0] != '*' || topic[1] != pattern[1])
      return 0;
    topic += 2;
    pattern += 2;
  }
  return *topic == '\0' && (*pattern == '\0' || (pattern[0] == '*' && pattern[1] == '\0')) ? 1 : 0;
}

int execute(const char *topic, const char *program, const char *parameters) {
  IPHTrace trace("execute(const char*,const char*,const char*)", 3, kComponent);
  std::string name = program;
  if (name.size() >= 3 &&
      name.find('.', name.size() - std::min<size_t>(name.size(), 4)) == std::string::npos)
    name += ".exe";
  IString fullName;
  if (IphGetFullName(IString(name), fullName, const_cast<char *>("PATH")) != 0)
    return 0;
  std::string command;
  for (const char *at = parameters; *at != '\0'; ++at)
    if (*at == '~')
      command += std::string(topic) + " ";
    else
      command += *at;
  if (command.size() > kLongestCommand) {
    trace.write("The help command is too long.");
    return 0;
  }
  return IphStartProgram(IString(), fullName, IString(command), 4, IString(), 0, 1, nullptr, 1, 0,
                         1) == 0
             ? 1
             : 0;
}

extern "C" int do_ndx_help(const char *topic, const char *extension) {
  const char *scope = "do_ndx_help(const char*,const char*)";
  IPHTrace trace(scope, 3, kComponent);
  if (topic == nullptr)
    return 0;
  try {
    char *file = nullptr, *description = nullptr, *program = nullptr, *parameters = nullptr;
    if (processFileList().find(topic, extension, file, description, program, parameters) == 0)
      return 0;
    trace.write(
        ("Executing command => \"" + std::string(program) + " " + parameters + "\".").c_str());
    return execute(topic, program, parameters);
  } catch (const IException &exception) {
    traceCaught(trace, scope, kComponent, &exception);
  } catch (...) {
    traceCaught(trace, scope, kComponent, nullptr);
  }
  return 0;
}

extern "C" int get_ndx_help(const char *topic, const char *extension, char *&fileName,
                            char *&description, char *&program, char *&parameters) {
  const char *scope = "get_ndx_help(const char*,const char*,char*&,char*&,char*&,char*&)";
  IPHTrace trace(scope, 3, kComponent);
  if (topic == nullptr)
    return 0;
  try {
    return processFileList().find(topic, extension, fileName, description, program, parameters);
  } catch (const IException &exception) {
    traceCaught(trace, scope, kComponent, &exception);
  } catch (...) {
    traceCaught(trace, scope, kComponent, nullptr);
  }
  return 0;
}

extern "C" void dump_ndx_help() {
  const char *scope = "dump_ndx_help()";
  IPHTrace trace(scope, 3, kComponent);
  try {
    processFileList().decode_all();
  } catch (const IException &exception) {
    traceCaught(trace, scope, kComponent, &exception);
  } catch (...) {
    traceCaught(trace, scope, kComponent, nullptr);
  }
}
