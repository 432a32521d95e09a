// Controls paint through Qt, whose font database keeps its start-up
// allocations to the end.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
