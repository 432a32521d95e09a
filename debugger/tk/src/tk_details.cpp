// Held details replies: the request that keeps a copy of its reply, and the
// one decoder of the description records of every kind.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"

#include <cstdlib>

namespace {

void records_free(tk_details_record **records, uint32_t count) {
  if (records != nullptr)
    for (uint32_t i = 0; i < count; ++i)
      if (records[i] != nullptr) {
        std::free(records[i]->title);
        std::free(records[i]);
      }
  std::free(records);
}

// Decodes the held reply into DETAILS; 0 or a code, DETAILS unchanged on failure.
uint16_t decode_details(Wire_Reader &reply, tk_details &details, uint32_t record_size,
                        uint32_t base) {
  const uint32_t count = reply.u32(base);
  const uint32_t array = reply.u32(base + 4);
  const uint32_t word_count = reply.u32(base + 8);
  const uint32_t words_at = base + 12;
  if (!reply.ok() || (count != 0 && !reply.fits(array, uint64_t(count) * record_size)) ||
      !reply.fits(words_at, 4 * uint64_t(word_count)))
    return 21;
  auto **records =
      static_cast<tk_details_record **>(std::calloc(count + 1u, sizeof(tk_details_record *)));
  auto *words = static_cast<uint32_t *>(std::calloc(word_count + 1u, sizeof(uint32_t)));
  uint16_t rc = records == nullptr || words == nullptr ? 1 : 0;
  for (uint32_t i = 0; rc == 0 && i < count; ++i) {
    const uint32_t at = array + i * record_size;
    records[i] = static_cast<tk_details_record *>(std::calloc(1, sizeof(tk_details_record)));
    if (records[i] == nullptr) {
      rc = 1;
      break;
    }
    records[i]->id = reply.u32(at);
    if (record_size >= 16) {
      records[i]->byte1 = static_cast<uint8_t>(reply.u32(at + 8));
      records[i]->byte2 = static_cast<uint8_t>(reply.u32(at + 12));
    }
    if (!get_counted_text(reply, reply.u32(at + 4), &records[i]->title))
      rc = reply.ok() ? 1 : 21;
  }
  if (rc != 0) {
    records_free(records, count);
    std::free(words);
    return rc;
  }
  for (uint32_t i = 0; i < word_count; ++i)
    words[i] = reply.u32(words_at + 4 * i);
  details_free(details);
  details.records = records;
  details.count = count;
  details.words = words;
  details.word_count = word_count;
  details.held = 1;
  return 0;
}

} // namespace

void drop_held_reply(dbp *data) {
  std::free(data->held_reply);
  data->held_reply = nullptr;
  data->held_length = 0;
}

uint16_t remote_details_get(tk_connection *context, uint32_t code, const char *step,
                            bool keep_failed) {
  return remote_details_get(context, Wire_Writer(code, 8), step, keep_failed);
}

uint16_t remote_details_get(tk_connection *context, const Wire_Writer &request, const char *step,
                            bool keep_failed) {
  dbp *data;
  if (const uint16_t rc = exchange(context, request, step, data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, false, mapped, rc, step))
    return rc;
  if (mapped != 0 && !keep_failed)
    return mapped;
  if (hold_reply(context, data) != 0)
    return tk_trace(context, 1, step);
  return mapped;
}

uint8_t *held_reply_of(tk_connection *context, dbp *data, uint32_t code, bool &found,
                       const char *step) {
  found = data->held_reply != nullptr;
  if (!found)
    return nullptr;
  Wire_Reader reply(data->held_reply, data->held_length);
  // The held reply is shared by every held request: another's is kept for it.
  if (reply.u32(0) != code || !reply.ok()) {
    tk_trace(context, 99, step);
    return nullptr;
  }
  return data->held_reply;
}

uint16_t details_sync(tk_connection *context, dbp *data, tk_details &details, uint32_t code,
                      uint32_t record_size, const char *step, uint32_t at) {
  bool found = false;
  if (held_reply_of(context, data, code, found, step) == nullptr)
    return found ? 99 : 0; // none held: the tables already held
  Wire_Reader reply(data->held_reply, data->held_length);
  uint16_t rc = 0;
  if (details.held == 0) {
    rc = decode_details(reply, details, record_size, at);
    if (rc != 0)
      tk_trace(context, rc, step);
  }
  drop_held_reply(data);
  return rc;
}

void details_free(tk_details &details) {
  records_free(details.records, details.count);
  std::free(details.words);
  details = tk_details{};
}
