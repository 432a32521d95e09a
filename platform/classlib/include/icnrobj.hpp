// IContainerObject: one row of a container control. Details-view columns
// show its text fields by number, the tree and icon views its icon text
// and icon; a row can be marked as showing no value.
#pragma once

#include "ihandle.hpp"

#include <cstddef>
#include <new>
#include <string>
#include <utility>
#include <vector>

class IContainerObject {
public:
  explicit IContainerObject(const char *iconText = "",
                            const IPointerHandle &icon = IPointerHandle())
      : iconText_(iconText ? iconText : ""), icon_(icon) {}
  virtual ~IContainerObject();

  // Rows come and go by the thousand with every change list: their storage
  // is drawn from pools of blocks of a few sizes, kept for reuse.
  static void *operator new(std::size_t size);
  static void operator delete(void *pointer, std::size_t size) noexcept;
  static void *operator new(std::size_t size, std::align_val_t alignment);
  static void operator delete(void *pointer, std::size_t size, std::align_val_t alignment) noexcept;

  // The text of field FIELD (empty when never set).
  virtual std::string fieldText(unsigned long field) const;
  virtual IContainerObject &setFieldText(unsigned long field, const std::string &text);
  const std::string &iconText() const { return iconText_; }
  IContainerObject &setIconText(const std::string &text) {
    iconText_ = text;
    return *this;
  }
  IContainerObject &setIconText(std::string &&text) {
    iconText_ = std::move(text);
    return *this;
  }
  // The icon (an icon handle of the resources; empty for none).
  const IPointerHandle &icon() const { return icon_; }
  IContainerObject &setIcon(const IPointerHandle &icon) {
    icon_ = icon;
    return *this;
  }
  IContainerObject &setShowsNoValue(bool noValue = true) {
    noValue_ = noValue;
    return *this;
  }
  bool showsNoValue() const { return noValue_; }

private:
  std::vector<std::string> fields_;
  std::string iconText_;
  IPointerHandle icon_;
  bool noValue_ = false;
};
