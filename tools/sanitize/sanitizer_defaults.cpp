// Linked into every program of a sanitizer build, so a test run the same with
// or without build.sh: the leak checker reads the list of leaks that live as
// long as the process, and prints no list of them at exit (tests compare the
// error stream). Dynamic TLS is not tracked: in the window programs the
// tracker records a thread's dynamic TLS block with a wrong range, and the
// leak check at exit dies reading it.
#define ORX_EXPORT extern "C" __attribute__((visibility("default"), used))

ORX_EXPORT const char *__asan_default_options() { return "intercept_tls_get_addr=0"; }

ORX_EXPORT const char *__lsan_default_options() {
  return "suppressions=" ORX_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

ORX_EXPORT const char *__ubsan_default_options() { return "print_stacktrace=1"; }
