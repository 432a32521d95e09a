// SessionComponentsContainer: the lower list of the session window, a tree
// of the debuggee's modules (and, below them, parts, files and entries)
// kept in step with the toolkit's module change list.
#pragma once

#include "bindings/module_part_tks.hpp"
#include "windows/list_container_base.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class GeneralSettings;
class ICnrMenuEvent;
class SessionThreadsContainer;

// One row of the components tree. A placeholder (not real, id 0) only
// gives its parent an expansion button.
class ComponentsContainerRow : public IContainerObject {
public:
  enum Kind : uint8_t { entryKind = 1, fileKind = 2, partKind = 3, moduleKind = 4 };
  ComponentsContainerRow(Kind kind, uint32_t id, bool real)
      : IContainerObject("Not Valid Object"), kind_(kind), id_(id), real_(real) {}
  // With its text from the start (module rows take their names at once).
  ComponentsContainerRow(Kind kind, uint32_t id, bool real, std::string &&text)
      : kind_(kind), id_(id), real_(real) {
    setIconText(std::move(text));
  }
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
  // The name without regard to case, then the id's low half; files have no
  // key (the file of index 0 goes first among them).
  bool sortKey(const IContainerObject *object, SortKey &key) const override;

private:
  bool sorting_;
};

class SessionServices;

class SessionComponentsContainer : public ListContainerBase {
public:
  static constexpr unsigned long windowId = 1004;
  // Session option bits: every module and part, sorting, module locations.
  static constexpr uint32_t showAllOption = 0x02, sortOption = 0x08, locationOption = 0x40;

  // OPTIONS: the general settings' session option word. Its requests go
  // through SERVICES.
  SessionComponentsContainer(IWindow *owner, IWindow *parent, const std::string &title,
                             uint32_t options, SessionServices &services);

  ~SessionComponentsContainer() override;

  SessionServices &services() const { return services_; }

  const std::string &title() const { return title_; }
  void setTitle(const std::string &title) { title_ = title; }
  // The threads tree whose selected thread the default actions use.
  void setThreadsContainer(SessionThreadsContainer *threads) { threads_ = threads; }
  // The row order takes the sort flag and the rows are sorted with it.
  void setSorting(bool sorting);
  // The components container's colours and font of the general settings.
  void applyListSettings(const GeneralSettings &settings);
  // The session option word the rows are made by (0x02, 0x40).
  void setOptions(uint32_t options) { options_ = options; }

  // A row for every module of the toolkit's list (with debug information
  // unless every module is shown).
  void fillModules();
  // A row for every part of the toolkit's list, under its module's row.
  void fillParts();
  // Apply the module and the part change lists.
  void updateModules();
  void updateParts();
  ComponentsContainerRow *findModuleRow(uint32_t moduleId) const;
  ComponentsContainerRow *findPartRow(uint16_t partId) const;
  ComponentsContainerRow *moduleRowOfPart(uint16_t partId);
  ComponentsContainerRow *findFileRow(ComponentsContainerRow *partRow, uint32_t fileIndex) const;
  ComponentsContainerRow *findEntryRow(uint32_t entryId) const;
  ComponentsContainerRow *selectedEntryRow() const;
  // The kind of ROW, or of the cursored row for none; 0 without a row.
  uint8_t rowKind(ComponentsContainerRow *row = nullptr) const;

  // Loads ROW's children on its first expansion.
  void expandRow(ComponentsContainerRow *row);
  // The default action of the cursored row; beeps while a request is
  // outstanding.
  void openSelectedRow();
  void removeSelectedModule();
  // The pop-up menu of ROW at POSITION of the container.
  void showRowMenu(ComponentsContainerRow *row, const IPoint &position);
  // The items of the entry menu 1810 the engine and the selection leave out.
  std::vector<unsigned long> entryMenuRemovals() const;
  // The commands of the rows' menus (1811-1814, 1821, 1822, 1831); false
  // for the others.
  bool runCommand(unsigned long command);

  // A colour (0x02) or font (0x20) set on the container goes into the
  // general settings.
  void takePresentation(unsigned long flags);

private:
  class Handler;
  bool shows(uint32_t debugWord) const { return debugWord != 0 || (options_ & showAllOption); }
  void addModuleRow(uint32_t moduleId);
  ComponentsContainerRow *addPartRow(uint16_t partId, ComponentsContainerRow *moduleRow);
  void finish();
  std::vector<ComponentsContainerRow *> allRows() const;
  ComponentsContainerRow *findRow(ComponentsContainerRow::Kind kind, uint32_t id,
                                  uint32_t mask) const;
  // The view number of the current process's first view kind.
  uint16_t defaultView() const;
  void ensureEntries(uint16_t partId);
  void loadModule(ComponentsContainerRow *row);
  void loadPart(ComponentsContainerRow *row);
  void loadFiles(ComponentsContainerRow *fileRow);
  void runDefaultAction(ComponentsContainerRow *row);
  void setEntryBreakpoint(uint32_t threadId);

  SessionServices &services_;
  std::string title_;
  uint32_t options_;
  ComponentsRowOrder order_;
  ModuleTK moduleTK_{services_};
  PartTK partTK_{services_};
  SessionThreadsContainer *threads_ = nullptr;
  bool sortAllowed_ = true, refreshAllowed_ = true;
  std::unique_ptr<Handler> handler_;
};
