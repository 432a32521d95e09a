// What main.c calls of greet.c.
void greet(const char *who);
