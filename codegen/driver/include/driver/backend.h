// The back end's entry point, command line and pass sequence.
#pragma once

#include <cstdint>

struct IlNode;
struct IlSymbol;

// Runs the back end; answers the exit code (the highest message severity).
int backend_main(int argc, char **argv);
// Parses the command line into the option record and the file names; a
// command-line error ends the process with 16.
void backend_parse_command_line(int argc, char **argv);
// The Initialization and Termination phases.
void backend_initialize();
void backend_terminate();
// The abort clean-up stored for interrupts and unrecoverable messages.
void backend_cleanup();
// Installs the console interrupt handler and the processor-fault hook.
void backend_install_handlers();

void pass_translate();
void pass_traverse_trees(IlNode *first);
int il_translate_operands(IlNode *node, bool force);

// The procedure being compiled (for messages 5 and 7).
extern IlSymbol *translate_proc;
extern char translate_proc_name[256];

// Work areas of Initialization.
extern void *work_area_2000;
extern void *work_area_1500;
extern void **listing_registry;

// Forgets the state of a run (tests).
void backend_reset();
