/* Starts two threads that wait for a flag and end. threads_started runs
   while both wait, threads_ended after both have ended: a debugger plants
   breakpoints there. */
#include <pthread.h>
#include <sched.h>
#include <stdio.h>

volatile int started;
volatile int release_flag;

void threads_started(void) {}
void threads_ended(void) {}

static void *worker(void *argument) {
  __atomic_add_fetch(&started, 1, __ATOMIC_SEQ_CST);
  while (!__atomic_load_n(&release_flag, __ATOMIC_SEQ_CST))
    sched_yield();
  return argument;
}

int main(void) {
  pthread_t threads[2];
  for (int i = 0; i < 2; i++)
    pthread_create(&threads[i], 0, worker, 0);
  while (__atomic_load_n(&started, __ATOMIC_SEQ_CST) < 2)
    sched_yield();
  threads_started();
  __atomic_store_n(&release_flag, 1, __ATOMIC_SEQ_CST);
  for (int i = 0; i < 2; i++)
    pthread_join(threads[i], 0);
  threads_ended();
  printf("threads done\n");
  return 0;
}
