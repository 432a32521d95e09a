// Hand-over of the request being delivered and of the outgoing packets.
#pragma once

#include <cstdint>
#include <memory>

class EPDC_Stream;
class Engine_Session;

// Copies the request that remote_send is delivering (with a NUL after it)
// and traces it. Answers 0.
int read_request(std::unique_ptr<uint8_t[]> &buffer, uint32_t &length);

// Appends a packet to the outgoing list and traces it; the list owns it.
void queue_reply_packet(std::unique_ptr<EPDC_Stream> packet);

// Appends one record to the session's trace file when its trace is on.
void trace_packet(const Engine_Session &session, uint32_t kind,
                  const uint8_t *bytes, uint32_t length);

// The session of the open connection, or null.
Engine_Session *connected_session();
