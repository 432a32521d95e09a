/*
 * Turns a change list into raw packet bytes, runs the item checker over them and reads counted
 * texts back out.
 */
#include "change_item_fakes.hpp"

#include "cul/cul_list.hpp"
#include "epdc_checker.hpp"

#include <gtest/gtest.h>

std::vector<std::vector<uint8_t>> make_packet_bytes(EPDC_Change_List &list) {
  CUL_Pointer_List<EPDC_Stream> streams;
  list.make_packets(streams);
  std::vector<std::vector<uint8_t>> out;
  for (uint32_t i = 0; i < streams.count(); ++i) {
    std::unique_ptr<EPDC_Stream> stream(streams.at(i));
    out.emplace_back(stream->data(), stream->data() + stream->length());
  }
  return out;
}

int run_item_checker(const std::vector<std::vector<uint8_t>> &packets, const std::string &name) {
  return run_epdc_checker(packets, name, true);
}

std::vector<uint8_t> one_packet(EPDC_Change_List &list, const std::string &name) {
  auto packets = make_packet_bytes(list);
  EXPECT_EQ(packets.size(), 1u) << name;
  EXPECT_EQ(run_item_checker(packets, name), 0) << name;
  // The expectations above do not stop the function, so a list that made no packet still gets here
  // and must not be indexed.
  return packets.empty() ? std::vector<uint8_t>() : packets[0];
}

// The packet must hold the two count bytes at offset plus the text.
std::string text_at(const std::vector<uint8_t> &packet, uint32_t offset) {
  return std::string(reinterpret_cast<const char *>(&packet[offset + 2]), be16(&packet[offset]));
}
