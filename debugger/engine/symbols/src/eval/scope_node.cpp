/*
 * Builds the tree of scopes from symbol records and answers lookups by name, address and position.
 * The top node is filled in its constructor; a child remembers its record source and is filled by
 * load() the first time an accessor needs its contents. fill_from wraps a record in an entry,
 * sorts it into a list by kind and, where the record opens a scope, also links a child node. A
 * node owns its entries through owned_ and its children through the tree links, while the lists
 * hold plain pointers.
 */
#include "eval/scope_node.hpp"

#include "eval/symbol_entry.hpp"
#include "idsl/module_address.hpp"
#include "images/module_image.hpp"
#include "readers/debug_module.hpp"
#include "readers/debug_reader.hpp"
#include "readers/debug_records.hpp"
#include "readers/procedure_fields.hpp"
#include "readers/symbol_node.hpp"

#include <algorithm>

namespace {

// The kind is the record's first 32-bit word; a null record gives UINT32_MAX, so callers can
// switch on it without a check of their own.
uint32_t kind_of(const void *record) {
  return record == nullptr ? UINT32_MAX : *static_cast<const uint32_t *>(record);
}

bool names_match(const IString &a, const IString &b, bool exact) {
  return exact ? a == b : IString::upperCase(a) == IString::upperCase(b);
}

// 0 for a 16-bit section, 1 for a 32-bit one, 2 for anything else.
uint8_t mode_of_width(uint32_t width) { return width == 16 ? 0 : width == 32 ? 1 : 2; }

// The first range whose section has this number decides; without a holder or a match the mode is
// 2.
uint8_t mode_of_segment(Debug_Module *holder, uint32_t segment) {
  if (holder == nullptr)
    return 2;
  CUL_Pointer_List<Segment_Range> &ranges = holder->segment_ranges();
  for (uint32_t i = 0; i < ranges.count(); ++i) {
    const Segment_Range *range = ranges.at(i);
    if (range != nullptr && range->section != nullptr && range->section->number == segment)
      return mode_of_width(range->section->width);
  }
  return 2;
}

struct Child_Range {
  uint32_t segment;
  uint32_t start;
  uint32_t length;
};

// The range of a child scope that the record opens, if it opens one.
bool child_range(const void *record, const void *own_record, Child_Range &out) {
  Procedure_Fields fields;
  if (procedure_fields(record, fields)) {
    out = {fields.section, fields.offset, fields.length};
    return true;
  }
  switch (kind_of(record)) {
  case symbol_named_scope:
    out = {static_cast<const Named_Scope_Record *>(record)->segment, 0, 0};
    return true;
  case symbol_block: {
    const auto *block = static_cast<const Block_Record *>(record);
    out = {block->segment, block->offset, block->length};
    // A block running to its procedure's last byte takes that byte in too.
    Procedure_Fields own;
    // The sums are 64-bit so that an end past 4 GB does not wrap. In a procedure at 100 of length
    // 50, a block at 120 of length 20 ends at 140, before 150, and gets length 21; one ending at
    // 150 keeps its length.
    if (procedure_fields(own_record, own) &&
        uint64_t(own.offset) + own.length > uint64_t(block->offset) + block->length)
      ++out.length;
    return true;
  }
  default:
    return false;
  }
}

} // namespace

Scope_Node::Scope_Node() { link_.node = this; }

// Having no record source, this node can't be filled by load(), so the constructor does it. Its
// mode comes from the holder's first segment range, unlike a child's, which comes from the child's
// own segment.
Scope_Node::Scope_Node(void *owner, Debug_Module *holder, Unit_Scope *debug_object)
    : owner_(owner), holder_(holder), debug_object_(debug_object), module_flag_(true) {
  link_.node = this;
  if (holder_ == nullptr)
    return;
  Debug_Reader *reader = holder_->choose_reader();
  fill_from(reader != nullptr ? reader->global_symbols() : holder_->first_public_node());
  CUL_Pointer_List<Segment_Range> &ranges = holder_->segment_ranges();
  if (ranges.count() > 0 && ranges.at(0) != nullptr && ranges.at(0)->section != nullptr)
    mode_ = mode_of_width(ranges.at(0)->section->width);
}

// Appends itself as the parent's last child, so children keep record order. The parent owns the
// new node from here on and deletes it in its destructor.
Scope_Node::Scope_Node(Scope_Node &parent, Symbol_Node *record_source, uint32_t segment,
                       uint32_t start, uint32_t length, bool container)
    : owner_(parent.owner_), holder_(parent.holder_), debug_object_(parent.debug_object_),
      container_flag_(container), segment_(segment), start_(start), length_(length),
      record_source_(record_source) {
  link_.node = this;
  mode_ = mode_of_segment(holder_, segment);
  Tree_Link &up = parent.link_;
  link_.parent = &up;
  // Keys start at 1 and follow the last child's: after 1, 2 and 3, removing 2 still makes the next
  // key 4.
  link_.key = up.last == nullptr ? 1 : up.last->key + 1;
  link_.previous = up.last;
  if (up.last != nullptr)
    up.last->next = &link_;
  else
    up.first = &link_;
  up.last = &link_;
  ++up.count;
}

Scope_Node::~Scope_Node() {
  // The loop ends because a deleted child's unlink() moves link_.first on to the next one.
  while (link_.first != nullptr)
    delete link_.first->node; // each child unlinks itself
  link_.key = 1;
  unlink();
}

// The parent's first and last must be moved before the node's own links are cleared, as they are
// taken from those links. Children still attached lose their parent pointer but stay linked to one
// another.
void Scope_Node::unlink() {
  Tree_Link *up = link_.parent;
  if (up != nullptr) {
    --up->count;
    if (up->first == &link_)
      up->first = link_.next;
    if (up->last == &link_)
      up->last = link_.previous;
  }
  if (link_.previous != nullptr)
    link_.previous->next = link_.next;
  if (link_.next != nullptr)
    link_.next->previous = link_.previous;
  link_.parent = link_.previous = link_.next = nullptr;
  for (Tree_Link *child = link_.first; child != nullptr; child = child->next)
    child->parent = nullptr;
}

// Fills one level only: the children made here stay unfilled until they are asked for their own
// contents. Bit 0 of flags_ marks a node as filled.
void Scope_Node::load() {
  if ((flags_ & 1) != 0 || record_source_ == nullptr)
    return;
  fill_from(record_source_->first_child());
}

void Scope_Node::fill_from(Symbol_Node *first) {
  flags_ |= 1; // set first: making children never loads this node again
  const void *own = record_source_ == nullptr ? nullptr : record_source_->record();
  for (Symbol_Node *node = first; node != nullptr; node = node->next_sibling()) {
    const void *record = node->record();
    if (record == nullptr)
      continue;
    auto entry = std::make_unique<Symbol_Entry>(record, this);
    // The plain pointer is taken before the move; the entry itself does not move when owned_
    // grows, so pointers in the lists stay valid.
    Symbol_Entry *symbol = entry.get();
    owned_.push_back(std::move(entry));
    switch (kind_of(record)) {
    case symbol_named_scope:
      kind25_.push_back(symbol);
      break;
    case symbol_index_record:
      kind26_.push_back(symbol);
      break;
    case symbol_named_index_record:
      kind27_.push_back(symbol);
      break;
    case symbol_pair_record:
      kind28_.push_back(symbol);
      break;
    default:
      general_.push_back(symbol);
      break;
    }
    Child_Range range;
    // A record that opens a scope is thus both a symbol of this node and the source of a child
    // node.
    if (child_range(record, own, range))
      new Scope_Node(*this, node, range.segment, range.start, range.length,
                     kind_of(record) == symbol_named_scope); // owned through the tree link
  }
}

// Takes ownership and files the symbol in the general list whatever its kind. The node is not
// marked as filled, so a later load() appends its records behind it.
void Scope_Node::add_symbol(std::unique_ptr<Symbol_Entry> symbol) {
  if (symbol == nullptr)
    return;
  general_.push_back(symbol.get());
  owned_.push_back(std::move(symbol));
}

const Scope_Node::Symbol_List &Scope_Node::symbols() {
  load();
  return general_;
}

// Appends to the caller's list without clearing it, leaving out blocks, member references and
// names the reader calls internal. It reads general_ as filled so far, whereas symbols() loads
// first.
void Scope_Node::visible_symbols(Symbol_List &out) {
  Debug_Reader *reader = holder_ == nullptr ? nullptr : holder_->choose_reader();
  for (Symbol_Entry *symbol : general_) {
    uint32_t kind = kind_of(symbol->record());
    if (kind == symbol_block || kind == symbol_member_ref)
      continue;
    if (reader != nullptr && reader->is_internal_name(symbol->name().data()) != 0)
      continue;
    out.push_back(symbol);
  }
}

const Scope_Node::Symbol_List &Scope_Node::kind25_symbols() {
  load();
  return kind25_;
}

const Scope_Node::Symbol_List &Scope_Node::kind26_symbols() {
  load();
  return kind26_;
}

const Scope_Node::Symbol_List &Scope_Node::kind27_symbols() {
  load();
  return kind27_;
}

const Scope_Node::Symbol_List &Scope_Node::kind28_symbols() {
  load();
  return kind28_;
}

bool Scope_Node::contains(uint32_t segment, uint32_t offset) {
  // Comparing offset - start_ with the length avoids the overflow of start_ + length_, and the
  // test before it keeps the subtraction from going below zero. Start 100 and length 20 take in
  // 100 to 119; length 0 takes in nothing.
  if (!module_flag_ && !container_flag_)
    return segment == segment_ && offset >= start_ && offset - start_ < length_;
  // A module or named scope has no usable range of its own, so it covers what its children cover;
  // first_child() may load it on the way.
  for (Scope_Node *child = first_child(); child != nullptr; child = child->next_sibling())
    if (child->contains(segment, offset))
      return true;
  return false;
}

// Hands ownership to the caller. Only the general list is searched, so a symbol filed under one of
// the four special kinds gives null and stays.
std::unique_ptr<Symbol_Entry> Scope_Node::remove_symbol(Symbol_Entry *symbol) {
  auto listed = std::find(general_.begin(), general_.end(), symbol);
  if (listed == general_.end())
    return nullptr;
  general_.erase(listed);
  auto held = std::find_if(owned_.begin(), owned_.end(),
                           [symbol](const auto &owned) { return owned.get() == symbol; });
  // Dereferencing without a check relies on general_ holding only entries that owned_ also holds,
  // as both fill_from and add_symbol ensure.
  std::unique_ptr<Symbol_Entry> result = std::move(*held);
  owned_.erase(held);
  return result;
}

void Scope_Node::symbols_named(const IString &name, bool exact, Symbol_List &out) {
  for (Symbol_Entry *symbol : general_)
    if (names_match(symbol->name(), name, exact))
      out.push_back(symbol);
}

// The kind 25 list is searched before the kind 28 list, so on equal names the former wins; within
// a list the first record wins.
Symbol_Entry *Scope_Node::find_routine(const IString &name, bool exact) {
  for (const Symbol_List *list : {&kind25_symbols(), &kind28_symbols()})
    for (Symbol_Entry *symbol : *list)
      if (names_match(symbol->name(), name, exact))
        return symbol;
  return nullptr;
}

Symbol_Entry *Scope_Node::find_kind27(const IString &name, bool exact) {
  for (Symbol_Entry *symbol : kind27_symbols())
    if (names_match(symbol->name(), name, exact))
      return symbol;
  return nullptr;
}

void Scope_Node::symbols_named_alt(const IString &name, bool exact, Symbol_List &out) {
  for (Symbol_Entry *symbol : general_)
    if (names_match(symbol->second_name(), name, exact))
      out.push_back(symbol);
}

Scope_Node *Scope_Node::first_child() {
  load();
  return link_.first == nullptr ? nullptr : link_.first->node;
}

// Being const, this does not load the node: before the first load it returns null even if records
// would open children.
Scope_Node *Scope_Node::last_child() const {
  return link_.last == nullptr ? nullptr : link_.last->node;
}

// Pre-order step: children first, then the next sibling of the node or of the closest ancestor
// with one. It loads the nodes it passes, and it can leave the subtree where a walk began, so
// callers limiting a walk need their own end.
Scope_Node *Scope_Node::next_in_tree() {
  if (Scope_Node *child = first_child())
    return child;
  for (Scope_Node *node = this; node != nullptr; node = node->parent())
    if (Scope_Node *next = node->next_sibling())
      return next;
  return nullptr;
}

Scope_Node *Scope_Node::next_sibling() {
  return link_.next == nullptr ? nullptr : link_.next->node;
}

Scope_Node *Scope_Node::parent() { return link_.parent == nullptr ? nullptr : link_.parent->node; }

Scope_Node *Scope_Node::previous_sibling() {
  return link_.previous == nullptr ? nullptr : link_.previous->node;
}

void Scope_Node::symbols_if_segment(uint32_t segment, Symbol_List &out) {
  if (segment != segment_)
    return;
  // Appended in reverse, so the symbol filed last comes out first.
  out.insert(out.end(), general_.rbegin(), general_.rend());
}

// Made on first use and kept by this node, apart from the entry that the parent's list holds for
// the same record. The top node has no record and gives null.
Symbol_Entry *Scope_Node::symbol_object() {
  if (symbol_object_ == nullptr && record_source_ != nullptr && record_source_->record() != nullptr)
    symbol_object_ = std::make_unique<Symbol_Entry>(record_source_->record(), this);
  return symbol_object_.get();
}

const void *Scope_Node::symbol() {
  Symbol_Entry *object = symbol_object();
  return object == nullptr ? nullptr : object->record();
}
