/*
 * Collects changed and deleted monitors and writes each as one item of a packet. Changed monitors
 * are held as pointers and read when their item is measured or written; deleted ones are reduced
 * to a few copied fields. An item index runs through the changed monitors first and then the
 * deleted ones. The measuring and the writing code work out the same layout separately, so a field
 * added to one must be added to the other, and a value tree must not change between the two.
 */
#include "model/changes/monitor_change_list.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "eval/evaluator_manager.hpp"
#include "eval/value_tree.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/threads/epdc_thread.hpp"

#include <algorithm>
#include <unordered_map>

namespace {

// The fields that live and deleted monitors share: five 16-bit and nine 32-bit ones, 10 + 36
// bytes. A live item adds 12 bytes of view location right behind them.
constexpr uint32_t fixed_bytes = 46;
// One identifier, four 16-bit words and seven more 32-bit words: 4 + 8 + 28.
constexpr uint32_t node_header = 40;

uint32_t thread_identifier(const EPDC_Monitor *monitor) {
  return monitor->thread() != nullptr ? monitor->thread()->identifier() : 0;
}

struct Walked_Node {
  Value_Tree_Node *node;
  int depth;
};

// Lists the nodes in the order next_node visits them, with the root at depth 0. The walk ends on a
// null node or a negative depth, and a monitor without a tree gives an empty list.
std::vector<Walked_Node> walk(EPDC_Monitor *monitor) {
  std::vector<Walked_Node> out;
  int depth = 0;
  for (Value_Tree_Node *node = monitor->tree() != nullptr ? monitor->tree()->root() : nullptr;
       node != nullptr && depth >= 0; node = next_node(node, depth))
    out.push_back({node, depth});
  return out;
}

// The bytes of a node's kind part with its texts.
uint32_t kind_part_size(Value_Tree_Node *node, const EPDC_Change_List &list) {
  const Value_Node_Type &type = node->type();
  uint32_t n = uint32_t(type.representations.size());
  uint32_t name = 2 + list.wire_text_length(node->name_text());
  uint32_t value = 2 + list.wire_text_length(node->value_text());
  // The numbers are the bytes write_item puts before the texts. For kind 0 these are 16 bytes of
  // fields, 4 of representation counters and 2 per code, so three codes give 26 before the name.
  // An unlisted kind has no part, and write_item writes nothing for it either.
  switch (type.kind) {
  case 0:
    return 20 + 2 * n + name + value;
  case 1:
    return 26 + 2 * n + name + value;
  case 2:
    return 14 + name;
  case 3:
    return 36 + 2 * n + name;
  case 4:
    return 17 + name;
  default:
    return 0;
  }
}

} // namespace

Monitor_Change_List::Monitor_Change_List(EPDC_Stream_Factory *session,
                                         Evaluator_Manager *representations)
    : EPDC_Change_List(session, EPDC_LIST_MONITORS), representations_(representations) {}

Monitor_Change_List::~Monitor_Change_List() { clear_items(); }

void Monitor_Change_List::add(EPDC_Monitor *monitor) {
  live_.push_back(monitor);
  count_item();
}

// A monitor may have been added more than once, so all its entries go and the count drops by one
// for each.
void Monitor_Change_List::forget(const EPDC_Monitor *monitor) {
  auto gone = std::remove(live_.begin(), live_.end(), monitor);
  for (auto it = gone; it != live_.end(); ++it)
    uncount_item();
  live_.erase(gone, live_.end());
}

void Monitor_Change_List::add_deleted(std::unique_ptr<EPDC_Monitor> monitor) {
  // Live notes of the monitor would read it after it is gone.
  forget(monitor.get());
  // The monitor is destroyed when this method returns, so what its item shows is copied here; the
  // identifier keeps its low 16 bits only.
  removed_.push_back({uint16_t(monitor->identifier()), thread_identifier(monitor.get()),
                      uint16_t(monitor->extra_word()), monitor->state(), monitor->type()});
  count_item();
}

void Monitor_Change_List::note_change(uint32_t count) { live_.reserve(live_.size() + count); }

uint32_t Monitor_Change_List::item_size(uint32_t index) {
  if (index >= item_count())
    return 0;
  if (index >= live_.size())
    return fixed_bytes;
  EPDC_Monitor *monitor = live_[index];
  uint32_t size = fixed_bytes + 12;
  for (const IString *text : {&monitor->expression(), &monitor->module_name(),
                              &monitor->part_name(), &monitor->file_name()})
    size += 2 + wire_text_length(*text);
  for (const Walked_Node &walked : walk(monitor))
    size += node_header + kind_part_size(walked.node, *this);
  return size;
}

void Monitor_Change_List::write_item(EPDC_Stream &stream, uint32_t index) {
  if (index >= item_count())
    return;
  if (index >= live_.size()) {
    const Removed_Monitor &m = removed_[index - live_.size()];
    stream.put_u16(m.identifier);
    for (int i = 0; i < 4; ++i)
      stream.put_u32(0);
    stream.put_u32(m.thread_identifier);
    stream.put_u16(m.extra_word);
    stream.put_u16(m.state);
    stream.put_u16(0);
    stream.put_u16(m.type);
    for (int i = 0; i < 4; ++i)
      stream.put_u32(0);
    return;
  }
  EPDC_Monitor *monitor = live_[index];
  uint32_t start = stream.position();
  const IString *texts[] = {&monitor->expression(), &monitor->module_name(), &monitor->part_name(),
                            &monitor->file_name()};
  uint32_t text_at[4];
  // The texts begin behind the fixed fields and the view location, and each takes two bytes more
  // than its wire length. With start 100 and lengths 3, 0, 2 and 5 the texts lie at 158, 163, 165
  // and 169, and the node records begin at 176.
  uint32_t at = start + fixed_bytes + 12;
  for (int i = 0; i < 4; ++i) {
    text_at[i] = at;
    at += 2 + wire_text_length(*texts[i]);
  }
  uint32_t area = at;

  stream.put_u16(uint16_t(monitor->identifier()));
  stream.put_u32(area);
  stream.put_u32(start + fixed_bytes);
  stream.put_u32(0);
  stream.put_u32(text_at[0]);
  stream.put_u32(thread_identifier(monitor));
  stream.put_u16(uint16_t(monitor->extra_word()));
  stream.put_u16(monitor->state());
  stream.put_u16(0);
  stream.put_u16(monitor->type());
  stream.put_u32(monitor->context_word());
  stream.put_u32(text_at[1]);
  stream.put_u32(text_at[2]);
  stream.put_u32(text_at[3]);
  const EPDC_Location &location = monitor->location();
  stream.put_view_location({location.view_kind, location.part, location.file, location.line});
  for (const IString *text : texts)
    stream.put_string(*text);

  // Every record's start is known from the sizes, so the links are written
  // with the records in one pass.
  std::vector<Walked_Node> nodes = walk(monitor);
  std::unordered_map<const Value_Tree_Node *, uint32_t> record_at;
  uint32_t position = area;
  for (const Walked_Node &walked : nodes) {
    record_at[walked.node] = position;
    position += node_header + kind_part_size(walked.node, *this);
  }
  // Yields 0 for a null node and for one the walk did not reach, so a link leads to a record of
  // this item or nowhere.
  auto offset_of = [&](const Value_Tree_Node *node) {
    auto found = node != nullptr ? record_at.find(node) : record_at.end();
    return found != record_at.end() ? found->second : 0;
  };
  std::vector<uint8_t> program_codes;
  if (representations_ != nullptr)
    program_codes = representations_->representation_codes();
  // Positions on the wire count from 1, and 0 means not found. For node codes 4, 7, 9 with 7
  // current and program codes 9, 4 this writes 2, 3, then 2, 0, 1.
  auto put_representations = [&](Value_Tree_Node *node) {
    const std::vector<uint8_t> &codes = node->type().representations;
    auto current = std::find(codes.begin(), codes.end(), node->representation());
    stream.put_u16(current != codes.end() ? uint16_t(current - codes.begin() + 1) : 0);
    stream.put_u16(uint16_t(codes.size()));
    for (uint8_t code : codes) {
      auto listed = std::find(program_codes.begin(), program_codes.end(), code);
      stream.put_u16(listed != program_codes.end() ? uint16_t(listed - program_codes.begin() + 1)
                                                   : 0);
    }
  };

  for (const Walked_Node &walked : nodes) {
    Value_Tree_Node *node = walked.node;
    uint32_t record = stream.position();
    uint32_t part = record + node_header;
    stream.put_u32(node->identifier());
    stream.put_u16(uint16_t(walked.depth));
    stream.put_u16(uint16_t(node->index_in_parent()));
    stream.put_u16(uint16_t(node->children_built()));
    stream.put_u16(0);
    // The root stands alone in the item, so its parent and sibling links are written as 0 whatever
    // the node itself reports.
    stream.put_u32(walked.depth == 0 ? 0 : offset_of(node->parent()));
    stream.put_u32(offset_of(node->first_child()));
    // The count of built children is also the index handed to child, so this link leads to the
    // last one built; with none built, child is not called.
    uint32_t built = node->children_built();
    stream.put_u32(built != 0 ? offset_of(node->child(built)) : 0);
    stream.put_u32(walked.depth == 0 ? 0 : offset_of(node->previous_sibling()));
    stream.put_u32(walked.depth == 0 ? 0 : offset_of(node->next_sibling()));
    stream.put_u32(0);
    stream.put_u32(part);

    const Value_Node_Type &type = node->type();
    uint32_t n = uint32_t(type.representations.size());
    uint32_t name_length = 2 + wire_text_length(node->name_text());
    switch (type.kind) {
    case 0:
      stream.put_u16(3);
      stream.put_u16(0);
      stream.put_u32(part + 20 + 2 * n);
      stream.put_u32(0);
      stream.put_u32(part + 20 + 2 * n + name_length);
      put_representations(node);
      stream.put_string(node->name_text());
      stream.put_string(node->value_text());
      break;
    case 1:
      stream.put_u16(8);
      stream.put_u16(0);
      stream.put_u16(0);
      stream.put_u32(part + 26 + 2 * n);
      stream.put_u32(0);
      stream.put_u32(0);
      stream.put_u32(part + 26 + 2 * n + name_length);
      put_representations(node);
      stream.put_string(node->name_text());
      stream.put_string(node->value_text());
      break;
    case 2:
      stream.put_u16(4);
      stream.put_u32(type.words[0]);
      stream.put_u32(part + 14);
      stream.put_u32(0);
      stream.put_string(node->name_text());
      break;
    case 3:
      stream.put_u16(5);
      stream.put_u16(0);
      stream.put_u32(type.words[0]);
      stream.put_u32(type.words[1]);
      stream.put_u32(0);
      stream.put_u32(0);
      stream.put_u32(part + 36 + 2 * n);
      stream.put_u32(0);
      stream.put_u32(0);
      put_representations(node);
      stream.put_string(node->name_text());
      break;
    case 4:
      stream.put_u16(11);
      stream.put_u8(type.byte);
      stream.put_u16(0);
      stream.put_u32(type.words[0] + type.words[1]);
      stream.put_u32(part + 17);
      stream.put_u32(0);
      stream.put_string(node->name_text());
      break;
    default:
      break;
    }
  }
  // Drops the state bits outside this mask once the state is on the wire, so a second write of the
  // same item would show a reduced state.
  monitor->set_state(monitor->state() & 0x3040);
}

void Monitor_Change_List::clear_items() {
  live_.clear();
  removed_.clear();
}
