// File types of a solution: mask lists, their expansion and matching.
#pragma once

#include <iphlist.hpp>
#include <iphtypes.hpp>

#include <istring.hpp>

#include <list>
#include <set>
#include <string>
#include <string_view>

class IPHFile;
class IPHSolutionConfig;
class IPHToolSubSet;

class IPHType {
public:
  IPHType(IPHSolutionConfig *solution, const IString &name, const IString &masks,
          unsigned long actionCount);
  // The copy has all action bits clear.
  IPHType(const IPHType &other);
  IPHType &operator=(const IPHType &other);
  ~IPHType();

  IPHSolutionConfig *solution() const { return solution_; }
  const IString &name() const { return name_; }
  const IString &masks() const { return masks_; }
  unsigned long actionCount() const { return actionCount_; }
  const IString &expanded() const { return expanded_; }
  bool expandedValid() const { return expandedValid_; }

  void setName(const IString &name) { name_ = name; }
  void setMasks(const IString &masks) { masks_ = masks; }
  // Drops the kept expansion.
  void clearExpansion() {
    expanded_ = IString();
    expandedValid_ = false;
  }

  void doExpand();
  void expand(unsigned long depth, IString &out);
  int expandedMatch(const IString &fullNameWithMarker);
  bool matches(const IPHFile &file) const;
  bool matches(const IString &fileName) const;
  // MARKED is a file's full name behind its hostness marker and ";".
  bool matchesMarked(const IString &marked) const { return cache().expandedMatch(marked) != 0; }
  IString fileMasks() const;
  static IString fileMasks(const IPHSolutionConfig &solution, const IString &typeNames);
  bool overlaps(const IPHType &other) const;
  void addTool(unsigned long id);
  bool hasTool(unsigned long id) const { return actions_.test(id); }
  void tools(IPHToolSubSet &subset) const;
  void debug() const;

private:
  // The expansion kept by operations that look read-only.
  IPHType &cache() const { return const_cast<IPHType &>(*this); }

  IPHSolutionConfig *solution_;
  IString name_;
  IString masks_;
  IPHBitSet actions_;
  unsigned long actionCount_;
  IString expanded_;
  bool expandedValid_ = false;
};

class IPHTypes {
public:
  explicit IPHTypes(IPHSolutionConfig &solution);
  IPHTypes(const IPHTypes &) = delete;
  IPHTypes &operator=(const IPHTypes &) = delete;
  ~IPHTypes();

  void load();
  IPHType *find(const IString &name);
  const IPHType *find(const IString &name) const;
  bool typesOverlap(const IString &typeNames1, const IString &typeNames2) const;
  bool typesMatch(const IString &typeNames, const IString &fileName) const;
  // The same for a name behind its hostness marker (IPHFile::fullNameWithHostness).
  bool typesMatchMarked(const IString &typeNames, const IString &marked) const;
  void delType(const IString &name);
  // Appends TYPE; a changed list takes effect after refresh.
  void addType(const IPHType &type) {
    removed_.erase(type.name().str());
    types_.push_back(type);
  }
  // Whether NAME is the name of a type deleted since the load: a list that
  // still names it refers to nothing (not to a file of that name).
  bool removed(const IString &name) const { return removed_.count(name.str()) != 0; }
  void refresh();
  void debug() const;

  const std::list<IPHType> &types() const { return types_; }
  std::list<IPHType> &types() { return types_; }

private:
  const IPHType &required(const IString &name) const;

  IPHSolutionConfig &solution_;
  std::list<IPHType> types_;
  std::set<std::string> removed_;
};

// One element of an expanded form, for the overlap test.
class Mask {
public:
  explicit Mask(const IString &element);
  bool matchesString(const IString &text) const;
  bool matches(const Mask &other) const;
  const IString &text() const { return text_; }
  bool negated() const { return negated_; }

private:
  IString text_;
  bool negated_;
};

// Walks the elements of an expanded form; a negated group is one element.
class MaskCursor {
public:
  explicit MaskCursor(const IString &expandedForm);
  void setToFirst();
  void setToNext();
  bool isValid() const { return start_ != 0; }
  Mask current() const;
  unsigned findEnd() const;

private:
  IString list_;
  unsigned start_ = 0;
  unsigned end_ = 0;
};

// Whole-text match: "*" any run of characters, "?" exactly one.
bool iphWildcardMatch(std::string_view name, std::string_view pattern);

// A file name against a type's mask: as iphWildcardMatch, but a mask that
// ends in "." ("*.") also takes a name whose part after its folder has no
// extension, as that name with a "." added, so that Linux programs, which
// have none, are of the type.
bool iphMaskMatch(std::string_view name, std::string_view mask);
