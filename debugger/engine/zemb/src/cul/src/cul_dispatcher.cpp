/*
 * Supplies the fallbacks for operations a derived dispatcher does not override; apart from
 * run_now, they report a failed assertion and return.
 */
#include "cul/cul_dispatcher.hpp"

#include "cul/cul_assert.hpp"

void CUL_Dispatcher::deregister_for_sigchld() {
  cul_assert_failed("Deregister for SIGCHLD not supported by dispatcher");
}

void CUL_Dispatcher::flush_queue() { cul_assert_failed("Flush queue not supported by dispatcher"); }

void CUL_Dispatcher::queue_event(Queue_Work_Item *) {
  cul_assert_failed("Queue event not supported by dispatcher");
}

// Reports nothing: false is a normal answer, and the caller keeps the item and can queue it.
bool CUL_Dispatcher::run_now(Queue_Work_Item *) { return false; }

void CUL_Dispatcher::register_for_sigchld() {
  cul_assert_failed("Register for SIGCHLD not supported by dispatcher");
}

CUL_Dispatcher::~CUL_Dispatcher() = default;
