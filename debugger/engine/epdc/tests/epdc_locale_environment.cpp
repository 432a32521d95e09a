// The environment the test main sets for the locale tests; the locale
// variables come from each CTest entry.
extern "C" const char *const orx_test_environment[] = {"TZ=UTC", nullptr};
