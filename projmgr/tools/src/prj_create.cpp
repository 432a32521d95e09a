// Creating projects, storing and reading an action's options, and opening a
// project in the project manager.
#include "prjmenu.hpp"
#include "trw_trace.hpp"

#include <iphfsys.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace prj;

namespace {
// Backs the C functions that create a project, open it in the project manager, and store or read
// an action's options. Both create functions gather ten texts and hand them with their variable
// arguments to createProject; the others first look the project up by its file name. The bodies
// run inside guarded and yield 1 for success and 0 when the project or something else they need is
// not there. Null texts pass through this helper and count as empty.
IString text(const char *value) { return IString(value != nullptr ? value : ""); }

// The texts must be in the order vaCreate expects. COUNT has to match the number of char pointers
// actually passed, since va_arg cannot tell where the arguments end.
int createProject(const char *scope, const char *const texts[10], unsigned count, va_list *more) {
  IPHTrace trace(scope, 3, kComponent);
  std::vector<char *> entries;
  for (unsigned i = 0; i < count; ++i)
    entries.push_back(va_arg(*more, char *));
  // The closing null is not part of count: two arguments give three entries and a count of 2.
  entries.push_back(nullptr);
  return guarded(trace, scope, kComponent, [&] {
    IPHProject::vaCreate(text(texts[0]), text(texts[1]), text(texts[2]), text(texts[3]),
                         text(texts[4]), text(texts[5]), text(texts[6]), text(texts[7]),
                         text(texts[8]), text(texts[9]), count, entries.data());
    return 1;
  });
}

// A C caller can pass any integer as the scope, so it is checked before the cast to
// IPHProject::ToolScope.
bool validScope(PrjToolScope scope) { return scope == PrjProjectScope || scope == PrjFileScope; }
} // namespace

extern "C" int PrjCreateProject(const char *projectFile, const char *name, const char *type,
                                const char *target, const char *runOptions, const char *makefile,
                                const char *defaultDir, const char *dirs, unsigned int count, ...) {
  // The last two slots are the view and refresh values that PrjCreateCobolProject takes from its
  // caller; here they are fixed.
  const char *const texts[10] = {projectFile, name,       type, target, runOptions,
                                 makefile,    defaultDir, dirs, "icon", "yes"};
  va_list more;
  va_start(more, count);
  // The result is held in a variable because va_end has to run in this function before it returns.
  const int result = createProject(
      "PrjCreateProject(const char*,const char*,const char*,const char*,const char*,const "
      "char*,const char*,const char*,unsigned int,...)",
      texts, count, &more);
  va_end(more);
  return result;
}

extern "C" int PrjCreateCobolProject(const char *projectFile, const char *name, const char *type,
                                     const char *target, const char *runOptions,
                                     const char *makefile, const char *defaultDir, const char *dirs,
                                     const char *view, const char *refresh, unsigned int count,
                                     ...) {
  const char *const texts[10] = {projectFile, name,       type, target, runOptions,
                                 makefile,    defaultDir, dirs, view,   refresh};
  va_list more;
  va_start(more, count);
  const int result = createProject(
      "PrjCreateCobolProject(const char*,const char*,const char*,const char*,const char*,const "
      "char*,const char*,const char*,const char*,const char*,unsigned int,...)",
      texts, count, &more);
  va_end(more);
  return result;
}

extern "C" int PrjOpenProjectWindow(const char *projectFile) {
  const char *scope = "PrjOpenProjectWindow(const char*)";
  IPHTrace trace(scope, 3, kComponent);
  return guarded(trace, scope, kComponent, [&] {
    // The project is looked up only to confirm that it can be found; the program receives the file
    // name.
    if (!IPHProject::find(text(projectFile)))
      return 0;
    IString program;
    if (IphGetFullName(kIphProjectManagerProgram, program, const_cast<char *>("PATH")) != 0)
      return 0;
    IString parameter = text(projectFile);
    // Quotes keep a path such as "C:\My Work\a" from being split into two arguments.
    if (parameter.includes(' '))
      parameter = "\"" + parameter + "\"";
    trace.write("Executing command => \"" + program + " " + parameter + "\"");
    return IphStartProgram(IString(), program, parameter, 4, IString(), 0, 1, nullptr, 1, 0, 1) == 0
               ? 1
               : 0;
  });
}

extern "C" int PrjSetOptions(const char *projectFile, const char *action, PrjToolScope scope,
                             const char *block, unsigned int length) {
  const char *name = "PrjSetOptions(const char*,const char*,PrjToolScope,const char*,unsigned int)";
  IPHTrace trace(name, 3, kComponent);
  if (!validScope(scope))
    return 0;
  return guarded(trace, name, kComponent, [&] {
    IPHProject::Ptr project = IPHProject::find(text(projectFile));
    if (!project)
      return 0;
    // The block is taken by its length, not up to a terminator. A null block stores empty options
    // whatever the length says.
    const IString options = block != nullptr ? IString(block, length) : IString();
    project->setOptions(text(action), static_cast<IPHProject::ToolScope>(scope), options);
    return 1;
  });
}

// Hands the caller a new buffer of exactly *length bytes, without a terminating null, to be
// released with free, as PrjFreeMemory does.
extern "C" int PrjGetOptions(const char *projectFile, const char *action, PrjToolScope scope,
                             const char **block, unsigned long *length) {
  const char *name =
      "PrjGetOptions(const char*,const char*,PrjToolScope,const char**,unsigned long*)";
  IPHTrace trace(name, 3, kComponent);
  if (!validScope(scope) || block == nullptr || length == nullptr)
    return 0;
  return guarded(trace, name, kComponent, [&] {
    IPHProject::Ptr project = IPHProject::find(text(projectFile));
    if (!project)
      return 0;
    IString options;
    project->getOptions(text(action), static_cast<IPHProject::ToolScope>(scope), options);
    *length = options.length();
    // Empty options count as success but leave *block unwritten, so callers must check the length
    // before touching the block.
    if (options.length() == 0)
      return 1;
    auto *copy = static_cast<char *>(std::calloc(options.length(), 1));
    // The length has already been written at this point, so it means something only when the
    // result is 1.
    if (copy == nullptr)
      return 0;
    std::memcpy(copy, options.data(), options.length());
    *block = copy;
    return 1;
  });
}
