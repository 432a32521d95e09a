/* Prints each descriptor it has open above the standard ones, as
   "N TARGET" (a socket or pipe by its kind only), then the lowest free one. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(void) {
  char path[64], target[512];
  for (int fd = 3; fd < 256; fd++) {
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(path, target, sizeof target - 1);
    if (n < 0)
      continue;
    target[n] = 0;
    char *bracket = strstr(target, ":[");
    if (bracket)
      *bracket = 0;
    printf("%d %s\n", fd, target);
  }
  int lowest = open("/dev/null", O_RDONLY);
  printf("lowest free %d\n", lowest);
  return 0;
}
