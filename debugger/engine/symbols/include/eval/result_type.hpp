// The representations in which an expression's value can be shown, the node
// kind of each, the default one and the type's name.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <vector>

class Result_Type_Base {
public:
  virtual ~Result_Type_Base() = default;
  // Each kind once, in the order of first appearance.
  virtual const std::vector<uint8_t> &node_kinds() const = 0;
  // The kind of the first position with the code; 5 when there is none.
  virtual uint8_t kind_of(uint8_t representation) const = 0;
  virtual IString type_name() const = 0;
  virtual uint8_t default_kind() const = 0;
  virtual uint8_t default_rep() const = 0;
  virtual const std::vector<uint8_t> &representations() const = 0;
  virtual bool equals(const Result_Type_Base &other) const = 0;
  virtual bool differs(const Result_Type_Base &other) const = 0;
};

class Result_Type : public Result_Type_Base {
public:
  static constexpr uint8_t no_kind = 5;

  // One representation 0 of kind 0, named "0".
  Result_Type();
  // The lists are copied; a default index out of range becomes 0.
  Result_Type(const std::vector<uint8_t> &representations, const std::vector<uint8_t> &kinds,
              int32_t default_index, const IString &type_name);

  const std::vector<uint8_t> &node_kinds() const override { return distinct_kinds_; }
  uint8_t kind_of(uint8_t representation) const override;
  IString type_name() const override { return type_name_; }
  uint8_t default_kind() const override { return kinds_[default_index_]; }
  uint8_t default_rep() const override { return representations_[default_index_]; }
  const std::vector<uint8_t> &representations() const override { return representations_; }
  bool equals(const Result_Type_Base &other) const override { return this == &other; }
  bool differs(const Result_Type_Base &other) const override { return !equals(other); }

  uint32_t count() const { return count_; }
  uint32_t default_index() const { return default_index_; }
  const std::vector<uint8_t> &kinds() const { return kinds_; }

private:
  std::vector<uint8_t> representations_;
  std::vector<uint8_t> kinds_;
  uint32_t default_index_ = 0;
  uint32_t count_ = 0;
  std::vector<uint8_t> distinct_kinds_;
  IString type_name_;
};
