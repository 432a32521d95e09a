/* A dynamically linked program: a comparator the C library's qsort calls,
   a function of a library it opens (built with -g), a crash inside the C
   library, and a signal and an abort raised with a local set. */
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int by_value(const void *a, const void *b) {
  int left = *(const int *)a, right = *(const int *)b;
  return (left > right) - (left < right);
}

static size_t measure(const char *text) {
  size_t length = strlen(text);
  return length;
}

static int plug(const char *library) {
  void *handle = dlopen(library, RTLD_NOW);
  if (handle == NULL)
    return -1;
  int (*twice)(int) = (int (*)(int))dlsym(handle, "plug_twice");
  int result = twice(20);
  dlclose(handle);
  return result;
}

int main(int argc, char **argv) {
  int v[6] = {5, 3, 1, 4, 2, 6};
  qsort(v, 6, sizeof v[0], by_value);
  int k = 17;
  if (argc > 1 && strcmp(argv[1], "raise") == 0)
    raise(SIGUSR1);
  if (argc > 1 && strcmp(argv[1], "abort") == 0)
    abort();
  printf("%d %d\n", v[0], k);
  if (argc > 1)
    printf("%d\n", plug(argv[1]));
  if (argc > 2)
    printf("%zu\n", measure(NULL));
  return 0;
}
