// backend_main: Main, Initialization, Translate and Termination.
#include "driver/backend.h"

#include "driver/containers.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "driver/timer.h"
#include "il/il.h"
#include "objout/file_io.h"
#include "objout/object_writer.h"
#include "objout/output.h"
#include "opt/lists.h"
#include "symbols/frame.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"
#include "wcode/build.h"
#include "wcode/interpreter.h"
#include "wcode/reader.h"
#include "wcode/statements.h"

#include "workfolder.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

// Runs one compilation from command line to exit code. backend_main reads the options, sets up
// storage, inputs and outputs, translates, and then finishes the outputs and gives the storage
// back. The steps share their state through globals such as backend_options, backend_files and the
// work areas, so their order matters: options are parsed before initialization reads them, and the
// abort clean-up is stored only once initialization has returned.
void *work_area_2000 = nullptr;
void *work_area_1500 = nullptr;
void **listing_registry = nullptr;

namespace {

void *work_block = nullptr;

// The work files go to TMP's folder; without one, to the system's temporary folder (TMPDIR, else
// /tmp) rather than the current folder, which the user may not be able to write.
void read_temp_directory() {
  const char *tmp = std::getenv("TMP");
  std::string dir;
  // An unset TMP skips the check and leaves dir empty, which selects the system's folder below; a
  // TMP that is set but refused ends the run with message 33.
  if (tmp != nullptr && !wcode_tmp_directory(tmp, dir))
    msg_fatal(msg_get(), MSG_BAD_TMP);
  backend_files.temp_directory = dir.empty() ? orx::temporary_folder() : dir;
}

} // namespace

void backend_initialize() {
  timer_phase_begin(&phase_timer, PHASE_INITIALIZATION);
  pool_init();
  sym_init();
  frame_sharing = true;
  wcode_open_inputs(backend_files.inputs);
  if (backend_options.opt_level == 1) {
    inline_budget = 120000;
    proc_budget = 80000;
  } else {
    inline_budget = 180000;
    proc_budget = 120000;
  }
  // Integer division: 80000 gives 26666 at level 1, and 120000 gives 40000 at the other levels.
  proc_budget_third = proc_budget / 3;
  object_writer = output_services().writer_create();
  // Zeroed blocks of 16,000 and 12,000 bytes from the C heap rather than the pool, so
  // backend_terminate frees each of them itself.
  work_area_2000 = std::calloc(2000, 8);
  work_area_1500 = std::calloc(1500, 8);
  if (work_area_2000 == nullptr || work_area_1500 == nullptr)
    msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
  if (backend_options.listing_wanted || backend_options.second_listing_wanted) {
    listing_registry = static_cast<void **>(darray_new(10, sizeof(void *)));
    if (listing_registry == nullptr)
      msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
    for (int i = 0; i < 3; ++i) {
      listing_registry[i] = darray_new(25, sizeof(void *));
      if (listing_registry[i] == nullptr)
        msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
    }
    // Three of the ten slots are in use. backend_terminate frees as many inner arrays as this
    // count says, so it has to match the loop above.
    darray_count(listing_registry) = 3;
  }
  work_block = pool_alloc(20000);
  list_pool_init();
  // Must come before the removal of old work files, which searches the folder stored here.
  read_temp_directory();
  // Work files of runs that were killed (no handler ran) go before this run adds its own.
  io_remove_dead_work_files(backend_files.temp_directory);
  OutputServices &out = output_services();
  out.emit_begin_unit(backend_files.object_name.c_str());
  if (backend_options.listing_wanted)
    out.lst_open_secondary(backend_files.listing_name.c_str());
  if (backend_options.second_listing_wanted)
    out.lst_open_primary(backend_files.second_listing_name.c_str());
  out.lst_select_writers();
  timer_phase_end(&phase_timer, PHASE_INITIALIZATION);
}

// Discards the temporary output of an aborted run, for the requested outputs only. Memory and
// inputs are left alone, since the process ends afterwards.
void backend_cleanup() {
  OutputServices &out = output_services();
  if (backend_options.object_wanted)
    out.discard_temporary_files();
  if (backend_options.listing_wanted)
    out.lst_remove_temp_secondary();
  if (backend_options.second_listing_wanted)
    out.lst_remove_temp_primary();
}

void backend_terminate() {
  timer_phase_begin(&phase_timer, PHASE_TERMINATION);
  wcode_close_inputs();
  OutputServices &out = output_services();
  if (backend_options.object_wanted)
    out.emit_end_unit();
  // One call serves both listings, and it comes before either temporary part is appended.
  if (backend_options.listing_wanted || backend_options.second_listing_wanted)
    out.lst_write_trailer();
  if (backend_options.listing_wanted)
    out.lst_append_temp_secondary();
  if (backend_options.second_listing_wanted)
    out.lst_append_temp_primary();
  if (backend_options.object_wanted)
    out.writer_destroy();
  object_writer = nullptr;
  std::free(work_area_2000);
  std::free(work_area_1500);
  work_area_2000 = work_area_1500 = nullptr;
  // Null when no listing was asked for. The inner arrays go first, because their pointers and the
  // count live in the outer array's block.
  if (listing_registry != nullptr) {
    for (uint32_t i = 0; i < darray_count(listing_registry); ++i)
      darray_free(listing_registry[i]);
    darray_free(listing_registry);
    listing_registry = nullptr;
  }
  sym_reset();
  pool_release_all();
  timer_phase_end(&phase_timer, PHASE_TERMINATION);
}

int backend_main(int argc, char **argv) {
  // A nonzero per_chunk means an earlier call in this process already made the stack, which is
  // then kept.
  if (wc_stack.per_chunk == 0)
    wc_stack_init(); // the statement reader's stack lives for the program
  timer_setup(&phase_timer);
  timer_phase_begin(&phase_timer, PHASE_MAIN);
  backend_install_handlers();
  // Their presence is what counts, whatever their values.
  backend_options.plix_except = std::getenv("PLIX_EXCEPT") != nullptr;
  backend_options.merced = std::getenv("MERCED") != nullptr;
  try {
    backend_parse_command_line(argc, argv);
    backend_initialize();
    // Stored this late, the clean-up does not run for a fatal message issued during
    // initialization.
    msg_set_cleanup(backend_cleanup);
    pass_translate();
  } catch (const std::bad_alloc &) {
    // Storage the standard containers could not have ends the run as the pools' does, once what
    // the unit held is given back.
    msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
  }
  // A severity of 16 or more skips the finishing of the outputs; at 8, for example, the object and
  // listings are still completed.
  if (msg_final_severity() < 16)
    backend_terminate();
  timer_phase_end(&phase_timer, PHASE_MAIN);
  timer_report(&phase_timer);
  // Read again after termination so that a message issued there still counts, and before
  // msg_release gives up the message state.
  uint32_t severity = msg_final_severity();
  msg_release();
  return static_cast<int>(severity);
}

void backend_reset() {
  // A fresh record brings back the defaults of the declaration, such as target 2 and message level
  // 3, not plain zeros.
  backend_options = BackendOptions{};
  backend_files = BackendFiles{};
  inline_budget = proc_budget = proc_budget_third = 0;
  msg_reset_for_tests();
  wcode_close_inputs();
  wcode_reader_reset();
  wc_interpreter_reset();
  wc_statements_reset();
  build_reset();
  sym_reset();
  il_reset();
  lists_reset();
  pool_reset_for_tests();
  translate_proc = nullptr;
  translate_proc_name[0] = 0;
  object_writer = nullptr;
}
