// The transport entry points and the process-wide engine objects.
#include "transport/engine_transport.h"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/program_model_root.hpp"
#include "epdc/session/request_work_item.hpp"
#include "host/engine_host_factories.hpp"
#include "host/engine_host_services.hpp"
#include "host/local_engine_session.hpp"
#include "transport/engine_packets.hpp"
#include "transport/request_queue.hpp"

#include <win32/process.h>
#include <win32/sync.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>

namespace {

// Only a pointer and a length: the caller's bytes are not copied until read_request runs, so they
// must stay valid until then.
struct Pending_Request {
  const void *bytes = nullptr;
  uint32_t length = 0;
};

// Connect, disconnect and HaltProgram hold this while they look at or change
// the objects below.
std::mutex engine_lock;

// These four are null while nothing is connected. remote_connect tests the queue and remote_send
// tests the session.
Request_Queue *engine_queue = nullptr;
Engine_Host_Services *engine_host = nullptr;
Program_Model_Root *engine_root = nullptr;
Local_Engine_Session *engine_session = nullptr;
Pending_Request pending_request;
std::deque<std::unique_ptr<EPDC_Stream>> engine_reply_list;
// Keeps the packet most recently handed out alive, since the receiver may hold a pointer into it.
std::unique_ptr<EPDC_Stream> engine_last_packet;

// Runs the session's halt on the queue thread, which is idle while the debuggee
// runs.
class Halt_Work_Item : public Queue_Work_Item {
public:
  Halt_Work_Item(Engine_Session *session, uint32_t argument)
      : session_(session), argument_(argument) {}
  void execute() override { session_->halt(argument_); }

private:
  // Borrowed. The queue deletes the item after running it, but not the session.
  Engine_Session *session_;
  uint32_t argument_;
};

// The process id keeps engines in different processes apart: process 1234 uses
// "PROGRAM_STOPPED1234".
std::string stop_event_name() {
  return "PROGRAM_STOPPED" + std::to_string(GetCurrentProcessId());
}

// Destroys the objects in an order where nothing is used after it is freed.
void destroy_engine() {
  // The reverse of the order in remote_connect: the session was given the root and the queue, the
  // root was given the host and the queue, and the host was given the queue.
  delete engine_session;
  engine_session = nullptr;
  delete engine_root;
  engine_root = nullptr;
  delete engine_host;
  engine_host = nullptr;
  delete engine_queue;
  engine_queue = nullptr;
  engine_reply_list.clear();
  engine_last_packet.reset();
  pending_request = {};
}

// Most significant byte first on any host: 0x00000102 becomes 00 00 01 02.
void put_be32(uint8_t *out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

} // namespace

// Appends one record: kind and length as 4 bytes each, then the payload, so a 5-byte packet adds
// 13 bytes. If the file cannot be opened, the record is dropped and the session goes on.
void trace_packet(const Engine_Session &session, uint32_t kind,
                  const uint8_t *bytes, uint32_t length) {
  if (!session.trace_on())
    return;
  FILE *file = std::fopen(session.trace_file_name().data(), "ab");
  if (file == nullptr)
    return;
  uint8_t header[8];
  put_be32(header, kind);
  put_be32(header + 4, length);
  std::fwrite(header, 1, sizeof header, file);
  if (length != 0)
    std::fwrite(bytes, 1, length, file);
  std::fclose(file);
}

Engine_Session *connected_session() { return engine_session; }

// Hands out a copy with a zero byte added that the length does not count: a 5-byte request gives a
// 6-byte buffer and length 5.
int read_request(std::unique_ptr<uint8_t[]> &buffer, uint32_t &length) {
  uint32_t n = pending_request.length;
  auto copy = std::make_unique<uint8_t[]>(static_cast<size_t>(n) + 1);
  if (n != 0)
    std::memcpy(copy.get(), pending_request.bytes, n);
  copy[n] = 0;
  if (engine_session != nullptr)
    trace_packet(*engine_session, EPDC_PACKET_REQUEST, copy.get(), n);
  buffer = std::move(copy);
  length = n;
  return 0;
}

// Takes ownership. The trace comes first because the packet pointer is null once it has moved into
// the list.
void queue_reply_packet(std::unique_ptr<EPDC_Stream> packet) {
  if (engine_session != nullptr)
    trace_packet(*engine_session, packet->kind(), packet->data(),
                 packet->length());
  engine_reply_list.push_back(std::move(packet));
}

extern "C" int32_t remote_connect(const char *, const char *,
                                  uint32_t connect_mode, void **) {
  std::lock_guard<std::mutex> guard(engine_lock);
  // A second connect fails and leaves the running engine as it is.
  if (engine_queue != nullptr)
    return 1;
  try {
    engine_queue = new Request_Queue();
    if (!engine_queue->start()) {
      destroy_engine();
      return 1;
    }
    engine_host = new Engine_Host_Services(engine_queue);
    engine_root = make_program_model_root(engine_host, engine_queue).release();
    engine_session = new Local_Engine_Session(EPDC_LEVEL, 6, engine_root,
                                              engine_queue, connect_mode == 5);
    if (!engine_session->has_stop_event()) {
      destroy_engine();
      return 1;
    }
    engine_session->create_model();
  } catch (...) {
    // A stop item ends the thread before the objects go.
    if (engine_queue != nullptr && engine_queue->thread_id() != 0) {
      // The stop item can live on the stack: the queue does not delete stop items, and join
      // returns only after the thread has ended.
      Queue_Stop_Item stop;
      engine_queue->post(&stop);
      engine_queue->join();
    }
    destroy_engine();
    return 1;
  }
  return 0;
}

// Blocks until the stop event is set. Without a session or an event it answers 1 before anything
// is stored or queued.
extern "C" int32_t remote_send(const void *request, uint32_t length, uint32_t *,
                               uint32_t, void *) {
  if (engine_session == nullptr)
    return 1;
  HANDLE event = OpenEventA(EVENT_ALL_ACCESS, FALSE, stop_event_name().c_str());
  if (event == nullptr)
    return 1;
  // Stored before the item can run, because read_request takes the request from here. A null
  // request counts as empty whatever its length.
  pending_request.bytes = request;
  pending_request.length = request == nullptr ? 0 : length;
  // Run on this thread while the queue thread has nothing to do: a step or
  // a run then needs no hand-over to the queue thread to start.
  auto *item = new Request_Work_Item(engine_session);
  // When run_now answers false the item is untouched and can still be posted. Either way the queue
  // deletes it.
  if (!engine_queue->run_now(item))
    engine_queue->post(item);
  // If the event was already set during an in-place run, this returns at once. The reset keeps
  // that signal from ending the next send early.
  WaitForSingleObject(event, INFINITE);
  ResetEvent(event);
  CloseHandle(event);
  return 0;
}

extern "C" int32_t remote_receive(void **packet, uint32_t *length,
                                  uint32_t *length2, uint32_t, void *,
                                  uint8_t copy) {
  // Frees the previous packet even when no reply is waiting, so a pointer from the last call ends
  // here.
  engine_last_packet.reset();
  if (engine_reply_list.empty())
    return 1;
  std::unique_ptr<EPDC_Stream> &first = engine_reply_list.front();
  uint32_t n = first->length();
  // With copy 0 the caller gets a pointer into the packet, good until the next receive or
  // disconnect. Otherwise *packet must already point to room for n bytes.
  if (copy == 0) {
    *packet = first->data();
    *length = n;
  } else {
    std::memcpy(*packet, first->data(), n);
  }
  *length2 = n;
  // Moving the owner leaves the bytes where they are, so the pointer just handed out stays good
  // after the pop.
  engine_last_packet = std::move(first);
  engine_reply_list.pop_front();
  return 0;
}

extern "C" int32_t remote_disconnect(void) {
  std::lock_guard<std::mutex> guard(engine_lock);
  if (engine_queue != nullptr) {
    // The stop item queues behind waiting items, so those run first. It is deleted here, after the
    // join, because the queue leaves stop items to their poster.
    auto *stop = new Queue_Stop_Item();
    engine_queue->post(stop);
    engine_queue->join();
    delete stop;
  }
  destroy_engine();
  // A send still waiting for a stop returns; there is nothing to receive.
  if (HANDLE event = OpenEventA(EVENT_ALL_ACCESS, FALSE, stop_event_name().c_str())) {
    SetEvent(event);
    CloseHandle(event);
  }
  return 0;
}

// Only queues the halt and does not wait for it. The lock keeps a disconnect from freeing the
// queue between the test and the post.
extern "C" int32_t HaltProgram(uint32_t request) {
  std::lock_guard<std::mutex> guard(engine_lock);
  if (engine_queue == nullptr || engine_session == nullptr)
    return 0;
  engine_queue->post(new Halt_Work_Item(engine_session, request));
  return 0;
}
