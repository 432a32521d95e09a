// Engine-wide reporting of assertion failures.
#pragma once

// Reports a failed assertion with its fixed text. The engine runs inside the
// window program, so a report never ends the process: the caller goes on and
// does what its contract says for the failure.
void cul_assert_failed(const char *text);

// Receives assertion texts; the default writes them to standard error.
using CUL_Assert_Reporter = void (*)(const char *text);

// Installs a reporter (null restores the default) and answers the previous one.
CUL_Assert_Reporter cul_set_assert_reporter(CUL_Assert_Reporter reporter);
