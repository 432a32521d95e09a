// The action set of a solution and subsets of its actions.
#include "iph_tool.hpp"

#include "iph_solution.hpp"
#include "iph_types.hpp"

#include <iphlist.hpp>
#include <iphtrace.hpp>

#include <algorithm>

namespace {
// Holds the file and project actions of one solution, answers lookups by id, name or accelerator,
// and builds subsets such as the actions of one file type. The set owns its actions through two
// collections, while lookups and subsets use plain pointers to them. Construction opens the
// solution, loads both collections and closes it again; setupTypes() links the file types in a
// separate step. Deleting an action therefore invalidates the pointers to it, including those in
// subsets.
constexpr const char *kToolSetComponent = "IPHTool";

// Searches in list order, so the earliest of several matches wins. The pointer is borrowed: get()
// leaves ownership with the list.
template <class List, class Match> IPHTool *firstOf(const List &tools, Match match) {
  for (const auto &tool : tools)
    if (match(*tool))
      return tool.get();
  return nullptr;
}
} // namespace

IPHToolSet::IPHToolSet(IPHSolutionConfig &solution, IPH_BOOLEAN empty)
    : solution_(solution), fileTools_(solution), projectTools_(solution) {
  IPHTrace trace("IPHToolSet::IPHToolSet(IPHSolutionConfig&,IPH_BOOLEAN)", 3, kToolSetComponent);
  // A nonzero flag leaves the solution unopened and the set without actions; addFileTool() and
  // addProjectTool() can still fill it.
  if (empty != 0)
    return;
  // A solution that does not open gives an empty set and no exception, so an empty set does not
  // prove that the solution has no actions.
  if (solution.open() != 1)
    return;
  try {
    fileTools_.load();
    projectTools_.load();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the solution has to
    // be closed here before the exception goes on.
    solution.close();
    throw;
  }
  solution.close();
}

IPHToolSet::~IPHToolSet() { IPHTrace trace("IPHToolSet::~IPHToolSet()", 3, kToolSetComponent); }

void IPHToolSet::debug() const {
  fileTools_.debug();
  projectTools_.debug();
}

bool IPHToolSet::supports(const IPHFile &file) const {
  IPHTrace trace("IPHToolSet::supports(IPHFile&)", 3, kToolSetComponent);
  return fileTools_.supports(file);
}

IPHTool *IPHToolSet::find(IPH_ULONG id, IPHTool::ToolType type) const {
  IPHTrace trace("IPHToolSet::find(IPH_ULONG,IPHTool::ToolType) const", 3, kToolSetComponent);
  const auto byId = [id](const IPHTool &tool) { return tool.id() == id; };
  if (type == IPHTool::fileTool)
    return firstOf(fileTools_.tools(), byId);
  if (type == IPHTool::projectTool)
    return firstOf(projectTools_.tools(), byId);
  return nullptr;
}

IPHTool *IPHToolSet::find(const IString &name, IPHTool::ToolType type) const {
  IPHTrace trace("IPHToolSet::find(IString&,IPHTool::ToolType) const", 3, kToolSetComponent);
  const auto byName = [&name](const IPHTool &tool) { return tool.name() == name; };
  if (type == IPHTool::fileTool)
    return firstOf(fileTools_.tools(), byName);
  if (type == IPHTool::projectTool)
    return firstOf(projectTools_.tools(), byName);
  return nullptr;
}

IPHTool *IPHToolSet::find(IPH_ULONG id) const {
  IPHTrace trace("IPHToolSet::find(IPH_ULONG) const", 3, kToolSetComponent);
  const auto byId = [id](const IPHTool &tool) { return tool.id() == id; };
  if (IPHTool *tool = firstOf(fileTools_.tools(), byId))
    return tool;
  return firstOf(projectTools_.tools(), byId);
}

IPHTool *IPHToolSet::find(const IString &name) const {
  IPHTrace trace("IPHToolSet::find(IString&) const", 3, kToolSetComponent);
  // A name borne by both a file and a project action yields the file action; findProjectTool()
  // reaches the other one.
  if (IPHTool *tool = findFileTool(name))
    return tool;
  return findProjectTool(name);
}

IPHTool *IPHToolSet::findFileTool(const IString &name) const {
  IPHTrace trace("IPHToolSet::findFileTool(IString&) const", 3, kToolSetComponent);
  return firstOf(fileTools_.tools(), [&name](const IPHTool &tool) { return tool.name() == name; });
}

IPHTool *IPHToolSet::findProjectTool(const IString &name) const {
  IPHTrace trace("IPHToolSet::findProjectTool(IString&) const", 3, kToolSetComponent);
  return firstOf(projectTools_.tools(),
                 [&name](const IPHTool &tool) { return tool.name() == name; });
}

// The characters are compared exactly, so 'a' and 'A' differ. Actions loaded without an
// accelerator are built with '\0', so '\0' is no value for "find nothing".
IPHTool *IPHToolSet::findFileTool(IPH_CHAR accelerator) const {
  IPHTrace trace("IPHToolSet::findFileTool(IPH_CHAR) const", 3, kToolSetComponent);
  return firstOf(fileTools_.tools(),
                 [accelerator](const IPHTool &tool) { return tool.accelerator() == accelerator; });
}

IPHTool *IPHToolSet::findProjectTool(IPH_CHAR accelerator) const {
  IPHTrace trace("IPHToolSet::findProjectTool(IPH_CHAR) const", 3, kToolSetComponent);
  return firstOf(projectTools_.tools(),
                 [accelerator](const IPHTool &tool) { return tool.accelerator() == accelerator; });
}

void IPHToolSet::setupTypes(IPHTypes *types) {
  IPHTrace trace("IPHToolSet::setupTypes(IPHTypes*)", 3, kToolSetComponent);
  if (types == nullptr) {
    trace.write("Types list is empty.");
    return;
  }
  fileTools_.setupTypes(types);
}

// Does not check for an existing name: after a second "Linker" is added, find() still returns the
// first, and deleting that name once uncovers the second.
IPHFileTool &IPHToolSet::addFileTool(const IPHFileTool &tool) {
  IPHTrace trace("IPHToolSet::addFileTool(const IPHFileTool&)", 3, kToolSetComponent);
  return fileTools_.add(tool);
}

IPHProjectTool &IPHToolSet::addProjectTool(const IPHProjectTool &tool) {
  IPHTrace trace("IPHToolSet::addProjectTool(const IPHProjectTool&)", 3, kToolSetComponent);
  return projectTools_.add(tool);
}

// Destroys the action, so take it out of subsets first: IPHToolSubSet::remove() reads names and
// ids through the stored pointers.
void IPHToolSet::delFileTool(const IString &name) {
  IPHTrace trace("IPHToolSet::delFileTool(const IString&)", 3, kToolSetComponent);
  fileTools_.delTool(name);
}

void IPHToolSet::delProjectTool(const IString &name) {
  IPHTrace trace("IPHToolSet::delProjectTool(const IString&)", 3, kToolSetComponent);
  projectTools_.delTool(name);
}

// solution_ is taken from the parameter, not from project_, so it does not depend on the order in
// which members are initialised. With a null project or type the subset starts empty.
IPHToolSubSet::IPHToolSubSet(IPHProject::Ptr project, IPHType *type)
    : type_(type), project_(project), solution_(project ? project->solution() : nullptr) {
  IPHTrace trace("IPHToolSubSet::IPHToolSubSet(IPHProject::Ptr,IPHType*)", 3, kToolSetComponent);
  tools_.reserve(100);
  if (type_ != nullptr && solution_ != nullptr)
    type_->tools(*this);
}

IPHToolSubSet::IPHToolSubSet(IPHProject::Ptr project, const IString &typeName)
    : project_(project), solution_(project ? project->solution() : nullptr) {
  IPHTrace trace("IPHToolSubSet::IPHToolSubSet(IPHProject::Ptr,IString&)", 3, kToolSetComponent);
  tools_.reserve(100);
  if (solution_ == nullptr || solution_->types() == nullptr)
    return;
  // An unknown type name gives null here and leaves the subset empty.
  type_ = solution_->types()->find(typeName);
  if (type_ != nullptr)
    type_->tools(*this);
}

IPHToolSubSet::IPHToolSubSet(IPHSolutionConfig &solution) : solution_(&solution) {
  tools_.reserve(100);
}

IPHToolSubSet::~IPHToolSubSet() = default;

// Needs a subset whose solution exists and has a tool set, since neither pointer is tested; a
// subset built from a null project has no solution.
const IPHToolSet &IPHToolSubSet::toolSet() const { return *solution_->toolSet(); }

// Stores the pointer without owning it and without a test for null or duplicates. The other
// methods dereference it, so it must point to a live action.
void IPHToolSubSet::add(IPHTool *tool) {
  IPHTrace trace("IPHToolSubSet::add(IPHTool*)", 3, kToolSetComponent);
  tools_.push_back(tool);
}

void IPHToolSubSet::remove(IPHTool *tool) {
  IPHTrace trace("IPHToolSubSet::remove(IPHTool*)", 3, kToolSetComponent);
  // Matches by name, not by address, so a different action object with the same name also removes
  // the entry.
  auto found = std::find_if(tools_.begin(), tools_.end(),
                            [tool](const IPHTool *own) { return own->name() == tool->name(); });
  if (found != tools_.end())
    tools_.erase(found);
}

void IPHToolSubSet::remove(IPH_ULONG id) {
  IPHTrace trace("IPHToolSubSet::remove(IPH_ULONG)", 3, kToolSetComponent);
  auto found = std::find_if(tools_.begin(), tools_.end(),
                            [id](const IPHTool *own) { return own->id() == id; });
  if (found != tools_.end())
    tools_.erase(found);
}

// Keeps the actions whose ids also occur in the other subset, which stays unchanged. With ids 2, 5
// and 7 here and 5 and 9 there, highest is 9, the intersection holds 5, and 2 and 7 are removed.
void IPHToolSubSet::makeCommon(IPHToolSubSet &other) {
  IPHTrace trace("IPHToolSubSet::makeCommon(IPHToolSubSet&)", 3, kToolSetComponent);
  IPH_ULONG highest = 0;
  for (const auto *list : {&tools_, &other.tools_})
    for (const IPHTool *tool : *list)
      highest = std::max(highest, tool->id());
  // Both sets are sized by the largest id of either subset, so an id from one can be looked up in
  // the other.
  IPHBitSet mine(highest, false), theirs(highest, false);
  for (const IPHTool *tool : tools_)
    mine.set(tool->id());
  for (const IPHTool *tool : other.tools_)
    theirs.set(tool->id());
  mine.intersect(theirs);
  // The ids are gathered first because remove() erases from tools_, which would invalidate the
  // iterators of a loop over it. An id held twice is gathered twice, so both entries go.
  std::vector<IPH_ULONG> gone;
  for (const IPHTool *tool : tools_)
    if (!mine.test(tool->id()))
      gone.push_back(tool->id());
  for (IPH_ULONG id : gone)
    remove(id);
}

void IPHToolSubSet::debug() const {
  IPHTrace("", 1, "").write("Dumping a tool set matching type :" +
                            (type_ != nullptr ? type_->name() : IString()));
  for (const IPHTool *tool : tools_)
    tool->debug();
}
