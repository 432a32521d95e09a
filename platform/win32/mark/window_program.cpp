// Linked into a program that draws windows of its own: CreateProcessA finds
// this section and gives the program no console of its own, as Windows does
// for a window program.
[[gnu::used, gnu::section(".orx.window_program")]] static const char window_program[] =
    "window program";
