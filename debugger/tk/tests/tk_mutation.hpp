// Seeded mutations of packets and held replies, handed straight to the
// decoders (no transport round trip): for the hostile-input runs.
#pragma once

#include "tk_private.hpp"
#include "tk_test_support.hpp"

#include <cstdlib>
#include <cstring>
#include <random>

namespace tk_test {

inline dbp *toolkit_data() {
  tk_connection *context = nullptr;
  dbp *data = nullptr;
  EXPECT_EQ(dbpcheck(0, &context, &data), 0);
  return data;
}

// Files a copy of PACKET as the toolkit's command thread would.
inline void queue_change(uint32_t kind, const Bytes &packet) {
  tk_connection *context = tk_context();
  auto *node = static_cast<tk_change_node *>(std::calloc(1, sizeof(tk_change_node)));
  node->packet = static_cast<uint8_t *>(std::malloc(packet.size()));
  std::memcpy(node->packet, packet.data(), packet.size());
  node->length = uint32_t(packet.size());
  if (context->change_tail[kind] != nullptr)
    context->change_tail[kind]->next = node;
  else
    context->change_head[kind] = node;
  context->change_tail[kind] = node;
}

// Holds a copy of REPLY as the reply of the last request.
inline void hold(const Bytes &reply) {
  dbp *data = toolkit_data();
  std::free(data->held_reply);
  data->held_reply = static_cast<uint8_t *>(std::malloc(reply.size()));
  std::memcpy(data->held_reply, reply.data(), reply.size());
  data->held_length = uint32_t(reply.size());
}

// RUNS copies of BASE, each with one to four bytes from FROM on changed,
// handed to DECODE.
template <typename F>
void mutations(const Bytes &base, size_t from, int runs, uint32_t seed, F decode) {
  std::mt19937 random(seed);
  for (int run = 0; run < runs; ++run) {
    Bytes copy = base;
    const int changes = 1 + int(random() % 4);
    for (int i = 0; i < changes; ++i) {
      const size_t at = from + random() % (copy.size() - from);
      copy[at] = random() % 3 == 0 ? uint8_t(0xFF) : uint8_t(random());
    }
    decode(copy);
  }
}

} // namespace tk_test
