// ORXDDBG1: the Java debug launch library's entry points.
//
// Mode 1 forwards a call to the Java class com/orx/debug/export/Kicker of the
// running VM; any other mode stores its values and calls the hooks the
// attached debugger watches. The _ms_ names are the same functions.
#pragma once

extern "C" {

void _debug_start(int mode, int depth);
int _debug_stop(int mode, int depth);
int _debug_suspend(int mode, int depth);
void _debug_resume(int mode, int depth, int resumeKind, int resumeValue);
// LENGTH bytes at BLOCK: the IPv4 host address (network order) at 0, the port
// at 4; what LENGTH does not cover reads as 0.
int _debug_attach(int mode, unsigned int length, const void *block);
int _debug_detach(int mode);

void _ms_debug_start(int mode, int depth);
int _ms_debug_stop(int mode, int depth);
int _ms_debug_suspend(int mode, int depth);
void _ms_debug_resume(int mode, int depth, int resumeKind, int resumeValue);
int _ms_debug_attach(int mode, unsigned int length, const void *block);
int _ms_debug_detach(int mode);

// Written by the debugger once it has attached; the library only reads it.
extern volatile int debug_attached;
extern volatile int debug_started;
extern volatile int debug_call_depth;
extern volatile int debug_flow_value;
}
