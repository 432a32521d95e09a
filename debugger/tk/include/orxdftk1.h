// The debugger toolkit: the window program's only way to a debug engine.
// Every function returns a 16-bit code; a connection handle must be 0.
#pragma once

#include <cstdint>

#include "tk_location.h"

extern "C" {

// The connection record handed to cma_open (read once, in-process only).
struct cma_connect_info {
  uint32_t connection_type; // 4 APPC, 6 TCP/IP, 8 local
  uint32_t reserved;
  // The texts lie inside the record, so copying the record copies them too. Treated as a
  // NUL-terminated string, 80 bytes leave room for 79 characters.
  char service[80];
  char partner[80];
  uint8_t remote;
  char extra[256];
  // As a NUL-terminated name this holds nine characters. A longer copy would run into
  // connect_mode, the very next byte.
  char engine_library[10];
  uint8_t connect_mode;
};

// Handed out by dbs_mon_get_languages as an array of records with a separate count. Each record
// carries its own id, so take that and not the array position as the language's number.
struct tk_language_record {
  uint32_t id;
  char *name;
};

// The action belongs to the exception named beside it. dbs_get_exceptions hands out an array of
// these records with its length in a separate count.
struct tk_exception_record {
  uint32_t action;
  char *name;
};

// The token is the caller's number for a request: the parts bench completes dba_module_remove with
// the same token it passed in. Apart from dbs_get_status and dbs_get_msg, the dbs_ functions here
// take none. The handle comes back through the pointer.
uint16_t cma_open(int16_t *handle, uint16_t token, const cma_connect_info *info, uint8_t mode,
                  void *notify);
uint16_t cma_close(int16_t handle, uint16_t token);
uint16_t cms_msgnum(uint16_t message);
// The answer is the return value itself, with no handle to pass and no code to check.
// dbs_get_debug_engine_is_remote, in contrast, returns a code and writes its answer to an int.
uint8_t cms_remote(void);
// This and the cms_fct_ functions below return a full 32-bit word, so storing a result in the
// uint16_t used for codes would cut off its upper half.
uint32_t cms_fct_startup(void);
uint32_t cms_fct_general_functions(void);
uint32_t cms_fct_file_options(void);
uint32_t cms_fct_storage_options(void);
uint32_t cms_fct_breakpoint_options(void);
uint32_t cms_fct_monitor_options(void);
uint32_t cms_fct_windows_options(void);
uint32_t cms_fct_run_options(void);
uint32_t cms_fct_exception_options(void);
uint32_t cms_fct_stack_options(void);
// With neither handle nor token to tell it which call is meant, it can only speak of the latest
// one. Read it before the next cma_ or dba_ call.
uint16_t tk_rc_from_last_cma_or_dba(void);

uint16_t dbs_msgnum(uint16_t message);
uint16_t dbs_start(int16_t handle);
uint16_t dbs_updateTerminationFlag(uint16_t flag);
uint16_t dbs_get_debug_engine_is_remote(int16_t handle, int *remote);
uint16_t dbs_get_status(int16_t handle, uint16_t token, uint16_t *flag, uint32_t *changed_info);
uint16_t dbs_get_msg(int16_t handle, uint16_t token, uint16_t kind, const char **text);

void suiCommandLine(const char *name);
void suiOpenDumpFile(void);

// Engine start-up and description.
uint16_t dba_determine_EPDC_level(int16_t handle, uint16_t token);
uint16_t dba_initialize_debug_engine(int16_t handle, uint16_t token, const char *first_text,
                                     const char *second_text, uint32_t word);
// Only the actions go in, without names or ids, so their order is all that ties each one to its
// exception. Keep the order in which dbs_get_exceptions lists the records.
uint16_t dbd_change_exception_status(int16_t handle, uint16_t token, uint32_t count,
                                     const uint32_t *actions);
// The names do not come back here. Once the request is complete, dbs_jobs_list_sync hands out
// their count and the array.
uint16_t dbd_jobs_list_get(int16_t handle, uint16_t token, const char *filter);
uint16_t dbs_get_debug_engine_version(int16_t handle, uint32_t *level);
uint16_t dbs_get_debug_engine_id(int16_t handle, uint16_t *id);
uint16_t dbs_get_debug_engine_platform(int16_t handle, uint16_t *platform);
uint16_t dbs_get_default_settings(int16_t handle, uint32_t *settings);
uint16_t dbs_get_debuggerbusybox_status(int16_t handle, uint8_t *busy_box);
uint16_t dbs_get_runminimized_status(int16_t handle, uint8_t *run_minimized);
uint16_t dbs_get_help_filename(int16_t handle, const char **name);
uint16_t dbs_get_tutorial_filename(int16_t handle, const char **name);
uint16_t dbs_get_exceptions(int16_t handle, uint32_t *count, tk_exception_record **records);
uint16_t dbs_exception_query_defaults(int16_t handle, uint32_t *count, uint32_t **actions);
// Pass the address of a char ** variable; it is set to an array of texts whose length goes to
// count. Other calls here with a char *** parameter named entries or names work the same way.
uint16_t dbs_filepath_get_defaults(int16_t handle, uint32_t *count, char ***entries);
uint16_t dbs_filepath_get_current(int16_t handle, uint32_t *count, char ***entries);
uint16_t dbs_filepath_set_error(int16_t handle, uint32_t *error);
uint16_t dbs_jobs_list_sync(int16_t handle, uint32_t *count, char ***names);
uint16_t dbs_restore_de_initialization(int16_t handle);

// View kinds.
uint16_t dbs_view_query_number(int16_t handle, uint16_t *count);
// This and the next two calls take a view number without a part: they describe the view kind. From
// dbs_view_validity on, the calls ask about that view of one part.
uint16_t dbs_view_get_name(int16_t handle, uint16_t view, const char **name);
uint16_t dbs_view_get_class(int16_t handle, uint16_t view, uint8_t *view_class);
uint16_t dbs_view_get_attrs(int16_t handle, uint16_t view, uint8_t *attrs);

// Languages and representations.
uint16_t dbs_mon_get_languages(int16_t handle, uint32_t *count, tk_language_record **languages);
uint16_t dbs_mon_get_rep_name(int16_t handle, uint32_t index, const char **name);

// Environment.
uint16_t dbs_environment_get_defaults(int16_t handle, uint32_t *count, char ***entries);
uint16_t dbs_environment_get_currents(int16_t handle, uint32_t *count, char ***entries);
// The const on both levels lets the char ** array from dbs_environment_get_currents be passed back
// without a cast. The list is given with its count, so no null entry is needed to end it.
uint16_t dbd_environment_set(int16_t handle, uint16_t token, uint32_t count,
                             const char *const *texts);
uint16_t dbd_environment_details_get(int16_t handle, uint16_t token);
uint16_t dbs_environment_set_error(int16_t handle, uint32_t *error);
uint16_t dbs_environment_details_sync(int16_t handle, uint32_t *count, char ***entries);
uint16_t dbs_environment_details_intk(int16_t handle, uint32_t *held);
uint16_t dbd_filepath_set(int16_t handle, uint16_t token, uint32_t count, const char *const *texts);

// Representation types of a language (type indices and representation numbers).
uint16_t dbd_mon_get_types_and_reps(int16_t handle, uint16_t token, uint32_t language,
                                    uint32_t *count, uint32_t **indices);
// Type and representation are both uint32_t, so swapping them compiles. The order is language,
// type index, representation number.
uint16_t dbd_mon_set_rep_for_type(int16_t handle, uint16_t token, uint32_t language, uint32_t type,
                                  uint32_t representation);
// Takes no token because it reads what is already held; dbd_mon_get_types_and_reps is the form
// that makes a request. The indices it gives are the type arguments of the three calls below.
uint16_t dbs_mon_get_types_and_reps_info(int16_t handle, uint32_t language, uint32_t *count,
                                         uint32_t **indices);
uint16_t dbs_mon_get_reps_for_type(int16_t handle, uint32_t language, uint32_t type,
                                   uint32_t *count, uint32_t **reps);
uint16_t dbs_mon_get_name_for_type(int16_t handle, uint32_t language, uint32_t type,
                                   const char **name);
uint16_t dbs_get_dflt_rep_for_type(int16_t handle, uint32_t language, uint32_t type,
                                   uint32_t *representation);

// Modules and parts.
uint16_t dba_module_add(int16_t handle, uint16_t token, const char *name, uint8_t flag);
// What changed is not returned here. After the completion the caller asks the functions that walk
// the changes, as the parts bench does with a part list queued behind this call's reply.
uint16_t dba_module_remove(int16_t handle, uint16_t token, uint32_t module_id);
uint16_t dba_part_open(int16_t handle, uint16_t token, uint32_t flags, const char *name);
// Walks the modules: the id passed in is the one last seen, and the following one comes back in
// next. Feed that back in to go on.
uint16_t dbs_mod_get_next_module(int16_t handle, uint32_t module_id, uint32_t *next,
                                 uint32_t *bit08);
// The same walk limited to modules that changed, with flags to tell what kind of change it was.
uint16_t dbs_mod_get_next_changed(int16_t handle, uint32_t module_id, uint32_t *next,
                                  uint8_t *flags, uint32_t *bit08);
uint16_t dbs_mod_get_module_designation(int16_t handle, uint32_t module_id, const char **name);
uint16_t dbs_mod_get_module_location(int16_t handle, uint32_t module_id, const char **location);
uint16_t dbs_mod_get_module_from_designation(int16_t handle, const char *name, uint32_t *module_id);
// Gives a pointer but no length, so take the count from dbs_mod_get_no_partids before indexing.
// The elements are 16-bit part ids, while the module id is 32 bits wide.
uint16_t dbs_mod_get_partids(int16_t handle, uint32_t module_id, const uint16_t **part_ids);
uint16_t dbs_mod_get_no_partids(int16_t handle, uint32_t module_id, uint16_t *count);
uint16_t dbs_mod_part_id_from_name(int16_t handle, uint32_t module_id, const char *name,
                                   uint16_t *part_id);
uint16_t dbs_mod_get_part_module(int16_t handle, uint16_t part_id, uint32_t *module_id);
uint16_t dbs_part_query_debug(int16_t handle, uint16_t part_id, uint32_t *debug_info);
uint16_t dbs_part_language_from_id(int16_t handle, uint16_t part_id, uint32_t *language);
// The name is a copy that the caller releases with free(), as the parts bench does after each
// call; skipping that leaks one string per part.
uint16_t dbs_part_name_from_id(int16_t handle, uint16_t part_id, char **name);
uint16_t dbs_part_pathname_from_id(int16_t handle, uint16_t part_id, char **name);
// The const result, unlike the char * from dbs_part_name_from_id, is not meant to be released by
// the caller.
uint16_t dbs_part_filename_from_id(int16_t handle, uint16_t part_id, const char **name);
uint16_t dbs_part_get_next_part(int16_t handle, uint16_t part_id, uint16_t *next,
                                uint32_t *debug_info);
// Start with part_id 0 and pass each returned id back in; the walk is over when the code is not 0
// or next is 0. The parts bench reaches all its 20,000 parts in this way.
uint16_t dbs_part_get_next_changed(int16_t handle, uint16_t part_id, uint16_t *next, uint8_t *flags,
                                   uint32_t *debug_info);
uint16_t dbs_part_id_from_name(int16_t handle, const char *name, uint16_t *part_id);
// Counts matching parts, which tells whether a name is unique before one id is used. The parts
// bench counts "C:\SRC\PART17777.C X" with module 0 and gets 1, so neither the case nor the text
// after the blank prevents the match, and 0 does not limit the search to one module.
uint16_t dbs_part_num_id_from_partname(int16_t handle, const char *name, uint32_t module_id,
                                       uint16_t *count);
uint16_t dbs_part_num_id_from_filename(int16_t handle, const char *name, uint32_t module_id,
                                       uint16_t *count);
// Continues behind the part given as after, so that several parts sharing a name can be reached
// one by one by feeding each result back in.
uint16_t dbs_part_next_id_from_partname(int16_t handle, const char *name, uint32_t module_id,
                                        uint16_t after, uint16_t *next);
uint16_t dbs_part_next_id_from_filename(int16_t handle, const char *name, uint32_t module_id,
                                        uint16_t after, uint16_t *next);
// Gives the count and the array together, so no second call is needed for the length.
uint16_t dbs_part_open_id_list(int16_t handle, uint16_t *count, const uint16_t **part_ids);

// Views of parts, source files and conduits.
struct tk_search_record {
  // The fields from here to the pattern say where to search and for what. The two found_ fields
  // carry the answer back, which is why the record is passed by a pointer that is not const.
  uint32_t start_line;
  uint32_t start_column;
  uint32_t last_line;
  // Only the pointer is in the record; the characters stay with the caller.
  const char *pattern;
  uint32_t found_line;   // 0: not found
  // Means something only when found_line is not 0. With a prefix of 6 characters, column 1 is the
  // seventh character of the line when the prefix is counted as well.
  uint32_t found_column; // counted from 1 after the prefix
  uint32_t exact;        // non-zero: match case exactly
};

uint16_t dbs_view_validity(int16_t handle, uint16_t part_id, uint16_t view, uint8_t *valid);
uint16_t dbs_view_query_src_file_indices(int16_t handle, uint16_t part_id, uint16_t view,
                                         uint16_t *count);
// Gives the length to add to found_column of a search record to get a position that includes the
// prefix. One byte holds it, so it is at most 255.
uint16_t dbs_view_get_preflen(int16_t handle, uint16_t part_id, uint16_t view, uint8_t *length);
uint16_t dbs_get_view_attrs(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                            uint8_t *flags);
uint16_t dbs_view_verify_attempted(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                                   uint32_t selector, uint8_t *attempted);
uint16_t dbs_view_is_verified(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                              uint8_t *verified);
uint16_t dbs_view_is_localfile(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                               uint8_t *local);
uint16_t dbs_view_change_text_valid(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                                    uint8_t *changeable);
uint16_t dbs_view_get_no_lines(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                               uint32_t *count);
uint16_t dbs_view_get_lrecl(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                            uint32_t *length);
// Two names come from one call. In the parts bench's data a source view has a full path as the
// first and the bare name as the second, and the disassembly view has neither, so callers must be
// ready for views without names.
uint16_t dbs_view_get_filename(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                               const char **file_name, const char **search_name);
// The conduit number stands for the part, file and view given here, so the text calls below take
// it in their place. Each one opened is given back with dbs_view_close_conduit.
uint16_t dbs_view_open_conduit(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                               uint16_t *conduit);
uint16_t dbs_view_close_conduit(int16_t handle, uint16_t conduit);
uint16_t dbs_view_get_text_info(int16_t handle, uint16_t conduit, uint32_t *first, uint32_t *last);
// Has no token, so it makes no request to the engine: the line has to be there already, and
// dba_view_get_text is the call that asks for lines.
uint16_t dbs_view_get_line(int16_t handle, uint16_t conduit, uint32_t line, uint8_t *attribute,
                           const char **text);
// There is no out-parameter, so the answer is in the returned code alone.
uint16_t dbs_view_get_changed(int16_t handle, uint16_t conduit);
uint16_t dba_view_get_text(int16_t handle, uint16_t token, uint16_t conduit, uint32_t first,
                           uint32_t count);
// Works on an open conduit, so the record names no part, file or view. The hit is reported in the
// record itself; test found_line for 0 before using the column.
uint16_t dba_view_search_via_conduit(int16_t handle, uint16_t token, uint16_t conduit,
                                     tk_search_record *record, uint32_t before, uint32_t after);
uint16_t dba_view_get_info(int16_t handle, uint16_t token, uint16_t part_id, uint32_t file,
                           uint8_t flag);
uint16_t dba_view_set_filename(int16_t handle, uint16_t token, uint16_t part_id, uint32_t file,
                               uint16_t view, const char *name);

// Program preparation and execution control.
uint16_t dba_prepare_program(int16_t handle, uint16_t token, const char *text1, const char *text2,
                             const char *text3, const char *text4, const char *text5,
                             const char *text6, const char *text7, uint32_t word1, uint32_t word2);
uint16_t dba_prepare_child(int16_t handle, uint16_t token, const char *name);
uint16_t dba_start_program(int16_t handle, uint16_t token);
uint16_t dba_step(int16_t handle, uint16_t token, uint32_t thread, uint16_t view, uint8_t kind,
                  uint32_t value);
// The place is given as part, line and view, not as the tk_location that the breakpoint calls
// take. The compiler converts between these integer types silently, so a line passed as the part
// id is cut to 16 bits without an error.
uint16_t dba_run_to_loc(int16_t handle, uint16_t token, uint32_t thread, uint16_t part_id,
                        uint32_t line, uint16_t view, uint32_t value, uint8_t mode);
uint16_t dba_stop(int16_t handle, uint16_t token);
// Sets all three modes at once. To change one, read the others with dbs_vjdebugging_query_mode and
// pass them back unchanged.
uint16_t dbd_vjdebugging_set_mode(int16_t handle, uint16_t token, uint8_t mode1, uint8_t mode2,
                                  uint8_t mode3);
// Unlike dba_stop it takes no token, so there is no request number by which to wait for its
// completion.
uint16_t dbx_interrupt_pgm(int16_t handle, uint32_t value);
uint16_t dbs_why(int16_t handle, uint32_t *why_value, uint8_t *why_reason);
uint16_t dbs_get_exception_msg(int16_t handle, const char **text);
uint16_t dbs_get_program_name(int16_t handle, const char **name);
uint16_t dbs_get_machine_name(int16_t handle, const char **name);
uint16_t dbs_get_process_id(int16_t handle, uint32_t *process_id);
uint16_t dbs_get_program_timestamp(int16_t handle, uint32_t *words);
uint16_t dbs_get_profileFile_name(int16_t handle, const char **name);
uint16_t dbs_vjdebugging_query_status(int16_t handle, uint8_t *status);
uint16_t dbs_vjdebugging_query_mode(int16_t handle, uint8_t *mode1, uint8_t *mode2, uint8_t *mode3);
uint16_t dbs_vjdebugging_query_defaults(int16_t handle, uint8_t *mode1, uint8_t *mode2,
                                        uint8_t *mode3);

// Contexts and entries.
uint16_t dba_entry_get_part_entrys(int16_t handle, uint16_t token, uint16_t part_id, int *fetched);
// The matches come back through a search handle: take it from dbs_entry_get_search_handle after
// the completion.
uint16_t dba_entry_search_for_entry(int16_t handle, uint16_t token, uint16_t part_id,
                                    const char *name, uint8_t flag);
uint16_t dba_entry_get_line_number(int16_t handle, uint16_t token, uint32_t entry_id);
uint16_t dbd_entry_get_context_from_addr(int16_t handle, uint16_t token, uint32_t address,
                                         uint32_t word1, uint32_t word2, uint32_t word3);
// The entry ids are read afterwards with dbs_context_ambiguous_info. They come as a list because
// one source line can belong to more than one entry, and the caller has to choose.
uint16_t dbd_context_ambiguous(int16_t handle, uint16_t token, uint16_t part_id, uint32_t line,
                               uint16_t view, uint32_t word, uint32_t word1, uint32_t word2);
// The converted place is not returned here; dbs_context_query_convert gives it as a tk_location
// once the request is complete.
uint16_t dba_context_convert(int16_t handle, uint16_t token, uint16_t part_id, uint32_t line,
                             uint16_t view, uint32_t word, uint16_t target_view);
// Tells through fetched whether the part's entries are already held. Asking this first avoids a
// request before walking them with dbs_entry_get_next_part_entry.
uint16_t dbs_entry_verify_part_get_entrys(int16_t handle, uint16_t part_id, int *fetched);
uint16_t dbs_entry_get_next_part_entry(int16_t handle, uint16_t part_id, uint32_t entry_id,
                                       uint32_t *next);
uint16_t dbs_entry_get_name(int16_t handle, uint32_t entry_id, const char **name);
uint16_t dbs_entry_get_base_name(int16_t handle, uint32_t entry_id, const char **name);
uint16_t dbs_entry_get_part_id(int16_t handle, uint32_t entry_id, uint16_t *part_id);
uint16_t dbs_entry_get_signature(int16_t handle, uint32_t entry_id, uint32_t *signature);
uint16_t dbs_entry_get_no_params(int16_t handle, uint32_t entry_id, uint32_t *parameters);
uint16_t dbs_entry_get_file_context(int16_t handle, uint32_t entry_id, uint16_t view,
                                    uint32_t *line, uint32_t *word);
uint16_t dbs_entry_get_line_info(int16_t handle, uint32_t entry_id, uint16_t view, uint32_t *line,
                                 uint32_t *word);
// First step in reading a search: take the handle, ask for the count, walk the entries with
// dbs_entry_get_next_search_entry, then give the handle back with dbs_entry_free_search_handle.
uint16_t dbs_entry_get_search_handle(int16_t handle, uint32_t *search);
uint16_t dbs_entry_get_search_count(int16_t handle, uint32_t search, uint32_t *count);
uint16_t dbs_entry_get_next_search_entry(int16_t handle, uint32_t search, uint32_t entry_id,
                                         uint32_t *next);
// The handle must not be used for the count or the walk after this, so copy the entry ids that are
// still needed.
uint16_t dbs_entry_free_search_handle(int16_t handle, uint32_t search);
uint16_t dbs_entry_get_context_from_addr_info(int16_t handle, uint32_t word1, uint32_t word2,
                                              uint32_t *word, tk_location **location, char **text);
uint16_t dbs_context_ambiguous_info(int16_t handle, uint32_t word, uint16_t part_id, uint32_t line,
                                    uint16_t view, uint32_t fourth, uint32_t *count,
                                    uint32_t **entry_ids);
uint16_t dbs_context_query_convert(int16_t handle, tk_location **location);

// Breakpoints. Texts are NUL-terminated (null: none); the cache owns its copies.
struct bkpt_attributes {
  uint8_t type; // 0 line, 1 address, 2 entry, 5 load, 6 storage change; 3 and 11 as well
  // The text fields are plain char *, so a string literal cannot be assigned to them in C++
  // without a cast; use a writable buffer. The struct itself frees nothing.
  char *text1;
  char *text2;
  char *text3;
  uint32_t address;
  uint16_t spare1;
  uint32_t spare2;
  uint32_t spare3;
  char *text4;
  char *text5;
  uint32_t watch;
  char *text6;
  char *text7;
  char *text8;
  char *text9;
  uint32_t word1;
  uint32_t word2;
  uint32_t word3;
  uint8_t enabled;
  uint8_t status;
  uint8_t match;
  char *expression;
  char *text10;
};

// The filter of dbs_bkpt_get_next: flags 1 part, 2 view, 4 type, 8 thread, 0x10 enabled.
struct bkpt_filter {
  // Each bit switches on one of the fields below, and bits add up: part and enabled together are
  // 0x01 + 0x10 = 0x11. A field whose bit is not set does not narrow the list, so enabled = 0
  // alone does not ask for disabled breakpoints.
  uint16_t flags;
  uint16_t view;
  uint32_t reserved;
  uint16_t part;
  uint32_t thread;
  uint8_t type;
  uint8_t enabled;
};

// Location and attributes go by value, which copies the pointers in them but not the characters,
// so the texts must still exist when the call is made. The new breakpoint's id is not returned
// here.
uint16_t dba_bkpt_set(int16_t handle, uint16_t token, uint32_t thread, tk_location location,
                      bkpt_attributes attributes);
// Takes the full set of attributes with nothing to mark which ones changed. To alter one, start
// from what dbs_bkpt_query_params gives for the id and pass the rest along as it was.
uint16_t dba_bkpt_replace(int16_t handle, uint16_t token, uint32_t id, uint32_t thread,
                          tk_location location, bkpt_attributes attributes);
// One flag applies to the whole list, so enabling some breakpoints and disabling others takes two
// calls.
uint16_t dba_bkpt_set_enable(int16_t handle, uint16_t token, uint32_t count, const uint32_t *ids,
                             uint8_t flag);
uint16_t dba_bkpt_clear(int16_t handle, uint16_t token, uint32_t count, const uint32_t *ids);
uint16_t dba_bkpt_clear_all(int16_t handle, uint16_t token);
uint16_t dba_bkpt_set_date(int16_t handle, uint16_t token, uint8_t value);
uint16_t dba_bkpt_set_autoset_entry(int16_t handle, uint16_t token, uint8_t value);
// This and the next have the same parameters as their dba_ counterparts above, so taking the wrong
// prefix still compiles.
uint16_t dbd_bkpt_set_date(int16_t handle, uint16_t token, uint8_t value);
uint16_t dbd_bkpt_set_autoset_entry(int16_t handle, uint16_t token, uint8_t value);
uint16_t dbs_bkpt_get_changed(int16_t handle);
// Walks the changed breakpoints by id: pass in the one last seen, and the following one comes back
// in next with its state.
uint16_t dbs_bkpt_get_next_changed(int16_t handle, uint32_t id, uint32_t *next, uint16_t *state);
// The filter has to be set before dbs_bkpt_get_next is used, since that call has no filter
// argument of its own and depends on what was set here.
uint16_t dbs_bkpt_set_list_attributes(int16_t handle, bkpt_filter filter);
// The count is the number of locations, not of breakpoints: one breakpoint can stand at several
// places. The attributes are a single record for all of them.
uint16_t dbs_bkpt_get_next(int16_t handle, uint32_t ignored, uint32_t *id, uint32_t *thread,
                           uint16_t *count, tk_location **locations, bkpt_attributes **attributes);
uint16_t dbs_bkpt_query_params(int16_t handle, uint32_t id, uint32_t *thread, uint16_t *count,
                               tk_location **locations, bkpt_attributes **attributes,
                               tk_location **expression_location);
uint16_t dbs_bkpt_verify(int16_t handle, uint32_t *id, uint32_t thread, tk_location location,
                         bkpt_attributes **attributes);
// Answers yes or no for a place, in an int and not in the returned code. To learn which
// breakpoints are there, use dbs_bkpt_query_location2.
uint16_t dbs_bkpt_query_location(int16_t handle, int *found, uint32_t thread, tk_location location);
// Several breakpoints can share one place; the id passed in is where the search goes on from, and
// the following one comes back in next.
uint16_t dbs_bkpt_query_location2(int16_t handle, uint32_t thread, tk_location location,
                                  uint32_t id, uint32_t *next);
uint16_t dbs_bkpt_get_dup_id(int16_t handle, uint32_t *id);
// Gives a list because one stop can be due to several breakpoints at the same place.
uint16_t dbs_bkpt_get_stopped_bpids(int16_t handle, uint32_t *count, uint32_t **ids);
uint16_t dbs_bkpt_query_date(int16_t handle, uint8_t *value);
uint16_t dbs_bkpt_query_autoset_entry(int16_t handle, uint8_t *value);

// Monitors and their value trees. Node pointers stay valid until their
// monitor is replaced, purged or freed; node texts come back in one shared
// buffer that the next such call overwrites.
struct tk_tree_node;

// The number of the new monitor is not returned; it turns up in the walk with
// dbs_mon_get_next_changed.
uint16_t dba_mon_open(int16_t handle, uint16_t token, const char *expression, uint32_t word4,
                      uint16_t part_id, uint32_t line, uint16_t view, uint32_t word7, uint8_t byte8,
                      uint32_t word9, uint8_t flag10, uint8_t flag11, const char *text1,
                      const char *text2, const char *text3);
uint16_t dba_mon_close(int16_t handle, uint16_t token, uint16_t monitor);
uint16_t dba_mon_set_enable(int16_t handle, uint16_t token, uint16_t monitor, uint8_t flag);
// The node id goes in through a pointer here, whereas the calls below take it by value.
uint16_t dba_mon_set_value(int16_t handle, uint16_t token, uint16_t monitor,
                           const uint32_t *node_id, uint16_t word, const char *value);
// The representation is 16 bits wide here but 32 in dbd_mon_set_rep_for_type, so a value coming
// from there is narrowed.
uint16_t dba_mon_set_node_rep_type(int16_t handle, uint16_t token, uint16_t monitor,
                                   uint32_t node_id, uint16_t representation);
uint16_t dba_mon_deref(int16_t handle, uint16_t token, uint16_t monitor, uint32_t node_id,
                       const char *text, uint8_t flag);
// First and count let a large array be fetched in pieces: after a piece of 100 items from first,
// the next one starts at first + 100.
uint16_t dba_mon_get_subtree_items(int16_t handle, uint16_t token, uint16_t monitor,
                                   uint32_t node_id, uint32_t first, uint32_t count);
uint16_t dba_mon_delete_subtree_items(int16_t handle, uint16_t token, uint16_t monitor,
                                      uint32_t node_id, uint32_t first, uint32_t count);
// These monitors are named by thread and stack entry, not by a monitor number, so
// dba_mon_close_local_var has to be given the same pair.
uint16_t dba_mon_open_local_var(int16_t handle, uint16_t token, uint32_t thread, uint16_t entry);
uint16_t dba_mon_close_local_var(int16_t handle, uint16_t token, uint32_t thread, uint16_t entry);
// Start with monitor 0. The tree bench calls this before it asks for the root, so that a change
// just queued is noticed first.
uint16_t dbs_mon_get_next_changed(int16_t handle, uint16_t monitor, uint16_t *next,
                                  uint16_t *flags);
// Gives the top node from which the node calls below work. Asking again after the monitor was
// replaced is necessary, as the earlier pointer is then no longer valid.
uint16_t dbs_mon_get_root(int16_t handle, uint16_t monitor, tk_tree_node **root);
uint16_t dbs_mon_get_expression(int16_t handle, uint16_t monitor, const char **text);
uint16_t dbs_mon_get_moduleName(int16_t handle, uint16_t monitor, const char **text);
uint16_t dbs_mon_get_partName(int16_t handle, uint16_t monitor, const char **text);
uint16_t dbs_mon_get_fileName(int16_t handle, uint16_t monitor, const char **text);
uint16_t dbs_mon_get_stmt_num(int16_t handle, uint16_t monitor, const char **text);
uint16_t dbs_mon_get_enable(int16_t handle, uint16_t monitor, uint8_t *enabled);
uint16_t dbs_mon_get_type_flags(int16_t handle, uint16_t monitor, uint8_t *flags);
uint16_t dbs_mon_get_context(int16_t handle, uint16_t monitor, uint32_t *thread,
                             tk_location **context, uint32_t *word);
// Turns a node pointer into the id that requests take. dba_mon_set_value, dba_mon_deref and the
// subtree calls need this id and not the pointer.
uint16_t dbs_mon_get_tree_node_id(int16_t handle, const tk_tree_node *node, uint32_t *id);
uint16_t dbs_mon_get_node_kind(int16_t handle, const tk_tree_node *node, uint8_t *kind);
// The count is 32 bits wide while dbs_mon_get_nth_child takes a 16-bit number, so in a larger list
// an index of 65536 would wrap to child 0. Stepping from sibling to sibling has no such limit.
uint16_t dbs_mon_get_child_count(int16_t handle, const tk_tree_node *node, int32_t *count);
uint16_t dbs_mon_get_nth_child(int16_t handle, const tk_tree_node *node, uint16_t n,
                               tk_tree_node **child);
uint16_t dbs_mon_get_nth_item(int16_t handle, const tk_tree_node *node, uint16_t item,
                              tk_tree_node **child);
// As the tree bench uses it, direction 3 goes to the first child, 1 to the next sibling and 0 to
// the parent; null means there is none. Those three are enough for a pre-order walk without a
// stack.
uint16_t dbs_mon_get_next_node(int16_t handle, const tk_tree_node *node, uint16_t direction,
                               tk_tree_node **next);
// Copy the name before asking for the value: the second text would overwrite the first in the
// shared buffer, and both pointers would then show the value.
uint16_t dbs_mon_get_node_name(int16_t handle, const tk_tree_node *node, const char **name);
uint16_t dbs_mon_get_value(int16_t handle, const tk_tree_node *node, const char **value);
// Gets the value and its representation in one step, so the two belong to the same state of the
// node.
uint16_t dbs_mon_get_value_and_rep(int16_t handle, const tk_tree_node *node, const char **value,
                                   uint32_t *representation);
uint16_t dbs_mon_get_item_count(int16_t handle, const tk_tree_node *node, uint32_t *count);
uint16_t dbs_mon_get_class_attr(int16_t handle, const tk_tree_node *node, uint8_t *attribute);
uint16_t dbs_mon_get_array_dims(int16_t handle, const tk_tree_node *node, uint32_t *dimensions);
// Ask dbs_mon_get_array_dims for the number of dimensions first. The upper bound is the lower
// bound plus the extent minus 1: a lower bound of 1 and an extent of 10 end at 10.
uint16_t dbs_mon_get_dim_extent(int16_t handle, const tk_tree_node *node, uint32_t dimension,
                                uint32_t *extent);
// The result is unsigned, so a bound of -5 would read as 4294967291 unless it is converted back to
// int32_t.
uint16_t dbs_mon_get_dim_lbound(int16_t handle, const tk_tree_node *node, uint32_t dimension,
                                uint32_t *lower_bound);
// Classes of a part and the details tree of a class.
uint16_t dbd_class_get_part_classes(int16_t handle, uint16_t token, uint16_t part_id,
                                    uint32_t **ids);
// Gives the ids without a length; dbs_class_get_class_count has the number for the same part. The
// base class list and its count below are split in the same way.
uint16_t dbs_class_get_part_classes_info(int16_t handle, uint32_t ignored, uint16_t part_id,
                                         uint32_t **ids);
uint16_t dbs_class_verify_class_info(int16_t handle, uint16_t part_id, int *fetched);
uint16_t dbs_class_get_class_count(int16_t handle, uint16_t part_id, int *count);
uint16_t dbs_class_get_base_class_count(int16_t handle, uint16_t part_id, int *count);
uint16_t dbs_class_get_base_classes(int16_t handle, uint16_t part_id, uint32_t **ids);
uint16_t dbs_class_get_class_name(int16_t handle, uint32_t id, const char **name);
uint16_t dbs_class_get_super_class_count(int16_t handle, uint32_t id, int *count);
uint16_t dbs_class_get_subclass_count(int16_t handle, uint32_t id, int *count);
// The length of this list comes from dbs_class_get_super_class_count, and that of the next one
// from dbs_class_get_subclass_count.
uint16_t dbs_class_get_super_class(int16_t handle, uint32_t id, uint32_t **ids);
uint16_t dbs_class_get_subclass(int16_t handle, uint32_t id, uint32_t **ids);
uint16_t dbs_class_get_root(int16_t handle, uint32_t id, tk_tree_node **root);
// Asks for the tree that dbs_class_get_root then gives. It is released by class id with
// dbd_class_free_class_details, after which nodes from that root must not be used.
uint16_t dbd_class_get_class_details(int16_t handle, uint16_t token, uint32_t id);
uint16_t dbs_class_get_class_details_info(int16_t handle, uint32_t ignored, uint32_t id);
uint16_t dbd_class_free_class_details(int16_t handle, uint16_t token, uint32_t id);
uint16_t dbs_class_get_node_kind(int16_t handle, const tk_tree_node *node, uint8_t *kind);
uint16_t dbs_class_is_virtual(int16_t handle, const tk_tree_node *node, int *is_virtual);
uint16_t dbs_class_get_node_access(int16_t handle, const tk_tree_node *node, uint8_t *access);
uint16_t dbs_class_get_member_scope(int16_t handle, const tk_tree_node *node, uint8_t *scope);
uint16_t dbs_class_get_entry_scope(int16_t handle, const tk_tree_node *node, uint8_t *scope);
uint16_t dbs_class_get_node_name(int16_t handle, const tk_tree_node *node, const char **name);
uint16_t dbs_class_get_node_type(int16_t handle, const tk_tree_node *node, const char **type);
// Has the shape of dbs_mon_get_next_node, but the direction is 8 bits wide here.
uint16_t dbs_class_get_next_node(int16_t handle, const tk_tree_node *node, uint8_t direction,
                                 tk_tree_node **next);
uint16_t dbs_mon_get_rep_type_info(int16_t handle, uint16_t monitor, const tk_tree_node *node,
                                   const uint16_t **representations, uint16_t *count,
                                   const char **type_name, uint16_t *current);
// Description records of the stack, register, process and pass-through details.
struct tk_details_record {
  // The _sync calls hand these out as an array of pointers, not of records: title i is
  // (*records)[i]->title. The language and exception lists, with one star less, are arrays of the
  // records themselves.
  uint32_t id;
  char *title;
  uint8_t byte1;
  uint8_t byte2;
};

// Call stacks.
uint16_t dba_stack_open(int16_t handle, uint16_t token, uint32_t thread);
uint16_t dba_stack_close(int16_t handle, uint16_t token, uint32_t thread);
// Switches the stack of a thread on or off without closing it, so it does not have to be opened
// again.
uint16_t dba_stack_set_enablement(int16_t handle, uint16_t token, uint32_t thread, uint8_t flag);
// The place built for the entry is read with dbs_stack_query_view after the completion.
uint16_t dba_stack_build_view(int16_t handle, uint16_t token, uint32_t thread, uint32_t entry);
uint16_t dba_stack_open_storage(int16_t handle, uint16_t token, uint32_t thread, uint32_t entry);
uint16_t dba_stack_set_breakpoint(int16_t handle, uint16_t token, uint32_t thread, uint32_t entry);
uint16_t dbd_stack_details_get(int16_t handle, uint16_t token);
// The first changed entry lets a caller keep what it shows before that one. In the entry call
// below, texts needs room for ten pointers. A text 2 of 251 characters comes back as 250 of its
// own plus "...", so texts[1] is the caller's to free exactly when it is longer than 250.
uint16_t dbs_stack_entry_change(int16_t handle, uint32_t *thread, uint32_t *entry_count,
                                uint32_t *first_changed, uint32_t *flags);
// TEXTS gets texts 1 to 10; a text 2 longer than 250 characters comes as a
// 253-character copy ending in "..." that the caller frees.
uint16_t dbs_stack_entry_get(int16_t handle, uint32_t thread, uint32_t entry, uint32_t *entry_id,
                             uint8_t *kind, char **texts, uint32_t *location_count,
                             tk_location **locations);
// Two arrays come back, each with its own count: records with count and words with word_count. Do
// not use one length for the other.
uint16_t dbs_stack_details_sync(int16_t handle, uint32_t *count, tk_details_record ***records,
                                uint32_t *word_count, uint32_t **words);
uint16_t dbs_stack_details_intk(int16_t handle, uint32_t *held);
uint16_t dbs_stack_query_view(int16_t handle, tk_location **location);

// Registers.
uint16_t dba_registers_open(int16_t handle, uint16_t token, uint32_t thread, uint8_t flag);
uint16_t dba_registers_close(int16_t handle, uint16_t token, uint32_t thread);
// Opens one group of a thread's registers, so it is closed with dba_registers_close2 and the same
// group.
uint16_t dba_registers_open2(int16_t handle, uint16_t token, uint32_t thread, uint32_t group,
                             uint8_t flag);
uint16_t dba_registers_close2(int16_t handle, uint16_t token, uint32_t thread, uint32_t group);
uint16_t dba_registers_set_enablement(int16_t handle, uint16_t token, uint32_t thread,
                                      uint8_t flag);
// A register is named by thread, group and number together, and its new value goes in as text.
uint16_t dba_registers_set_value(int16_t handle, uint16_t token, uint32_t thread, uint32_t group,
                                 uint32_t number, const char *value);
uint16_t dbd_registers_details_get(int16_t handle, uint16_t token);
// Besides the next number this gives the group, and both are needed to read the register with
// dbs_registers_query_data.
uint16_t dbs_registers_get_next_changed(int16_t handle, uint32_t thread, uint32_t number,
                                        uint32_t *next, uint32_t *group, uint32_t *flags);
uint16_t dbs_registers_query_data(int16_t handle, uint32_t thread, uint32_t group, uint32_t number,
                                  const char **text1, uint32_t *word, const char **text2);
uint16_t dbs_registers_details_sync(int16_t handle, uint32_t *count, tk_details_record ***records,
                                    uint32_t *word_count, uint32_t **words);
uint16_t dbs_registers_details_intk(int16_t handle, uint32_t *held);

// Storage monitors.
struct tk_storage_range {
  int32_t first;
  int32_t last;
};
struct tk_storage_base {
  char *text;
  uint32_t word1;
  uint32_t word2;
  int32_t first_line;
  int32_t last_line;
  // The changed lines are kept apart from the whole range, so a caller can redraw only these.
  int32_t first_changed;
  int32_t last_changed;
};

// Returns no id for the new monitor; dbs_storage_get_next_changed reports it. The range and the
// location are copied, while the expression is a pointer to the caller's text.
uint16_t dba_storage_open2(int16_t handle, uint16_t token, tk_storage_range range, uint8_t unit,
                           uint8_t style, uint32_t units_per_line, uint8_t enable1, uint8_t enable2,
                           const char *expression, tk_location location, uint32_t fourth,
                           uint32_t word3, uint32_t word4);
// Both enable bytes are set together; to change one, read the other with
// dbs_storage_query_enablement and pass it back.
uint16_t dba_storage_set_enablement(int16_t handle, uint16_t token, uint16_t id, uint8_t enable1,
                                    uint8_t enable2);
uint16_t dba_storage_close(int16_t handle, uint16_t token, uint16_t id);
uint16_t dba_storage_set_range(int16_t handle, uint16_t token, uint16_t id, uint32_t word1,
                               uint32_t word2, uint8_t enable1, uint8_t enable2,
                               const char *expression, tk_location location, uint32_t fourth,
                               uint32_t word3, uint32_t word4);
// TEXT is not copied: the caller keeps it until the completion.
uint16_t dba_storage_set_style2(int16_t handle, uint16_t token, uint16_t id, uint8_t style1,
                                uint8_t style2, uint32_t style_word, const char *text,
                                uint32_t word2, uint32_t word3);
// text_b stands before text_a in the list, and both are const char *, so exchanging them is not
// caught by the compiler.
uint16_t dba_storage_update(int16_t handle, uint16_t token, uint16_t id, const char *text_b,
                            uint32_t word1, uint32_t word2, const char *text_a, uint32_t word3,
                            uint32_t word4);
uint16_t dbd_storage_set_usage_check(int16_t handle, uint16_t token, uint8_t flag);
// Shorter than dba_storage_open2: it takes no expression and no location.
uint16_t dba_storage_open(int16_t handle, uint16_t token, tk_storage_range range, uint8_t byte_a,
                          uint32_t word, uint8_t byte_b, uint8_t flag);
uint16_t dba_storage_set_address_style(int16_t handle, uint16_t token, uint16_t id, uint8_t style);
uint16_t dba_storage_set_enable(int16_t handle, uint16_t token, uint16_t id, uint8_t flag);
uint16_t dba_storage_request(int16_t handle, uint16_t token, uint16_t id, const char *text,
                             uint32_t word1, uint32_t word2, uint32_t word3, uint32_t word4);
uint16_t dba_storage_set_style(int16_t handle, uint16_t token, uint16_t id, uint8_t style,
                               uint32_t word1, const char *text, uint32_t word2, uint32_t word3,
                               uint32_t word4, uint32_t word5);
uint16_t dbs_storage_query_usage_check(int16_t handle, uint8_t *flag);
uint16_t dbs_storage_query_style(int16_t handle, uint16_t id, uint8_t *style, uint8_t *unit,
                                 uint32_t *units_per_line);
uint16_t dbs_storage_query_range(int16_t handle, uint16_t id, int32_t *range);
uint16_t dbs_storage_query_changed(int16_t handle, uint16_t id, int32_t *range);
uint16_t dbs_storage_query_expression(int16_t handle, uint16_t id, const char **expression);
uint16_t dbs_storage_query_enablement(int16_t handle, uint16_t id, uint8_t *enable1,
                                      uint8_t *enable2);
uint16_t dbs_storage_query_enable(int16_t handle, uint16_t id, uint8_t *enable);
uint16_t dbs_storage_query_context(int16_t handle, uint16_t id, tk_location **location,
                                   uint32_t *word3, uint32_t *word4);
uint16_t dbs_storage_query_base(int16_t handle, uint16_t id, tk_storage_base **base);
// The column comes before the line, and both are integers, so a swapped pair compiles and asks for
// another place.
uint16_t dbs_storage_get_line_address(int16_t handle, uint16_t id, uint32_t column, int32_t line,
                                      uint32_t unused1, uint32_t unused2, const char **text);
uint16_t dbs_storage_get_line_contents(int16_t handle, uint16_t id, uint32_t column, int32_t line,
                                       uint32_t unused1, uint32_t unused2, const char **text);
uint16_t dbs_storage_get_next_changed(int16_t handle, uint16_t id, uint16_t *next, uint16_t *flags);

// Processes, threads and status.
uint16_t dbd_process_list_get(int16_t handle, uint16_t token);
uint16_t dbd_process_details_get(int16_t handle, uint16_t token);
uint16_t dbd_process_activelist_get(int16_t handle, uint16_t token);
// Differs from dba_process_attach2 by the key that stands between the process and the name.
uint16_t dba_process_attach(int16_t handle, uint16_t token, uint32_t process, uint32_t key,
                            const char *name);
uint16_t dba_process_attach2(int16_t handle, uint16_t token, uint32_t process, const char *name);
// The action to start from is given by dbs_process_detach_defaults.
uint16_t dba_process_detach(int16_t handle, uint16_t token, uint32_t process, uint8_t action);
uint16_t dba_thrd_set_enablement(int16_t handle, uint16_t token, uint32_t thread, uint8_t flag);
// Only asks; after the completion dbs_thrd_where_part gives the part id for the same thread.
uint16_t dba_thrd_where_part(int16_t handle, uint16_t token, uint32_t thread);
uint16_t dba_status_info(int16_t handle, uint16_t token, uint16_t kind);
// TABLE holds ROWS rows of 10 text slots, the first COLUMNS of each filled.
uint16_t dbs_process_list_sync(int16_t handle, uint32_t *rows, uint32_t *columns, char ***table);
// An array of pointers to records, unlike the flat table of the process list above. That table has
// 10 slots per row whatever the number of columns: with 3 columns, row 2, column 1 (both from 0)
// is slot 2 * 10 + 1 = 21, not 7.
uint16_t dbs_process_details_sync(int16_t handle, uint32_t *count, tk_details_record ***records);
uint16_t dbs_process_activelist_sync(int16_t handle, uint32_t *count, uint32_t **ids);
// Takes one id from the list that dbs_process_activelist_sync hands out and gives the details for
// it.
uint16_t dbs_process_activelist_info(int16_t handle, uint32_t process, uint32_t *word,
                                     const char **text, uint8_t *state);
uint16_t dbs_process_get_next_changed(int16_t handle, uint32_t process, uint32_t *next,
                                      uint8_t *change);
uint16_t dbs_process_get_info(int16_t handle, uint32_t process, const char **name, uint8_t *state,
                              uint32_t *word);
uint16_t dbs_process_detach_defaults(int16_t handle, uint8_t *action);
uint16_t dbs_thrd_get_next_changed(int16_t handle, uint32_t thread, uint32_t *next,
                                   uint8_t *change);
// Steps through the threads whether or not they changed; dbs_thrd_get_next_changed above visits
// the changed ones and tells the change.
uint16_t dbs_thrd_get_next_thread(int16_t handle, uint32_t thread, uint32_t *next);
uint16_t dbs_thrd_get_info(int16_t handle, uint32_t thread, uint8_t *state, uint8_t *second_state,
                           uint32_t *word, uint32_t *word2);
uint16_t dbs_thrd_where_part(int16_t handle, uint32_t thread, uint16_t *part);
// Where the thread stopped in VIEW: the line (from 1) and the source-file
// index (from 0, as the view entries count them).
uint16_t dbs_thrd_where_line(int16_t handle, uint32_t thread, uint16_t view, uint32_t *line,
                             uint32_t *file);
uint16_t dbs_status_info(int16_t handle, uint32_t *word, const char **text);

// Command log and pass-through.
struct tk_passthru_line {
  // Handed out as an array of pointers, so line i is read as (*lines)[i]->text.
  uint32_t id;
  char *text;
};

uint16_t dbd_command_log_open(int16_t handle, uint16_t token);
uint16_t dbd_command_log_get_text(int16_t handle, uint16_t token, uint32_t word1, uint32_t word2);
uint16_t dbd_command_log_search(int16_t handle, uint16_t token, const char *text, uint32_t word1,
                                uint32_t word2, uint32_t word3, uint32_t word4);
uint16_t dbd_command_log_close(int16_t handle, uint16_t token);
// The location goes by value, and the command stands last, after a second word.
uint16_t dba_command_execute(int16_t handle, uint16_t token, uint32_t word1, tk_location location,
                             uint32_t word2, const char *command);
uint16_t dbs_command_log_open_info(int16_t handle, uint32_t unused, uint32_t *size, uint32_t *word2,
                                   uint32_t *word3);
uint16_t dbs_command_log_get_text_info(int16_t handle, uint32_t unused1, uint32_t unused2,
                                       uint32_t unused3);
uint16_t dbs_command_log_search_info(int16_t handle, uint32_t unused1, uint32_t unused2,
                                     uint32_t unused3, uint32_t unused4, uint32_t unused5,
                                     uint32_t unused6, uint32_t *word1, uint32_t *word2);
uint16_t dbs_command_log_update(int16_t handle);
uint16_t dbs_command_log_get_size(int16_t handle, uint32_t *size);
// Take the limits of a loop over dbs_command_log_get_line from here and not from the size alone,
// since the first line need not be the lowest possible one.
uint16_t dbs_command_log_get_range(int16_t handle, uint32_t *first, uint32_t *last);
uint16_t dbs_command_log_get_line(int16_t handle, uint32_t line, uint8_t *kind, const char **text);
uint16_t dbs_command_log_trim(int16_t handle, uint32_t first, uint32_t last);
uint16_t dba_passthru_open(int16_t handle, uint16_t token, uint8_t flag);
uint16_t dba_passthru_close(int16_t handle, uint16_t token);
uint16_t dba_passthru_set_enablement(int16_t handle, uint16_t token, uint32_t id, uint8_t flag);
// Sends a line of text and returns only a code; output is collected with dbs_passthru_get_changed.
uint16_t dba_passthru_send_command(int16_t handle, uint16_t token, const char *command);
uint16_t dbd_passthru_details_get(int16_t handle, uint16_t token);
uint16_t dbs_passthru_get_changed(int16_t handle, uint32_t *state, uint32_t *count,
                                  tk_passthru_line ***lines);
// Like the stack and register forms, but one more word comes before the counts, so the argument
// positions are shifted by one.
uint16_t dbs_passthru_details_sync(int16_t handle, uint32_t *first_word, uint32_t *count,
                                   tk_details_record ***records, uint32_t *word_count,
                                   uint32_t **words);
uint16_t dbs_passthru_details_intk(int16_t handle, uint32_t *held);
}
