// Internal operations of ORXDDBG1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

extern "C" {
void debug_begin();
void debug_end();
void debug_suspend();
void debug_resume();
}

namespace kicker {

// Java mode: each call finds the VM, class and method anew.
void jni_debug_start(int depth);
int jni_debug_stop();
int jni_debug_suspend();
void jni_debug_resume(int depth, int resumeKind, int resumeValue);
int jni_debug_attach(uint32_t address, uint32_t port);
int jni_debug_detach();

// The dotted decimal text of a network-order IPv4 address.
std::string addr_to_hostname(uint32_t address);
// The front end's options for this process.
std::string commandArguments(uint32_t address, uint32_t port);
// The front end's command line: the options and, when the program's file is
// known, its folder as the quoted last argument.
std::string front_end_command_line(const std::string &options,
                                   const std::optional<std::string> &program_file);
// The front end's file along PATH (never the working directory); empty when
// there is none.
std::string find_front_end();
// Starts the front end and waits for the debugger: 0, -2 or -3.
int start_front_end(uint32_t address, uint32_t port);

} // namespace kicker
