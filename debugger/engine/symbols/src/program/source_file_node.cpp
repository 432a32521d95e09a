#include "program/source_file_node.hpp"

#include "program/unit_scope.hpp"
#include "readers/debug_reader.hpp"

Source_File_Node::Source_File_Node(Unit_Scope *owner, const Source_File *name_record,
                                   Source_File_Node *parent, uint32_t record_word,
                                   const Source_Node *record)
    : owner_(owner), name_record_(name_record), parent_(parent), record_word_(record_word),
      record_(record) {}

const IString &Source_File_Node::name() const {
  static const IString empty;
  return name_record_ == nullptr ? empty : name_record_->file_name;
}

const IString &Source_File_Node::second_text() const {
  static const IString empty;
  return name_record_ == nullptr ? empty : name_record_->directory;
}

uint32_t Source_File_Node::has_lines() const {
  Debug_Reader *reader = owner_ == nullptr ? nullptr : owner_->unit_record();
  return reader == nullptr ? 0 : reader->has_lines(record_);
}

uint32_t Source_File_Node::last_line() const {
  if (record_ == nullptr)
    return 0;
  Debug_Reader *reader = owner_ == nullptr ? nullptr : owner_->unit_record();
  return reader == nullptr ? 0 : reader->last_line(record_);
}
