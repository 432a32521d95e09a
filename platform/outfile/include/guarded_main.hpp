// A program's work run to its end: memory that runs out, or a read of an input that fails, ends
// it with a line that says so and the program's own status, never with an abort.
#pragma once

#include <functional>

namespace orx {

// BODY's status; when it throws std::bad_alloc, "NAME: not enough memory" on the standard error
// (after what the standard output holds) and FAILED; when a stream it reads throws
// std::ios_base::failure (a stream set to throw on badbit), "NAME: a read failed: REASON" and
// FAILED. Streams that catch what their buffers throw must be set to throw it on, as
// `in.exceptions(std::ios::badbit)`, or memory that runs out ends their input as if it ended.
int guarded_main(const char *name, int failed, const std::function<int()> &body);

} // namespace orx
