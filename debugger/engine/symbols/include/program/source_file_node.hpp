// One node of a unit's source-file tree: a reader's source node with its
// parent, as the unit scope arranges them.
#pragma once

#include "readers/debug_records.hpp"

#include <istring.hpp>

#include <cstdint>

class Unit_Scope;

class Source_File_Node {
public:
  // The empty node has only an owner.
  Source_File_Node(Unit_Scope *owner, const Source_File *name_record, Source_File_Node *parent,
                   uint32_t record_word, const Source_Node *record);
  Source_File_Node(const Source_File_Node &) = delete;
  Source_File_Node &operator=(const Source_File_Node &) = delete;
  virtual ~Source_File_Node() = default;

  virtual Unit_Scope *owner() const { return owner_; }
  virtual uint32_t record_word() const { return record_word_; }
  // The file's base name; one shared empty text without a name record.
  virtual const IString &name() const;
  virtual Source_File_Node *parent() const { return parent_; }
  // The file's directory; a second shared empty text without a name record.
  virtual const IString &second_text() const;
  // Both answer 0 when the owner's unit has no reader.
  virtual uint32_t has_lines() const;
  virtual uint32_t last_line() const;
  virtual bool operator==(const Source_File_Node &other) const { return this == &other; }
  bool operator!=(const Source_File_Node &other) const { return !(*this == other); }

  // The reader's source node: the key of its line queries.
  const Source_Node *record() const { return record_; }

private:
  Unit_Scope *owner_;
  const Source_File *name_record_;
  Source_File_Node *parent_;
  uint32_t record_word_;
  const Source_Node *record_;
};
