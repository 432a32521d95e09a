// SessionComponentsContainer: the lower list of the session window, a tree
// of the debuggee's modules (and, below them, parts, files and entries)
// kept in step with the toolkit's module change list.
#pragma once

#include "list_container_base.hpp"
#include "module_part_tks.hpp"

#include <cstdint>
#include <string>

// One row of the components tree. A placeholder (not real, id 0) only
// gives its parent an expansion button.
class ComponentsContainerRow : public IContainerObject {
public:
  enum Kind : uint8_t { entryKind = 1, fileKind = 2, partKind = 3, moduleKind = 4 };
  ComponentsContainerRow(Kind kind, uint32_t id, bool real)
      : IContainerObject("Not Valid Object"), kind_(kind), id_(id), real_(real) {}
  Kind kind() const { return kind_; }
  uint32_t id() const { return id_; }
  bool isReal() const { return real_; }
  bool childrenLoaded() const { return loaded_; }
  void setChildrenLoaded() { loaded_ = true; }

private:
  Kind kind_;
  uint32_t id_;
  bool real_;
  bool loaded_ = false;
};

// Index 0 first among files, then names without regard to case; equal
// names by the low 16 bits of the ids. Never answers 0. With sorting off
// the container is not sorted at all.
class ComponentsRowOrder : public IContainerControl::CompareFn {
public:
  explicit ComponentsRowOrder(bool sorting) : sorting_(sorting) {}
  bool sorting() const { return sorting_; }
  int isEqual(IContainerObject *first, IContainerObject *second,
              IContainerControl *container) const override;

private:
  bool sorting_;
};

class SessionComponentsContainer : public ListContainerBase {
public:
  static constexpr unsigned long windowId = 1004;
  // Session option bits: every module and part, sorting, module locations.
  static constexpr uint32_t showAllOption = 0x02, sortOption = 0x08, locationOption = 0x40;

  // OPTIONS: the general settings' session option word.
  SessionComponentsContainer(IWindow *owner, IWindow *parent, const std::string &title,
                             uint32_t options);

  const std::string &title() const { return title_; }

  // A row for every module of the toolkit's list (with debug information
  // unless every module is shown).
  void fillModules();
  // Applies the module change list.
  void updateModules();
  ComponentsContainerRow *findModuleRow(uint32_t moduleId) const;

private:
  bool shows(uint32_t debugWord) const { return debugWord != 0 || (options_ & showAllOption); }
  void addModuleRow(uint32_t moduleId);
  void finish();

  std::string title_;
  uint32_t options_;
  ComponentsRowOrder order_;
  ModuleTK moduleTK_;
};
