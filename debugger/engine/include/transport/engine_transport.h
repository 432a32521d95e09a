// The local transport of the debug engine: the five entry points the
// debugger toolkit looks up by name.
#pragma once

#include <cstdint>

extern "C" {

// Creates the engine. Only CONNECT_MODE is read (5 selects the reduced
// capability set). Answers 0, or non-zero when the engine cannot start.
int32_t remote_connect(const char *text1, const char *text2,
                       uint32_t connect_mode, void **handle);

// Hands one request to the engine and waits until its whole answer is
// queued. Answers 0, or non-zero when there is no engine to answer.
int32_t remote_send(const void *request, uint32_t length, uint32_t *word,
                    uint32_t flag, void *handle);

// Hands out the oldest queued packet: with COPY 0 its address and length
// through PACKET and LENGTH; otherwise its bytes are copied to the buffer
// whose address PACKET holds and LENGTH is not written. LENGTH2 always
// receives the length. Answers non-zero, writing nothing, when no packet is
// queued.
int32_t remote_receive(void **packet, uint32_t *length, uint32_t *length2,
                       uint32_t flag, void *handle, uint8_t copy);

// Ends the engine; every queued packet is dropped. Answers 0.
int32_t remote_disconnect(void);

// Asks the engine to halt the running debuggee (argument 0). Answers 0.
int32_t HaltProgram(uint32_t request);
}
