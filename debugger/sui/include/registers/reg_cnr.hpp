// RegCnr: the registers of one group of a registers window, one row per
// register in ascending register id, name and value as the engine formats
// them. Values are edited in place and sent to the engine; the row changes
// only with the reply's change list.
#pragma once

#include "bindings/reg_tk.hpp"
#include "windows/cnr_edit_handler.hpp"
#include "windows/list_container_base.hpp"

#include <icnrcol.hpp>

#include <cstdint>
#include <memory>
#include <string>

class RegCnr;
class RegistersWindow;

class RegEntry : public IContainerObject {
public:
  static constexpr unsigned long nameField = 0, valueField = 1;
  // Reads the register's name and value.
  RegEntry(RegCnr &container, uint32_t registerId);
  uint32_t registerId() const { return registerId_; }
  std::string name() const { return fieldText(nameField); }
  std::string value() const { return fieldText(valueField); }
  // Reads the register again (its name too when NAMETOO is set).
  void update(bool nameToo);
  // Sends TEXT as the register's value; true when the engine took it.
  bool commitValue(const std::string &text);

private:
  void read(bool nameToo);
  RegTK regTK_;
  RegCnr &container_;
  uint32_t registerId_;
};

class RegCnrEditHandler : public CnrEditHandler {
public:
  explicit RegCnrEditHandler(RegCnr &container);
  bool commitValue(IContainerObject *object, IContainerColumn *column,
                   const std::string &text) override;
  void moveUp(IContainerObject *object, IContainerColumn *column) override;
  void moveDown(IContainerObject *object, IContainerColumn *column) override;
  void moveNext(IContainerObject *object, IContainerColumn *column) override;
  void movePrevious(IContainerObject *object, IContainerColumn *column) override;

private:
  void moveBy(IContainerObject *object, int step);
  RegCnr &container_;
};

class RegCnr : public ListContainerBase {
public:
  static constexpr unsigned long popupMenuId = 6600;
  static constexpr long splitPosition = 70;
  static constexpr unsigned long colorChanged = 0x02, fontChanged = 0x20;

  RegCnr(uint32_t groupId, IWindow *parent, IWindow *owner, RegistersWindow &window);
  ~RegCnr() override;

  uint32_t groupId() const { return groupId_; }
  RegistersWindow &registersWindow() const { return window_; }
  IContainerColumn &nameColumn() { return *nameColumn_; }
  IContainerColumn &valueColumn() { return *valueColumn_; }
  RegCnrEditHandler &editor() { return *editor_; }

  void addRegEntry(uint32_t registerId);
  void deleteRegEntry(uint32_t registerId);
  void deleteAllEntries();
  void updateRegEntry(uint32_t registerId, bool nameToo);
  RegEntry *findRegEntry(uint32_t registerId) const;
  // Edits the value of the cursored row (nothing without one).
  void editValue();
  // The two colours: names as the foreground, values as the background
  // pair of the monitor containers.
  IColor nameColor() const { return foregroundColor(); }
  IColor valueColor() const { return backgroundColor(); }
  void setNameColor(const IColor &color) { setForegroundColor(color); }
  void setValueColor(const IColor &color) { setBackgroundColor(color); }

  // The pop-up request over OBJECT (null: empty space) at AT.
  void showPopupMenu(IContainerObject *object, const IPoint &at);
  // The presentation of the container changed (FLAGS: what).
  void presentationChanged(unsigned long flags);

private:
  class Handlers;
  RegistersWindow &window_;
  const uint32_t groupId_;
  std::unique_ptr<IContainerColumn> nameColumn_;
  std::unique_ptr<IContainerColumn> valueColumn_;
  std::unique_ptr<RegCnrEditHandler> editor_;
  std::unique_ptr<Handlers> handlers_;
};
