// VLQNSORT: sort, merge, copy and check of files, standard streams and caller buffers.
#pragma once

#include <cstdint>

extern "C" {

// One caller buffer: an entry of an input buffer list or of a target buffer list.
// Lists end with an entry whose address is null. For target buffers the sort sets
// bytes_used.
struct VlqnBufferEntry {
  void *address;
  int32_t length;
  int32_t bytes_used;
};

// The two descriptors handed to a user exit (address, length, bytes used).
struct VlqnExitDescriptor {
  char *address;
  int32_t length;
  int32_t bytes_used;
};

// Exit codes of the input and output user exits.
enum : int32_t { VLQN_UE_OK = 0, VLQN_UE_ERR = 1, VLQN_UE_END = 2, VLQN_UE_LEAVE = 3 };

// A user exit takes the to-sort descriptor, then the from-sort descriptor.
typedef int32_t (*VlqnUserExit)(VlqnExitDescriptor *to_sort, VlqnExitDescriptor *from_sort);

// The block an event callback receives: code, detail, number, kind, user word.
// Kind 0 input open failure, 1 output open failure, 4 read failure, 5 write failure,
// 6 message (detail is the line's address, number -1).
struct VlqnEventBlock {
  intptr_t code;
  intptr_t detail;
  intptr_t number;
  intptr_t kind;
  intptr_t user_word;
};
typedef void (*VlqnEventCallback)(VlqnEventBlock *block);

// Before-sort, after-sort and memory-plan callbacks of Velquin_extended.
typedef void (*VlqnSortCallback)(void *context);
typedef void (*VlqnMemoryCallback)(void *run, uint32_t *t2);

// Options array of velquin: count, then the user word and the event callback.
struct VlqnOptions {
  intptr_t count;
  intptr_t user_word;
  VlqnEventCallback callback;
};

int32_t velquin(const char *command, VlqnBufferEntry *inputs, VlqnBufferEntry *targets,
                VlqnUserExit input_exit, VlqnUserExit output_exit,
                const unsigned char *collating_table, const VlqnOptions *options);
int32_t Velquin(const char *command, VlqnBufferEntry *inputs, VlqnBufferEntry *targets,
                VlqnUserExit input_exit, VlqnUserExit output_exit,
                const unsigned char *collating_table, VlqnEventCallback callback);
int32_t Velquin_extended(const char *command, VlqnBufferEntry *inputs, VlqnBufferEntry *targets,
                         VlqnUserExit input_exit, VlqnUserExit output_exit,
                         const unsigned char *collating_table, VlqnEventCallback callback,
                         VlqnMemoryCallback memory_plan, intptr_t spare,
                         VlqnSortCallback before_sort, VlqnSortCallback after_sort);
int32_t Velquin_Command(int argc, char **argv, VlqnBufferEntry *inputs, VlqnBufferEntry *targets,
                        VlqnUserExit input_exit, VlqnUserExit output_exit,
                        const unsigned char *collating_table, VlqnEventCallback callback);
int32_t velquin_clean(intptr_t identifier, int32_t code);
int32_t VlqnCln(void);
}
