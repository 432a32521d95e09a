#include "change_item_fakes.hpp"

#include "cul_list.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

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
  const char *dir = std::getenv("ORX_TEST_TMPDIR");
  std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/" + name + ".epdc";
  {
    std::ofstream file(path, std::ios::binary);
    for (const auto &packet : packets) {
      uint32_t n = uint32_t(packet.size());
      const char head[8] = {0, 0, 0, 2, char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
      file.write(head, 8);
      file.write(reinterpret_cast<const char *>(packet.data()), std::streamsize(n));
    }
  }
  const char *source = std::getenv("ORX_SOURCE_DIR");
  std::string command = std::string("python3 ") + (source != nullptr ? source : ".") +
                        "/tools/epdc/epdc_check.py --items " + path + " > " + path + ".log 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> one_packet(EPDC_Change_List &list, const std::string &name) {
  auto packets = make_packet_bytes(list);
  EXPECT_EQ(packets.size(), 1u) << name;
  EXPECT_EQ(run_item_checker(packets, name), 0) << name;
  return packets.empty() ? std::vector<uint8_t>() : packets[0];
}

std::string text_at(const std::vector<uint8_t> &packet, uint32_t offset) {
  return std::string(reinterpret_cast<const char *>(&packet[offset + 2]), be16(&packet[offset]));
}
