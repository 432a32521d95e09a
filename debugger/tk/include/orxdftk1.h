// The debugger toolkit: the window program's only way to a debug engine.
// Every function returns a 16-bit code; a connection handle must be 0.
#pragma once

#include <cstdint>

extern "C" {

// The connection record handed to cma_open (read once, in-process only).
struct cma_connect_info {
  uint32_t connection_type; // 4 APPC, 6 TCP/IP, 8 local
  uint32_t reserved;
  char service[80];
  char partner[80];
  uint8_t remote;
  char extra[256];
  char engine_library[10];
  uint8_t connect_mode;
};

struct tk_language_record {
  uint32_t id;
  char *name;
};

struct tk_exception_record {
  uint32_t action;
  char *name;
};

uint16_t cma_open(int16_t *handle, uint16_t token, const cma_connect_info *info, uint8_t mode,
                  void *notify);
uint16_t cma_close(int16_t handle, uint16_t token);
uint16_t cms_msgnum(uint16_t message);
uint8_t cms_remote(void);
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
uint16_t dbd_change_exception_status(int16_t handle, uint16_t token, uint32_t count,
                                     const uint32_t *actions);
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
uint16_t dbs_filepath_get_defaults(int16_t handle, uint32_t *count, char ***entries);
uint16_t dbs_filepath_get_current(int16_t handle, uint32_t *count, char ***entries);
uint16_t dbs_filepath_set_error(int16_t handle, uint32_t *error);
uint16_t dbs_jobs_list_sync(int16_t handle, uint32_t *count, char ***names);
uint16_t dbs_restore_de_initialization(int16_t handle);

// View kinds.
uint16_t dbs_view_query_number(int16_t handle, uint16_t *count);
uint16_t dbs_view_get_name(int16_t handle, uint16_t view, const char **name);
uint16_t dbs_view_get_class(int16_t handle, uint16_t view, uint8_t *view_class);
uint16_t dbs_view_get_attrs(int16_t handle, uint16_t view, uint8_t *attrs);

// Languages and representations.
uint16_t dbs_mon_get_languages(int16_t handle, uint32_t *count, tk_language_record **languages);
uint16_t dbs_mon_get_rep_name(int16_t handle, uint32_t index, const char **name);

// Environment.
uint16_t dbs_environment_get_defaults(int16_t handle, uint32_t *count, char ***entries);
uint16_t dbs_environment_get_currents(int16_t handle, uint32_t *count, char ***entries);
}
