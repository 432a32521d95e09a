// The action sections of a solution file: read into the file and project
// action collections, linked to the file types, and written back.
#include "iph_tool.hpp"

#include "iph_file.hpp"
#include "iph_solution.hpp"
#include "iph_types.hpp"

#include <iphlist.hpp>
#include <iphmsg.hpp>
#include <iphtrace.hpp>

#include <imsgbox.hpp>

#include <algorithm>

namespace {
// Turns the "FileTools::" and "ProjectTools::" sections of a solution configuration into action
// objects, and writes such objects back as sections. Each load() lists the sections with its
// prefix, reads their keys into a Settings, drops those that lack a required key and adds an
// action built from the rest. setupTypes() then links file actions to file types by name, and
// supports() relies on those links. The writeConfig() overloads leave out keys whose absence reads
// back as the default, so the reading and the writing side must change together.
constexpr const char *kToolSectionsComponent = "IPHTool";
constexpr const char *kFilePrefix = "FileTools::";
constexpr const char *kProjectPrefix = "ProjectTools::";

// One key of a section; a failed read is traced and leaves the value empty.
IString readKey(IPHProjectIO &io, IPHTrace &trace, const IString &section, const char *key,
                const char *failure) {
  try {
    return io.read(section.data(), key);
  } catch (const IException &) {
    // A null failure text marks a key that may be missing without a trace line; readSettings()
    // passes it for fgbg, target and setenv.
    if (failure != nullptr)
      trace.write(failure + section);
    return IString();
  }
}

// The settings of one action section.
struct Settings {
  // A key that could not be read is an empty string here, so the methods below decide what a
  // missing key means.
  IString title, accelerator, runmode, parm, program, helpCmd, topic, input, output, optionsDll,
      entryPoint, fgbg, target, setenv;

  // IString counts characters from 1, so index 1 is the first one: "F5" gives 'F'. An empty value
  // gives '\0', which writeConfig() takes as no accelerator.
  char acceleratorChar() const { return accelerator.isEmpty() ? '\0' : accelerator[1]; }
  // The prefix test is case-sensitive: "Mon" and "Monitored" give monitored, while "mon" or a
  // missing key gives window.
  IPHTool::RunMode runMode() const {
    return runmode.startsWith("Mon") ? IPHTool::monitored : IPHTool::window;
  }
  IPH_BOOLEAN foreground() const { return IString::upperCase(fgbg) == "FOREGROUND" ? 1 : 0; }
  // The result is 1 unless the key says NO or N, in upper or lower case, so a missing key gives 1.
  // File actions pass strip as true, which drops surrounding blanks before the comparison.
  IPH_BOOLEAN environment(bool strip) const {
    IString value = IString::upperCase(setenv);
    if (strip)
      value.strip();
    return value == "NO" || value == "N" ? 0 : 1;
  }
};

Settings readSettings(IPHProjectIO &io, IPHTrace &trace, const IString &section, bool file) {
  Settings s;
  s.title = readKey(io, trace, section, "title", "Error reading 'title' for tool :");
  s.accelerator =
      readKey(io, trace, section, "accelerator", "Error reading 'accelerator' for tool :");
  s.runmode = readKey(io, trace, section, "runmode", "Error reading 'runMode' for tool :");
  s.parm = readKey(io, trace, section, "parm", "Error reading 'parms' for tool :");
  s.program = readKey(io, trace, section, "program", "Error reading 'program' for tool :");
  s.helpCmd = readKey(io, trace, section, "helpCmd", "Error reading 'helpCmd' for tool :");
  s.topic = readKey(io, trace, section, "topic", "Error reading 'helpTopic' for tool :");
  // For project actions input, output and target stay empty. checked() must get the same file
  // flag, or it would reject them for having no source types.
  if (file) {
    s.input = readKey(io, trace, section, "input", "Error reading 'source types' for tool :");
    s.output = readKey(io, trace, section, "output", "Error reading 'target types' for tool :");
  }
  s.optionsDll = readKey(io, trace, section, "optionsDll", "Error reading 'optionsDLL' for tool :");
  s.entryPoint = readKey(io, trace, section, "entryPoint", "Error reading 'entryPoint' for tool :");
  s.fgbg = readKey(io, trace, section, "fgbg", nullptr);
  if (file)
    s.target = readKey(io, trace, section, "target", nullptr);
  s.setenv = readKey(io, trace, section, "setenv", nullptr);
  return s;
}

// Traces every failed check; true when the section gives an action.
bool checked(const Settings &s, const IString &section, bool file, const char *scope) {
  // The checks do not stop at the first fault, so a section without title and program gets two
  // trace lines in one load.
  bool usable = true;
  const auto fault = [&](const char *text) {
    IPHTrace(scope, 1, kToolSectionsComponent).write(text + section);
    usable = false;
  };
  if (s.title.isEmpty())
    fault("Title parameter is required for tool :");
  if (s.program.isEmpty())
    fault("Program parameter is required for tool :");
  if (file && s.input.isEmpty())
    fault("No source types found for tool :");
  return usable;
}

// The action sections of PREFIX in file order; empty when the list cannot be had.
std::vector<IString> actionSections(IPHSolutionConfig &solution, const char *prefix,
                                    const char *scope) {
  std::vector<IString> sections;
  IString names;
  try {
    // The names come back as one string with '\0' between them, which the cursor below splits.
    names = solution.query(nullptr);
  } catch (const IException &) {
    // A failed query counts as a solution without actions: the caller's loop runs zero times and
    // the load does not fail.
    IPHTrace(scope, 1, kToolSectionsComponent)
        .write("No application found in solution configuration file");
    return sections;
  }
  for (IPHUtilStringListCursor cursor(names, '\0'); cursor.isValid(); cursor.setToNext())
    if (IString section = cursor.current(); section.startsWith(prefix))
      sections.push_back(section);
  return sections;
}

// Erases at most one element: of two actions with the same name the later one stays, and an
// unknown name changes nothing.
template <class List> void removeFirst(List &tools, const IString &name) {
  auto found = std::find_if(tools.begin(), tools.end(),
                            [&name](const auto &tool) { return tool->name() == name; });
  if (found != tools.end())
    tools.erase(found);
}
} // namespace

IPHFileTools::IPHFileTools(IPHSolutionConfig &solution) : solution_(solution) {
  IPHTrace trace("IPHFileTools::IPHFileTools(IPHSolutionConfig&)", 3, kToolSectionsComponent);
  tools_.reserve(100);
}

IPHFileTools::~IPHFileTools() {
  IPHTrace trace("IPHFileTools::~IPHFileTools()", 3, kToolSectionsComponent);
}

// Appends to what the collection already holds, so a second call would add the same actions again.
void IPHFileTools::load() {
  const char *scope = "IPHFileTools::load()";
  IPHTrace trace(scope, 3, kToolSectionsComponent);
  for (const IString &section : actionSections(solution_, kFilePrefix, scope)) {
    const Settings s = readSettings(solution_, trace, section, true);
    if (!checked(s, section, true, scope)) {
      // A rejected file action is shown to the user as well as traced, and the loop goes on with
      // the next section. The title may itself be the missing key, in which case the inserted text
      // is empty.
      IMessageBox(nullptr)
          .setTitle(IPHMessageText(16421).data())
          .show(IPHMessageText(16420, s.title.data()).data(), IMessageBox::warning);
      continue;
    }
    // "FileTools::" has 11 characters, so the name starts at position 12: "FileTools::Linker"
    // gives "Linker". Changing kFilePrefix means changing this number.
    const IPHFileTool tool(section.subString(12), s.title, s.program, s.acceleratorChar(),
                           s.runMode(), s.helpCmd, s.topic, s.input, s.output, s.parm, s.optionsDll,
                           s.entryPoint, s.foreground(), s.target, s.environment(true));
    add(tool);
  }
}

// Stores a copy of the argument in its own heap allocation, so the returned reference stays valid
// while the vector grows, until the action is deleted.
IPHFileTool &IPHFileTools::add(const IPHFileTool &tool) {
  tools_.push_back(std::make_unique<IPHFileTool>(tool));
  return *tools_.back();
}

bool IPHFileTools::supports(const IPHFile &file) const {
  IPHTrace trace("IPHFileTools::supports(IPHFile&)", 3, kToolSectionsComponent);
  if (file.fullName().isEmpty())
    return false;
  // The types searched are those attached to the actions, which setupTypes() links; the first
  // match ends the search.
  for (const auto &tool : tools_)
    for (const IPHType *type : tool->types())
      if (type->matches(file))
        return true;
  return false;
}

// Compares each type name with the entries of each action's source types and records a match on
// both sides: the action gets the type's address, the type gets the action's id.
void IPHFileTools::setupTypes(IPHTypes *types) {
  IPHTrace trace("IPHFileTools::setupTypes(IPHTypes*)", 3, kToolSectionsComponent);
  if (types == nullptr)
    return;
  // The reference matters: addType() must get the address of the element in the list, not of a
  // loop copy that ends with the iteration.
  for (IPHType &type : types->types())
    for (const auto &tool : tools_) {
      IString input = tool->sourceTypes();
      for (IPHUtilStringListCursor cursor(input, ';'); cursor.isValid(); cursor.setToNext()) {
        const IString item = cursor.current();
        // An empty item ends the walk through this action's list; entries after it are not
        // compared.
        if (item.isEmpty())
          break;
        if (item == type.name()) {
          tool->addType(&type);
          type.addTool(tool->id());
        }
      }
    }
}

void IPHFileTools::delTool(const IString &name) {
  IPHTrace trace("IPHFileTools::delTool(const IString&)", 3, kToolSectionsComponent);
  removeFirst(tools_, name);
}

void IPHFileTools::debug() const {
  IPHTrace("", 1, "").write("Dumping File Tools");
  for (const auto &tool : tools_)
    tool->debug();
}

IPHProjectTools::IPHProjectTools(IPHSolutionConfig &solution) : solution_(solution) {
  IPHTrace trace("IPHProjectTools::IPHProjectTools(IPHSolutionConfig&)", 3, kToolSectionsComponent);
  tools_.reserve(100);
}

IPHProjectTools::~IPHProjectTools() {
  IPHTrace trace("IPHProjectTools::~IPHProjectTools()", 3, kToolSectionsComponent);
}

void IPHProjectTools::load() {
  const char *scope = "IPHProjectTools::load()";
  IPHTrace trace(scope, 3, kToolSectionsComponent);
  for (const IString &section : actionSections(solution_, kProjectPrefix, scope)) {
    const Settings s = readSettings(solution_, trace, section, false);
    // Unlike a rejected file action, a rejected project action is traced without a message box.
    if (!checked(s, section, false, scope))
      continue;
    // "ProjectTools::" has 14 characters, so the name starts at position 15. The empty string
    // fills the place of the target, a key not read for project actions.
    const IPHProjectTool tool(section.subString(15), s.title, s.program, s.acceleratorChar(),
                              s.runMode(), s.helpCmd, s.topic, s.parm, s.optionsDll, s.entryPoint,
                              s.foreground(), IString(), s.environment(false));
    add(tool);
  }
}

IPHProjectTool &IPHProjectTools::add(const IPHProjectTool &tool) {
  tools_.push_back(std::make_unique<IPHProjectTool>(tool));
  return *tools_.back();
}

void IPHProjectTools::delTool(const IString &name) {
  IPHTrace trace("IPHProjectTools::delTool(const IString&)", 3, kToolSectionsComponent);
  removeFirst(tools_, name);
}

void IPHProjectTools::debug() const {
  IPHTrace("", 1, "").write("Dumping Project Tools");
  for (const auto &tool : tools_)
    tool->debug();
}

// Writes the keys both kinds of action share. The section line must already be in the stream, so
// the two overloads below write it first.
std::ofstream &writeConfig(std::ofstream &out, const IPHTool &tool) {
  iphWriteKey(out, "title", tool.title());
  iphWriteKey(out, "program", tool.program());
  if (!tool.helpCmd().isEmpty())
    iphWriteKey(out, "helpCmd", tool.helpCmd());
  if (!tool.topic().isEmpty())
    iphWriteKey(out, "topic", tool.topic());
  if (tool.accelerator() != '\0' && tool.accelerator() != ' ')
    iphWriteKey(out, "accelerator", IString(tool.accelerator()));
  if (tool.runMode() == IPHTool::monitored)
    iphWriteKey(out, "runmode", "Mon");
  // Parameters take precedence: with parm "/c" and an options DLL both set, parm alone is written.
  if (!tool.parm().isEmpty()) {
    iphWriteKey(out, "parm", tool.parm());
  } else if (!tool.optionsDll().isEmpty()) {
    iphWriteKey(out, "optionsDll", tool.optionsDll());
    iphWriteKey(out, "entryPoint", tool.entryPoint());
  }
  // A missing setenv reads back as on, so the key is needed just for the off state.
  if (!tool.setEnvironment())
    iphWriteKey(out, "setenv", "no");
  if (tool.foreground())
    iphWriteKey(out, "fgbg", "foreground");
  return out;
}

std::ofstream &writeConfig(std::ofstream &out, const IPHFileTool &tool) {
  iphWriteSection(out, kFilePrefix + tool.name());
  // The cast selects the overload for the base class; without it the call would resolve to this
  // same function and recurse without end.
  writeConfig(out, static_cast<const IPHTool &>(tool));
  if (!tool.sourceTypes().isEmpty())
    iphWriteKey(out, "input", tool.sourceTypes());
  if (!tool.targetTypes().isEmpty())
    iphWriteKey(out, "output", tool.targetTypes());
  if (!tool.target().isEmpty())
    iphWriteKey(out, "target", tool.target());
  return out;
}

std::ofstream &writeConfig(std::ofstream &out, const IPHProjectTool &tool) {
  iphWriteSection(out, kProjectPrefix + tool.name());
  return writeConfig(out, static_cast<const IPHTool &>(tool));
}
