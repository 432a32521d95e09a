// Actions of a solution: read, numbered, found, typed and written back.
#include "iphtool.hpp"

#include "iphfile.hpp"
#include "iphsoln.hpp"
#include "iphtype.hpp"

#include <iphlist.hpp>
#include <iphtrace.hpp>

#include <algorithm>
#include <atomic>

namespace {
constexpr const char *kComponent = "IPHTool";
// Shared by file and project tools, so an id alone tells which tool is meant, across both lists.
std::atomic<IPH_ULONG> nextId{1};

IString upperStripped(const IString &text) {
  IString copy = IString::upperCase(text);
  return copy.strip();
}

// The key of SECTION, empty when it cannot be read.
IString keyOf(IPHProjectIO &io, const IString &section, const char *key) {
  // A key that cannot be read counts as an empty one, so load() can ask for optional keys without
  // handling exceptions itself.
  try {
    return io.read(section.data(), key);
  } catch (const IException &) {
    return IString();
  }
}

template <class Tool, class List>
void loadTools(IPHProjectIO &io, const IString &sections, const char *prefix, List &list,
               bool needsInput) {
  IPHTrace trace("IPHToolSet::load()", 3, kComponent);
  IString names = sections;
  for (IPHUtilStringListCursor cursor(names, '\0'); cursor.isValid(); cursor.setToNext()) {
    const IString section = cursor.current();
    if (!section.startsWith(prefix))
      continue;
    // The required keys are checked in the order title, program, input, and only the first one
    // missing is traced. Input is asked for file tools only.
    const char *missing = nullptr;
    if (keyOf(io, section, "title").isEmpty())
      missing = "Title parameter is required for tool :";
    else if (keyOf(io, section, "program").isEmpty())
      missing = "Program parameter is required for tool :";
    else if (needsInput && keyOf(io, section, "input").isEmpty())
      missing = "No source types found for tool :";
    // One incomplete section costs only its own tool; the loop goes on with the next.
    if (missing != nullptr) {
      trace.write(missing + section);
      continue;
    }
    // Positions in an IString count from 1: "FileTools::" has 11 characters, so for
    // "FileTools::Compile" the name starts at 12 and is "Compile".
    auto tool = std::make_unique<Tool>(section.subString(IString(prefix).length() + 1));
    // The result can be ignored, because the keys it depends on were checked above.
    tool->load(io, section);
    list.push_back(std::move(tool));
  }
}
} // namespace

IPHTool::IPHTool(ToolType type, const IString &name)
    : type_(type), id_(nextId.fetch_add(1)), name_(name) {}

// The copy keeps the id of its source and draws no new one from the counter.
IPHTool::IPHTool(const IPHTool &other) = default;

IPHTool::~IPHTool() = default;

// Tools made after this count from 1 again, so ids are unique only among tools made between two
// resets.
void IPHTool::resetIdCounter() { nextId.store(1); }

bool IPHTool::load(IPHProjectIO &io, const IString &section) {
  title_ = keyOf(io, section, "title");
  const IString accelerator = keyOf(io, section, "accelerator");
  // Only the first character counts; an empty value or a leading blank means no accelerator,
  // stored as 0.
  accelerator_ = accelerator.isEmpty() || accelerator[1] == ' ' ? 0 : accelerator[1];
  monitored_ = keyOf(io, section, "runmode").startsWith("Mon");
  parm_ = keyOf(io, section, "parm");
  program_ = keyOf(io, section, "program");
  helpCmd_ = keyOf(io, section, "helpCmd");
  topic_ = keyOf(io, section, "topic");
  optionsDll_ = keyOf(io, section, "optionsDll");
  entryPoint_ = keyOf(io, section, "entryPoint");
  // Case and surrounding blanks do not matter here, so " Foreground " is taken too; anything else
  // means background.
  foreground_ = upperStripped(keyOf(io, section, "fgbg")) == "FOREGROUND";
  const IString setenv = upperStripped(keyOf(io, section, "setenv"));
  // On unless the file says "no" or "n" in any case, so a missing key leaves it on.
  setEnv_ = !(setenv == "NO" || setenv == "N");
  if (type_ == fileTool)
    target_ = keyOf(io, section, "target");
  return !title_.isEmpty() && !program_.isEmpty();
}

bool IPHTool::supports(const IPHFile &) const {
  IPHTrace trace("IPHTool::supports(IPHFile&) const", 3, kComponent);
  return true;
}

void IPHTool::debug() const {
  IPHTrace trace("IPHTool::debug() const", 1, kComponent);
  trace.write("Tool name(" + name_ + ") id(" + IString(id_) + ") title(" + title_ + ") program(" +
              program_ + ") parm(" + parm_ + ")");
}

// Title and program are written in every case, since loadTools() refuses a section without them.
// The rest is written only where it differs from what load() assumes for a missing key, so a tool
// reads back with the same settings.
void IPHTool::writeCommon(std::ofstream &out) const {
  iphWriteKey(out, "title", title_);
  iphWriteKey(out, "program", program_);
  if (!helpCmd_.isEmpty())
    iphWriteKey(out, "helpCmd", helpCmd_);
  if (!topic_.isEmpty())
    iphWriteKey(out, "topic", topic_);
  if (accelerator_ != 0 && accelerator_ != ' ')
    iphWriteKey(out, "accelerator", IString(accelerator_));
  if (monitored_)
    iphWriteKey(out, "runmode", "Mon");
  if (!parm_.isEmpty())
    iphWriteKey(out, "parm", parm_);
  // The entry point is kept only together with its library; without optionsDll it is not written.
  if (!optionsDll_.isEmpty()) {
    iphWriteKey(out, "optionsDll", optionsDll_);
    iphWriteKey(out, "entryPoint", entryPoint_);
  }
  if (foreground_)
    iphWriteKey(out, "fgbg", "foreground");
  if (!target_.isEmpty())
    iphWriteKey(out, "target", target_);
  // Only the "off" state needs a key, as load() takes a missing one for "on".
  if (!setEnv_)
    iphWriteKey(out, "setenv", "no");
}

// The type pointers are copied as they are, so both tools refer to the same IPHType objects.
IPHFileTool::IPHFileTool(const IPHFileTool &other)
    : IPHTool(other), input_(other.input_), output_(other.output_), types_(other.types_) {}

IPHFileTool::~IPHFileTool() = default;

bool IPHFileTool::load(IPHProjectIO &io, const IString &section) {
  input_ = keyOf(io, section, "input");
  output_ = keyOf(io, section, "output");
  return IPHTool::load(io, section) && !input_.isEmpty();
}

// One matching type is enough. While no types are linked the list is empty and the answer is false
// for every file, so setupTypes() has to come first.
bool IPHFileTool::supports(const IPHFile &file) const {
  IPHTrace trace("IPHTool::supports(IPHFile&) const", 3, kComponent);
  return std::any_of(types_.begin(), types_.end(),
                     [&file](const IPHType *type) { return type->matches(file); });
}

IString IPHFileTool::srcFileMasks(const IPHSolutionConfig &solution) const {
  return IPHType::fileMasks(solution, input_);
}

IString IPHFileTool::tgtFileMasks(const IPHSolutionConfig &solution) const {
  return IPHType::fileMasks(solution, output_);
}

std::ofstream &writeConfig(std::ofstream &out, const IPHProjectTool &tool) {
  // The prefix must stay the one that the IPHToolSet constructor passes to loadTools(), or the
  // section is not found when the solution is read again.
  iphWriteSection(out, "ProjectTools::" + tool.name());
  tool.writeCommon(out);
  return out;
}

std::ofstream &writeConfig(std::ofstream &out, const IPHFileTool &tool) {
  iphWriteSection(out, "FileTools::" + tool.name());
  tool.writeCommon(out);
  if (!tool.input_.isEmpty())
    iphWriteKey(out, "input", tool.input_);
  if (!tool.output_.isEmpty())
    iphWriteKey(out, "output", tool.output_);
  return out;
}

IPHToolSet::IPHToolSet(IPHSolutionConfig &solution, int empty) : solution_(solution) {
  IPHTrace trace("IPHToolSet::IPHToolSet(IPHSolutionConfig&,int)", 3, kComponent);
  // A nonzero EMPTY gives a set without tools and leaves the solution unopened.
  if (empty != 0)
    return;
  if (solution.open() != 1)
    return;
  // Both loads work from one list of sections. An exception is traced and not passed on, so the
  // tools read until then remain and close() still runs.
  try {
    const IString sections = solution.query(nullptr);
    loadTools<IPHFileTool>(solution, sections, "FileTools::", fileTools_, true);
    loadTools<IPHProjectTool>(solution, sections, "ProjectTools::", projectTools_, false);
  } catch (const IException &exception) {
    trace.write(exception);
  }
  solution.close();
}

IPHToolSet::~IPHToolSet() = default;

// Only the list of the wanted type is searched, so a file tool and a project tool may share a
// name. The pointer stays the set's property and is good until that tool is deleted.
IPHTool *IPHToolSet::find(const IString &name, IPHTool::ToolType type) const {
  IPHTrace trace("IPHToolSet::find(IString&,IPHTool::ToolType) const", 3, kComponent);
  if (type == IPHTool::fileTool) {
    for (const auto &tool : fileTools_)
      if (tool->name() == name)
        return tool.get();
  } else if (type == IPHTool::projectTool) {
    for (const auto &tool : projectTools_)
      if (tool->name() == name)
        return tool.get();
  }
  return nullptr;
}

IPHTool *IPHToolSet::find(IPH_ULONG id) const {
  for (const auto &tool : fileTools_)
    if (tool->id() == id)
      return tool.get();
  for (const auto &tool : projectTools_)
    if (tool->id() == id)
      return tool.get();
  return nullptr;
}

// Links both ways: the type gets the tool's id, the tool gets a pointer to the type. The types
// must therefore outlive their use through the tools.
void IPHToolSet::setupTypes(IPHTypes *types) {
  IPHTrace trace("IPHToolSet::setupTypes(IPHTypes*)", 3, kComponent);
  if (types == nullptr) {
    IPHTrace("IPHToolSet::setupTypes(IPHTypes*)", 1, kComponent).write("Types list is empty.");
    return;
  }
  for (const auto &tool : fileTools_) {
    IString names = tool->sourceTypes();
    // A source type that the list does not know is passed over without a trace.
    for (IPHUtilStringListCursor cursor(names, ';'); cursor.isValid(); cursor.setToNext())
      if (IPHType *type = types->find(cursor.current()); type != nullptr) {
        type->addTool(tool->id());
        tool->addType(type);
      }
  }
}

// Erasing destroys the tool, since the set owns it. Pointers from find() to it, such as those in a
// menu configuration, must be dropped before; a later find() by its id gives null.
void IPHToolSet::delProjectTool(const IString &name) {
  auto found = std::find_if(projectTools_.begin(), projectTools_.end(),
                            [&name](const auto &tool) { return tool->name() == name; });
  if (found != projectTools_.end())
    projectTools_.erase(found);
}

void IPHToolSet::delFileTool(const IString &name) {
  auto found = std::find_if(fileTools_.begin(), fileTools_.end(),
                            [&name](const auto &tool) { return tool->name() == name; });
  if (found != fileTools_.end())
    fileTools_.erase(found);
}

void IPHToolSet::debug() const {
  for (const auto &tool : fileTools_)
    tool->debug();
  for (const auto &tool : projectTools_)
    tool->debug();
}
