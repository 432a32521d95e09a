// The engine's symbol object for one debug record, as evaluators see it.
#pragma once

#include <istring.hpp>

#include <cstdint>

class Scope_Node;

class Symbol_Entry_Base {
public:
  virtual ~Symbol_Entry_Base() = default;
  // The record's text after its kind; empty without a record or text.
  virtual IString name() const = 0;
  // Kinds 25 and 28: the 16-bit word after the text; else 0.
  virtual uint16_t first_number() const { return 0; }
  // Kinds 26 and 27: that word; kind 28: the word after it; else 0.
  virtual uint16_t second_number() const { return 0; }
  // The stored name of kinds with one, else the same text as name.
  virtual IString second_name() const = 0;
  virtual Scope_Node *owner() const = 0;
  virtual uint32_t extra_word() const = 0;
  virtual const void *record() const = 0;
};

class Symbol_Entry : public Symbol_Entry_Base {
public:
  Symbol_Entry(const void *record, Scope_Node *owner) : owner_(owner), record_(record) {}

  IString name() const override;
  uint16_t first_number() const override;
  uint16_t second_number() const override;
  IString second_name() const override;
  Scope_Node *owner() const override { return owner_; }
  uint32_t extra_word() const override { return extra_word_; }
  const void *record() const override { return record_; }
  virtual bool equals(const Symbol_Entry &other) const { return this == &other; }
  virtual bool differs(const Symbol_Entry &other) const { return !equals(other); }

private:
  Scope_Node *owner_;
  uint32_t extra_word_ = 0;
  const void *record_;
};
