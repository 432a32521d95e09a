// Font lookup keeps caches of its own for the life of the process (the
// window core paints text through it); they are not the program's leaks.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
