// The program preparation and execution functions of the fake toolkit.
#include "fake_replies.hpp"

using namespace tkfake::detail;

extern "C" {

// Forwards program preparation, stepping, running and halting, and answers queries about the
// stopped program. Commands with a token pass it to debugRequest along with label and value pairs;
// the interrupt has no token and goes through sessionAction. The queries give scalar their name,
// the handle as argument text and the caller's out-pointers. Nothing is stored here between calls,
// so each result depends on the helpers and on what they were given.
uint16_t dba_prepare_program(int16_t handle, uint16_t token, const char *text1, const char *text2,
                             const char *text3, const char *text4, const char *text5,
                             const char *text6, const char *text7, uint32_t word1, uint32_t word2) {
  // Arguments after the token come in pairs, a label and then its value. Keep each pair together
  // when adding one, or the values after it are paired with the wrong labels.
  return debugRequest("dba_prepare_program", handle, token, "text1", text1, "text2", text2, "text3",
                      text3, "text4", text4, "text5", text5, "text6", text6, "text7", text7,
                      "word1", word1, "word2", word2);
}
uint16_t dba_prepare_child(int16_t handle, uint16_t token, const char *name) {
  return debugRequest("dba_prepare_child", handle, token, "name", name);
}
uint16_t dba_start_program(int16_t handle, uint16_t token) {
  return debugRequest("dba_start_program", handle, token);
}
// Thread, view, kind and value are passed on unchecked, so a test can send values that a real
// toolkit might refuse.
uint16_t dba_step(int16_t handle, uint16_t token, uint32_t thread, uint16_t view, uint8_t kind,
                  uint32_t value) {
  return debugRequest("dba_step", handle, token, "thread", thread, "view", view, "kind", kind,
                      "value", value);
}
uint16_t dba_run_to_loc(int16_t handle, uint16_t token, uint32_t thread, uint16_t part_id,
                        uint32_t line, uint16_t view, uint32_t value, uint8_t mode) {
  // The part number is labelled "part" here, not "part_id", so anything that matches the argument
  // text must use the short label.
  return debugRequest("dba_run_to_loc", handle, token, "thread", thread, "part", part_id, "line",
                      line, "view", view, "value", value, "mode", mode);
}
uint16_t dba_stop(int16_t handle, uint16_t token) {
  return debugRequest("dba_stop", handle, token);
}
uint16_t dbd_vjdebugging_set_mode(int16_t handle, uint16_t token, uint8_t mode1, uint8_t mode2,
                                  uint8_t mode3) {
  return debugRequest("dbd_vjdebugging_set_mode", handle, token, "mode1", mode1, "mode2", mode2,
                      "mode3", mode3);
}
// Not queued: the halt reaches the program at once.
uint16_t dbx_interrupt_pgm(int16_t handle, uint32_t value) {
  // With no token in the signature, the value is the only labelled argument besides the handle.
  return sessionAction("dbx_interrupt_pgm", handle, "value", value);
}

// Both results come from one scalar call. The out-pointers carry no labels, so their order alone
// decides which result lands in which: the value first, then the reason.
uint16_t dbs_why(int16_t handle, uint32_t *why_value, uint8_t *why_reason) {
  return scalar("dbs_why", args("handle", handle), why_value, why_reason);
}
uint16_t dbs_get_exception_msg(int16_t handle, const char **text) {
  return scalar("dbs_get_exception_msg", args("handle", handle), text);
}
uint16_t dbs_get_program_name(int16_t handle, const char **name) {
  return scalar("dbs_get_program_name", args("handle", handle), name);
}
uint16_t dbs_get_machine_name(int16_t handle, const char **name) {
  return scalar("dbs_get_machine_name", args("handle", handle), name);
}
uint16_t dbs_get_process_id(int16_t handle, uint32_t *process_id) {
  return scalar("dbs_get_process_id", args("handle", handle), process_id);
}
// Three words.
uint16_t dbs_get_program_timestamp(int16_t handle, uint32_t *words) {
  // The three words are passed as three separate outputs, so the caller's array must have room for
  // three. With words at 0x1000 they are written at 0x1000, 0x1004 and 0x1008. The null checks
  // keep a null array as three null outputs; plain pointer arithmetic on null would be undefined.
  return scalar("dbs_get_program_timestamp", args("handle", handle), words,
                words != nullptr ? words + 1 : nullptr, words != nullptr ? words + 2 : nullptr);
}
uint16_t dbs_get_profileFile_name(int16_t handle, const char **name) {
  return scalar("dbs_get_profileFile_name", args("handle", handle), name);
}
uint16_t dbs_vjdebugging_query_status(int16_t handle, uint8_t *status) {
  return scalar("dbs_vjdebugging_query_status", args("handle", handle), status);
}
// Has the same signature and output order as dbs_vjdebugging_query_defaults; only the name given
// to scalar tells the two apart.
uint16_t dbs_vjdebugging_query_mode(int16_t handle, uint8_t *mode1, uint8_t *mode2,
                                    uint8_t *mode3) {
  return scalar("dbs_vjdebugging_query_mode", args("handle", handle), mode1, mode2, mode3);
}
uint16_t dbs_vjdebugging_query_defaults(int16_t handle, uint8_t *mode1, uint8_t *mode2,
                                        uint8_t *mode3) {
  return scalar("dbs_vjdebugging_query_defaults", args("handle", handle), mode1, mode2, mode3);
}

} // extern "C"
