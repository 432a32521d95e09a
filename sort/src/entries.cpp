/*
 * Exposes the sort through C entry points that differ in how the command arrives and which
 * callbacks come with it. Each sort entry builds a fresh SortContext, copies the caller's pointers
 * into its spec, sets its own flags, and only then passes it to dispatchSort, whose result goes
 * back to the caller. Entries taking a command string go through runString with call_mode 1; those
 * taking argc and argv go through runCommandLine with call_mode 0. No context outlives its call,
 * and a failed allocation returns 253 before any dispatch.
 */
#include "engine.h"
#include "vlqnsort_program.h"

#include <memory>

namespace vlqn {
// Declared by hand here, so the parameter types must match the definitions or the link fails.
int dispatchSort(SortContext &context, int argc, char **argv);
int cleanSorts(intptr_t identifier, int code);

namespace {

// Filled by position in braces at each entry. Inputs and targets share one pointer type, as do the
// two exits, so swapping members here would still compile and silently cross them.
struct CallFields {
  int call_mode;
  VlqnBufferEntry *inputs;
  VlqnBufferEntry *targets;
  VlqnUserExit input_exit;
  VlqnUserExit output_exit;
  const unsigned char *collating_table;
};

// Turns std::bad_alloc into a null result, which the entries answer with 253, so this failure does
// not leave as an exception through a C interface.
std::unique_ptr<SortContext> createSortContext(const CallFields &fields) {
  std::unique_ptr<SortContext> context;
  try {
    context = std::make_unique<SortContext>();
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  SortWorkArea &work = context->work;
  work.T1 = 4194304;
  work.T2 = 41943040;
  work.Bmin = 4096;
  work.Nb = 2;
  SortSpecification &spec = context->spec;
  spec.call_mode = fields.call_mode;
  spec.caller_inputs = fields.inputs;
  spec.caller_targets = fields.targets;
  spec.input_exit = fields.input_exit;
  spec.output_exit = fields.output_exit;
  spec.collating_table = fields.collating_table;
  return context;
}

// Passes the whole command as the single word argv[1], after an empty argv[0]; a null command
// becomes an empty word and argc stays 2. The local string gives dispatchSort writable text that
// lasts for the call. This function owns the context, so a caller must finish with spec before
// moving it in.
int32_t runString(const char *command, std::unique_ptr<SortContext> context) {
  char empty[] = "";
  std::string text = command == nullptr ? std::string() : command;
  char *argv[] = {empty, text.data(), nullptr};
  return dispatchSort(*context, 2, argv);
}

} // namespace
} // namespace vlqn

using namespace vlqn;

extern "C" int32_t velquin(const char *command, VlqnBufferEntry *inputs, VlqnBufferEntry *targets,
                           VlqnUserExit input_exit, VlqnUserExit output_exit,
                           const unsigned char *collating_table, const VlqnOptions *options) {
  auto context = createSortContext({1, inputs, targets, input_exit, output_exit, collating_table});
  if (!context)
    return 253;
  SortSpecification &spec = context->spec;
  spec.entry_flag = 0;
  // The count says how many members the caller supplied: with 1 only user_word is read, with 2 the
  // callback as well. Members beyond the count are left unread.
  if (options != nullptr && options->count >= 1)
    spec.user_word = options->user_word;
  if (options != nullptr && options->count >= 2) {
    spec.callback = options->callback;
    spec.messages_to_callback = true;
  }
  return runString(command, std::move(context));
}

extern "C" int32_t Velquin(const char *command, VlqnBufferEntry *inputs, VlqnBufferEntry *targets,
                           VlqnUserExit input_exit, VlqnUserExit output_exit,
                           const unsigned char *collating_table, VlqnEventCallback callback) {
  auto context = createSortContext({1, inputs, targets, input_exit, output_exit, collating_table});
  if (!context)
    return 253;
  context->spec.entry_flag = 1;
  context->spec.callback = callback;
  return runString(command, std::move(context));
}

// The unnamed intptr_t is accepted and ignored, but it holds its place in the argument list:
// dropping it would shift before_sort and after_sort for existing callers.
extern "C" int32_t Velquin_extended(const char *command, VlqnBufferEntry *inputs,
                                    VlqnBufferEntry *targets, VlqnUserExit input_exit,
                                    VlqnUserExit output_exit, const unsigned char *collating_table,
                                    VlqnEventCallback callback, VlqnMemoryCallback memory_plan,
                                    intptr_t, VlqnSortCallback before_sort,
                                    VlqnSortCallback after_sort) {
  auto context = createSortContext({1, inputs, targets, input_exit, output_exit, collating_table});
  if (!context)
    return 253;
  SortSpecification &spec = context->spec;
  spec.entry_flag = 1;
  spec.callback = callback;
  spec.memory_callback = memory_plan;
  spec.before_run = before_sort;
  spec.after_run = after_sort;
  return runString(command, std::move(context));
}

namespace {

// The sort of a command line (ARGC words at ARGV), on the caller's thread with RUN_HERE.
int32_t runCommandLine(int argc, char **argv, const CallFields &fields, VlqnEventCallback callback,
                       bool run_here) {
  auto context = createSortContext(fields);
  if (!context)
    return 253;
  context->spec.entry_flag = 1;
  context->spec.callback = callback;
  context->run.run_here = run_here;
  return dispatchSort(*context, argc, argv);
}

} // namespace

extern "C" int32_t Velquin_Command(int argc, char **argv, VlqnBufferEntry *inputs,
                                   VlqnBufferEntry *targets, VlqnUserExit input_exit,
                                   VlqnUserExit output_exit, const unsigned char *collating_table,
                                   VlqnEventCallback callback) {
  // With call_mode 0 extendedOption rejects "stdout" and "notrap", which the command string
  // entries accept.
  return runCommandLine(argc, argv, {0, inputs, targets, input_exit, output_exit, collating_table},
                        callback, false);
}

int32_t vlqn::runProgramCommand(int argc, char **argv) {
  return runCommandLine(argc, argv, {0, nullptr, nullptr, nullptr, nullptr, nullptr}, nullptr,
                        true);
}

extern "C" int32_t velquin_clean(intptr_t identifier, int32_t code) {
  return cleanSorts(identifier, code);
}

extern "C" int32_t VlqnCln(void) { return cleanSorts(0, 0); }
