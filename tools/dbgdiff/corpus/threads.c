/* Two workers, one after the other: the main thread starts one, joins it and
   starts the second. With an argument the second raises SIGUSR1, which ends
   the program. */
#include <pthread.h>
#include <signal.h>
#include <stdio.h>

static int raises;

void *worker(void *arg) {
  int *slot = arg;
  int square = *slot * *slot;
  if (raises && *slot == 4)
    raise(SIGUSR1);
  *slot = square + 1;
  return slot;
}

int main(int argc, char **argv) {
  static int results[2] = {3, 4};
  pthread_t thread;
  (void)argv;
  raises = argc > 1;
  for (int i = 0; i < 2; ++i) {
    pthread_create(&thread, 0, worker, &results[i]);
    pthread_join(thread, 0);
  }
  printf("%d %d\n", results[0], results[1]);
  return 0;
}
