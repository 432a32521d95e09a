// The EIP of register packets, monitor requests and the monitor packets the engine answers them
// with, as the tests that drive the loaded engine library read them.
#pragma once

#include "epdc_client.hpp"
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace road_test {

// EIP as the register rows of a reply's register packets give it; 0 without one.
inline uint32_t eip_in(const std::vector<epdc_client::Bytes> &packets) {
  uint32_t eip = 0;
  for (const epdc_client::Bytes &packet : packets)
    for (size_t item : items_of(packet)) {
      epdc_client::Reader r(packet);
      const uint32_t name_at = r.u32(item + 12);
      if (name_at != 0 && r.text(name_at) == "EIP")
        eip = uint32_t(std::stoul(r.text(r.u32(item + 16)), nullptr, 16));
    }
  return eip;
}

// EPDC_EVALEXPR (3) of an enabled program monitor at a source line of a part.
inline epdc_client::Bytes evalexpr_request(const std::string &expression, uint32_t thread,
                                           uint16_t part, uint32_t line) {
  epdc_client::Writer w;
  w.u32(3);
  w.u32(0);
  w.u8(0x80);
  w.u8(0);
  w.u16(1);
  w.u32(28); // the block
  for (int i = 0; i < 3; ++i)
    w.u32(0); // module, part and file names
  w.u32(44);  // the view location
  w.u32(56);  // the expression
  w.u32(thread);
  w.u32(0);
  w.u16(part);
  w.u16(1);
  w.u32(1);
  w.u32(line);
  w.text(expression);
  w.patch_u32(4, uint32_t(w.bytes.size()));
  return w.bytes;
}

// EPDC_GETSUBTREE (37): children FIRST to LAST of a monitor's node.
inline epdc_client::Bytes subtree_request(uint16_t monitor, uint32_t node, uint32_t first,
                                          uint32_t last) {
  epdc_client::Writer w;
  w.u32(37);
  w.u32(22);
  w.u16(monitor);
  w.u32(node);
  w.u32(first);
  w.u32(last);
  return w.bytes;
}

// EPDC_MONSVALUE (7): the value of a monitor's node, given as text.
inline epdc_client::Bytes monsvalue_request(uint16_t monitor, uint32_t node,
                                            const std::string &value) {
  epdc_client::Writer w;
  w.u32(7);
  w.u32(0);
  w.u16(monitor);
  w.u32(node);
  w.u32(18);
  w.text(value);
  w.patch_u32(4, uint32_t(w.bytes.size()));
  return w.bytes;
}

// One node of a monitor's value tree: its tag (3 value, 4 structure, 5 array, 8 pointer),
// name and value text.
struct Value_Node {
  uint32_t identifier = 0;
  uint16_t depth = 0;
  uint16_t tag = 0;
  uint32_t children = 0; // of a structure, its member count
  std::string name, value;
};

// A monitor item: its identifier, kind, expression and value tree in pre-order.
struct Monitor_Item {
  uint16_t identifier = 0;
  uint16_t type = 0;
  std::string expression;
  std::vector<Value_Node> nodes;
};

// The node record at RECORD and those below it, in pre-order.
inline void walk_nodes(const epdc_client::Reader &r, size_t record, std::vector<Value_Node> &out,
                       int depth = 0) {
  if (record == 0 || depth > 16)
    return;
  Value_Node node;
  node.identifier = r.u32(record);
  node.depth = r.u16(record + 4);
  const size_t part = r.u32(record + 36);
  node.tag = r.u16(part);
  switch (node.tag) {
  case 3: // a value
    node.name = r.text(r.u32(part + 4));
    node.value = r.text(r.u32(part + 12));
    break;
  case 8: // a pointer
    node.name = r.text(r.u32(part + 6));
    node.value = r.text(r.u32(part + 18));
    break;
  case 4: // a structure, with its member count
    node.children = r.u32(part + 2);
    node.name = r.text(r.u32(part + 6));
    break;
  case 5: // an array
    node.name = r.text(r.u32(part + 20));
    node.value = r.text(r.u32(part + 24));
    break;
  default:
    break;
  }
  out.push_back(node);
  for (size_t child = r.u32(record + 16); child != 0 && !r.overrun; child = r.u32(child + 28))
    walk_nodes(r, child, out, depth + 1);
}

// The monitors a list of monitor change packets holds, deleted ones left out.
inline std::vector<Monitor_Item> monitors_of(const std::vector<epdc_client::Bytes> &packets) {
  std::vector<Monitor_Item> out;
  for (const epdc_client::Bytes &packet : packets)
    for (size_t item : items_of(packet)) {
      epdc_client::Reader r(packet);
      if (r.u32(item + 6) == 0)
        continue; // a deleted monitor
      Monitor_Item m;
      m.identifier = r.u16(item);
      m.type = r.u16(item + 28);
      m.expression = r.text(r.u32(item + 14));
      walk_nodes(r, r.u32(item + 2), m.nodes);
      EXPECT_FALSE(r.overrun);
      out.push_back(m);
    }
  return out;
}

// The members of the structure the last monitor of a list of monitor change packets holds,
// expanded, as gdb writes them: "{name = value, ...}", each value in FORM.
template <typename Form>
std::string members_text(const std::vector<epdc_client::Bytes> &packets, Form form) {
  std::vector<Monitor_Item> expanded = monitors_of(packets);
  if (expanded.empty())
    return "(not expanded)";
  std::string text = "{";
  for (const Value_Node &node : expanded.back().nodes)
    if (node.depth == 1)
      text += (text.size() > 1 ? ", " : "") + node.name + " = " + form(node.value);
  return text + "}";
}

// The expression of each monitor a list of monitor change packets holds and its root's value
// text; a monitor without a value left out.
inline std::map<std::string, std::string>
root_values(const std::vector<epdc_client::Bytes> &packets) {
  std::map<std::string, std::string> out;
  for (const Monitor_Item &item : monitors_of(packets))
    if (!item.nodes.empty())
      out[item.expression] = item.nodes.front().value;
  return out;
}

// The identifiers of the monitors a list of monitor change packets deletes.
inline std::vector<uint16_t> deleted_monitors(const std::vector<epdc_client::Bytes> &packets) {
  std::vector<uint16_t> out;
  for (const epdc_client::Bytes &packet : packets)
    for (size_t item : items_of(packet))
      if (epdc_client::Reader r(packet); r.u32(item + 6) == 0)
        out.push_back(r.u16(item));
  return out;
}

} // namespace road_test
