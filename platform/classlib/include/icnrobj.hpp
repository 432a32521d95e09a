// IContainerObject: one row of a container control. Details-view columns
// show its text fields by number, the tree view its icon text; a row can be
// marked as showing no value.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <utility>
#include <vector>

class IContainerObject {
public:
  explicit IContainerObject(const char *iconText = "") : iconText_(iconText ? iconText : "") {}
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
  IContainerObject &setShowsNoValue(bool noValue = true) {
    noValue_ = noValue;
    return *this;
  }
  bool showsNoValue() const { return noValue_; }

private:
  std::vector<std::string> fields_;
  std::string iconText_;
  bool noValue_ = false;
};
