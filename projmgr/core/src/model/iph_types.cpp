// File types: expansion of mask lists, matching, overlaps and the type list.
#include "iph_types.hpp"

#include "iph_file.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"

#include <iphexcpt.hpp>
#include <iphmsg.hpp>
#include <iphtrace.hpp>

namespace {
constexpr const char *kTypesComponent = "IPHType";

// Opens a trace entry of its own, so that a problem can be reported at level 1 from a method whose
// own trace runs at level 3.
void traceTypes(int level, const char *scope, const IString &text) {
  IPHTrace(scope, level, kTypesComponent).write(text);
}

[[noreturn]] void missingType(IPHTrace &trace, const IString &name) {
  trace.write("Can't find type" + name);
  ITHROW(IPHNotFoundError(IPHMessageText(16416, name.data()).data(), 0));
}

IString lowered(const IString &text) { return IString::lowerCase(text); }

// What of NAME a mask is matched against: a mask that starts with no "*" and
// holds no folder names a file, and is matched against the name after the
// folder; any other mask against the whole name.
std::string_view maskedPart(std::string_view name, std::string_view mask) {
  // The result is a view into NAME, so it lives no longer than that string. For "c:\src\makefile",
  // the mask "makefile" is compared with "makefile", while "*.c" and "src\makefile" are compared
  // with the full name.
  if (mask.empty() || mask.front() == '*' || mask.find_first_of("\\/") != mask.npos)
    return name;
  const size_t cut = name.find_last_of("\\/");
  return cut == name.npos ? name : name.substr(cut + 1);
}
} // namespace

// The bit set gets one place per tool, all off, and its size stays fixed from here. The solution
// is not owned and may be null; expand() then knows no other types and takes their names as file
// names.
IPHType::IPHType(IPHSolutionConfig *solution, const IString &name, const IString &masks,
                 unsigned long actionCount)
    : solution_(solution), name_(name), masks_(masks),
      actions_(static_cast<IPH_ULONG>(actionCount), false), actionCount_(actionCount) {
  IPHTrace trace("IPHType::IPHType(IPHSolutionConfig*,const IString&,const IString&,unsigned long)",
                 3, kTypesComponent);
}

// Copies the masks and their expansion but not the tool bits: the copy has the same number of
// places, all off, and needs addTool() again.
IPHType::IPHType(const IPHType &other)
    : solution_(other.solution_), name_(other.name_), masks_(other.masks_),
      actions_(static_cast<IPH_ULONG>(other.actionCount_), false), actionCount_(other.actionCount_),
      expanded_(other.expanded_), expandedValid_(other.expandedValid_) {
  IPHTrace trace("IPHType::IPHType(const IPHType&)", 3, kTypesComponent);
}

IPHType &IPHType::operator=(const IPHType &other) {
  // Needed for more than speed: the bit set is replaced below, so assigning a type to itself would
  // lose its tools.
  if (this == &other)
    return *this;
  solution_ = other.solution_;
  name_ = other.name_;
  masks_ = other.masks_;
  actions_ = IPHBitSet(static_cast<IPH_ULONG>(other.actionCount_), false);
  actionCount_ = other.actionCount_;
  expanded_ = other.expanded_;
  expandedValid_ = other.expandedValid_;
  return *this;
}

IPHType::~IPHType() = default;

// Fills the expansion on first use and keeps it. Later changes to other types named in the masks
// show only after clearExpansion(), which IPHTypes::refresh() calls.
void IPHType::doExpand() {
  IPHTrace trace("IPHType::doExpand()", 3, kTypesComponent);
  if (expandedValid_)
    return;
  expanded_ = IString();
  expand(0, expanded_);
}

// Appends the masks to OUT in lower case, replacing type names by the masks of those types. If
// Source is "*.C;!Header" and Header is "*.h;*.hpp", the result for Source is
// "*.c;!(*.h;*.hpp;);".
void IPHType::expand(unsigned long depth, IString &out) {
  IPHTrace trace("IPHType::expand(unsigned long,IString&)", 3, kTypesComponent);
  // Types may name each other in a circle. Depths 0 to 10 are expanded, and the next one adds
  // nothing and returns, which ends the recursion.
  if (depth > 10) {
    traceTypes(1, "IPHType::expand(unsigned long,IString&)",
               "Possible recursive loop. Ending the search at " + IString(depth) + " levels.");
    return;
  }
  for (IPHUtilStringListCursor items(masks_, ';'); items.isValid(); items.setToNext()) {
    IString item = items.current();
    const bool negated = item.startsWith("!");
    if (negated) {
      item.remove(1, 1);
      out += "!(";
    }
    // Wildcard masks and "<" host markers are final and need no look-up.
    if (item.startsWith("*") || item.startsWith("<")) {
      out += lowered(item) + ";";
    } else if (IPHType *type = solution_ != nullptr && solution_->types() != nullptr
                                   ? solution_->types()->find(item)
                                   : nullptr;
               type != nullptr) {
      // The inner type writes into the caller's string, not into its own expansion, so its cached
      // state is left alone.
      type->expand(depth + 1, out);
    } else if (solution_ != nullptr && solution_->types() != nullptr &&
               solution_->types()->removed(item)) {
      traceTypes(1, "IPHType::expand(unsigned long,IString&)",
                 "Type : " + item + " is not defined. Ignoring it.");
    } else {
      // A program has no extension here: an item that names no type is the
      // name of a file, as a mask.
      traceTypes(1, "IPHType::expand(unsigned long,IString&)",
                 "Type : " + item + " is not defined. Taken as the name of a file.");
      out += lowered(item) + ";";
    }
    if (negated)
      out += ");";
  }
  // Only the outermost call has filled this object's own expansion, so only that one may mark it
  // valid.
  if (depth == 0)
    expandedValid_ = true;
}

// Decides whether S, a file name that may follow a host marker and ";", fits the expanded masks.
// Mask and host results are tracked separately, as both can be negated, and are combined at the
// end.
int IPHType::expandedMatch(const IString &s) {
  IPHTrace trace("IPHType::expandedMatch(const IString&)", 2, kTypesComponent);
  doExpand();
  // The marker ends at the last ";" before the drive colon, so a ";" later in the name does no
  // harm. In "<x>;c:\a.c" the colon is at 6 and the ";" at 4, giving "<x>;" and "c:\a.c". Without
  // a colon the first ";" is the cut, and with no ";" the whole string is the name.
  const unsigned colon = s.indexOf(':');
  unsigned p = 0;
  if (colon != 0)
    p = colon > 1 ? s.lastIndexOf(';', colon - 1) : 0;
  else
    p = s.indexOf(';');
  const IString marker = lowered(s.subString(1, p));
  const IString name = lowered(s.subString(p + 1));
  // Each level records the NOT depth at which its result was set; -1 means that no such item has
  // been met so far.
  int nesting = 0, maskResult = 0, maskLevel = -1, hostResult = 0, hostLevel = -1;
  IString walked = expanded_;
  for (IPHUtilStringListCursor items(walked, ';'); items.isValid(); items.setToNext()) {
    IString item = items.current();
    if (item.startsWith("!")) {
      item.remove(1, 2);
      ++nesting;
      trace.write("Nesting for NOT(!) operator.");
    }
    // Deliberately not an else: an empty group arrives as the single item "!()", and once "!(" is
    // cut off, the ")" that is left must close it in the same round.
    if (item.startsWith(")")) {
      item.remove(1, 1);
      trace.write("End of nesting.");
      // A result is inverted only by the group it was set in, then counts for the level outside.
      // With "*.c;!(*.h;*.hpp;);", "a.h" sets 1 at level 1 and the end of the group makes it 0,
      // while "a.txt" has 0 there and becomes 1. For "a.c" the 1 from level 0 stays as it is.
      if (maskLevel == nesting) {
        maskResult = !maskResult;
        --maskLevel;
      }
      if (hostLevel == nesting) {
        hostResult = !hostResult;
        --hostLevel;
      }
      --nesting;
    } else if (item.startsWith("<")) {
      if (hostResult == 0) {
        hostResult = marker.includes(item) ? 1 : 0;
        hostLevel = nesting;
      }
    } else if (maskResult == 0) {
      maskResult = iphMaskMatch(maskedPart(name.view(), item.view()), item.view()) ? 1 : 0;
      maskLevel = nesting;
    }
    // Outside a NOT group two positive results are final, since later groups invert only what was
    // set inside them.
    if (nesting == 0 && maskResult == 1 && hostResult == 1)
      break;
  }
  int result = maskResult;
  // Without host markers the mask result stands alone. With them the marker must fit, and a mask
  // must match too unless the type lists none.
  if (hostLevel != -1)
    result = hostResult == 1 && (maskResult == 1 || maskLevel == -1) ? 1 : 0;
  trace.write(s + " matched? " + IString(result));
  return result;
}

bool IPHType::matches(const IPHFile &file) const {
  IPHTrace trace("IPHType::matches(const IPHFile&) const", 3, kTypesComponent);
  return cache().expandedMatch(file.fullNameWithHostness()) != 0;
}

bool IPHType::matches(const IString &fileName) const {
  IPHTrace trace("IPHType::matches(const IString&) const", 3, kTypesComponent);
  // The file object is built from the solution, so this form must not be called on a type without
  // one.
  const IPHFile file(fileName, *solution_);
  return cache().expandedMatch(file.fullNameWithHostness()) != 0;
}

// Lists the expanded masks for display or filtering by name, joined with ";" and without the
// negated ones.
IString IPHType::fileMasks() const {
  IPHTrace trace("IPHType::fileMasks() const", 3, kTypesComponent);
  cache().doExpand();
  IString result;
  for (MaskCursor elements(expanded_); elements.isValid(); elements.setToNext()) {
    const Mask mask = elements.current();
    if (mask.negated())
      continue;
    if (!result.isEmpty())
      result += ";";
    result += mask.text();
  }
  return result;
}

IString IPHType::fileMasks(const IPHSolutionConfig &solution, const IString &typeNames) {
  IPHTrace trace("IPHType::fileMasks(const IPHSolutionConfig&,const IString&)", 3, kTypesComponent);
  IString result;
  IString names = typeNames;
  for (IPHUtilStringListCursor items(names, ';'); items.isValid(); items.setToNext()) {
    const IString name = items.current();
    const IPHType *type = solution.types() != nullptr ? solution.types()->find(name) : nullptr;
    // An unknown name stops the whole call with an exception instead of yielding a shorter list.
    if (type == nullptr)
      ITHROW(IPHNotFoundError(IPHMessageText(16416, name.data()).data(), 0));
    const IString part = type->fileMasks();
    if (!result.isEmpty())
      result += ";";
    result += part;
  }
  return result;
}

bool IPHType::overlaps(const IPHType &other) const {
  IPHTrace trace("IPHType::overlaps(const IPHType&) const", 3, kTypesComponent);
  // Both expansions must be filled before the cursors below walk them. Then each mask of one type
  // is compared with those of the other until a pair matches.
  cache().doExpand();
  other.cache().doExpand();
  for (MaskCursor a(expanded_); a.isValid(); a.setToNext())
    for (MaskCursor b(other.expanded_); b.isValid(); b.setToNext())
      if (a.current().matches(b.current()))
        return true;
  return false;
}

// Ids count from 1 up to the number of tools known when the type was made. A higher one is traced
// and ignored, since the bit set has no place for it.
void IPHType::addTool(unsigned long id) {
  IPHTrace trace("IPHType::addTool(unsigned long)", 3, kTypesComponent);
  if (id > actionCount_) {
    traceTypes(1, "IPHType::addTool(unsigned long)",
               "Error. Tool index higher than current limit.");
    return;
  }
  actions_.set(static_cast<IPH_ULONG>(id));
}

void IPHType::tools(IPHToolSubSet &subset) const {
  IPHTrace trace("IPHType::tools(IPHToolSubSet&) const", 3, kTypesComponent);
  for (unsigned long id = 1; id <= actionCount_; ++id) {
    if (!actions_.test(static_cast<IPH_ULONG>(id)))
      continue;
    // A bit may outlast its tool, for instance after deleteTool(); an id the set no longer finds
    // is passed over.
    if (IPHTool *tool = subset.toolSet().find(static_cast<IPH_ULONG>(id)); tool != nullptr)
      subset.add(tool);
  }
}

void IPHType::debug() const {
  IPHTrace trace("IPHType::debug() const", 1, kTypesComponent);
  trace.write("Type name(" + name_ + ") TypeMask(" + masks_ + ")");
  IString ids;
  for (unsigned long id = 1; id <= actionCount_; ++id)
    if (actions_.test(static_cast<IPH_ULONG>(id)))
      ids += IString(id) + " ";
  ids.stripTrailing();
  trace.write("Tools using this type (" + ids + ")");
}

IPHTypes::IPHTypes(IPHSolutionConfig &solution) : solution_(solution) {
  IPHTrace trace("IPHTypes::IPHTypes(IPHSolutionConfig&)", 3, kTypesComponent);
  load();
}

IPHTypes::~IPHTypes() = default;

void IPHTypes::load() {
  IPHTrace trace("IPHTypes::load()", 3, kTypesComponent);
  IString sections;
  try {
    sections = solution_.query(nullptr);
  } catch (const IException &) {
    traceTypes(1, "IPHTypes::load()", "No application found in solution configuration file");
    return;
  }
  // The count fixes the size of the bit set in the types made below, so the solution's tool set
  // must be complete by now. Without a tool set the types have no places for tools.
  unsigned long actionCount = 0;
  if (const IPHToolSet *set = solution_.toolSet(); set != nullptr)
    actionCount = set->numberOfFileTools() + set->numberOfProjectTools();
  for (IPHUtilStringListCursor names(sections, '\0'); names.isValid(); names.setToNext()) {
    const IString section = names.current();
    if (!section.startsWith("Types::"))
      continue;
    IString mask;
    try {
      mask = solution_.read(section.data(), "mask");
    } catch (const IException &) {
      trace.write("Error reading type mask for type :" + section);
    }
    // Covers both an empty mask and one that failed to read: the type is left out and the rest are
    // still loaded.
    if (mask.isEmpty()) {
      traceTypes(1, "IPHTypes::load()", "Type mask is required for tool :" + section);
      continue;
    }
    // "Types::" has seven characters and positions count from 1, so "Types::Source" gives
    // "Source".
    types_.emplace_back(&solution_, section.subString(8), mask, actionCount);
  }
}

// Compares names exactly, including case, and returns null when there is no match. The pointer
// refers to an element of the list, so don't keep it across delType().
IPHType *IPHTypes::find(const IString &name) {
  for (IPHType &type : types_)
    if (type.name() == name)
      return &type;
  return nullptr;
}

const IPHType *IPHTypes::find(const IString &name) const {
  return const_cast<IPHTypes *>(this)->find(name);
}

// For callers that can't go on without the type: an unknown name is traced and thrown as
// IPHNotFoundError.
const IPHType &IPHTypes::required(const IString &name) const {
  IPHTrace trace("IPHTypes::find(const IString&) const", 3, kTypesComponent);
  const IPHType *type = find(name);
  if (type == nullptr)
    missingType(trace, name);
  return *type;
}

// True as soon as one pair overlaps. An unknown name throws, but names after the first overlapping
// pair are not looked up.
bool IPHTypes::typesOverlap(const IString &typeNames1, const IString &typeNames2) const {
  IPHTrace trace("IPHTypes::typesOverlap(const IString&,const IString&) const", 3, kTypesComponent);
  IString first = typeNames1;
  for (IPHUtilStringListCursor a(first, ';'); a.isValid(); a.setToNext()) {
    const IPHType &left = required(a.current());
    IString second = typeNames2;
    for (IPHUtilStringListCursor b(second, ';'); b.isValid(); b.setToNext())
      if (left.overlaps(required(b.current())))
        return true;
  }
  return false;
}

bool IPHTypes::typesMatch(const IString &typeNames, const IString &fileName) const {
  IPHTrace trace("IPHTypes::typesMatch(const IString&,const IString&) const", 3, kTypesComponent);
  // The marked name is built once here and then tested against the types in turn.
  return typesMatchMarked(typeNames, IPHFile(fileName, solution_).fullNameWithHostness());
}

bool IPHTypes::typesMatchMarked(const IString &typeNames, const IString &marked) const {
  IString names = typeNames;
  for (IPHUtilStringListCursor items(names, ';'); items.isValid(); items.setToNext())
    if (required(items.current()).matchesMarked(marked))
      return true;
  return false;
}

void IPHTypes::delType(const IString &name) {
  IPHTrace trace("IPHTypes::delType(const IString&)", 3, kTypesComponent);
  for (auto type = types_.begin(); type != types_.end(); ++type)
    if (type->name() == name) {
      // Recorded before the erase, because NAME may refer to the string inside the type about to
      // go. The record makes expand() ignore masks that still mention the type.
      removed_.insert(name.str());
      types_.erase(type);
      // The erase has invalidated the iterator, so the loop must not go on.
      return;
    }
}

// Drops the cached expansions, which are rebuilt on next use. Needed after a type is removed or
// its masks change, because other types may have its masks copied into theirs.
void IPHTypes::refresh() {
  IPHTrace trace("IPHTypes::refresh()", 3, kTypesComponent);
  for (IPHType &type : types_)
    type.clearExpansion();
}

void IPHTypes::debug() const {
  IPHTrace trace("IPHTypes::debug() const", 1, kTypesComponent);
  trace.write("Dumping Types");
  for (const IPHType &type : types_)
    type.debug();
}
