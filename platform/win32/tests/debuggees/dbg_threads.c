/* Starts two threads that wait for a flag and end. threads_started runs
   while both wait, threads_ended after both have ended: a debugger plants
   breakpoints there. With an argument one thread waits while one_waits
   runs, then ends, and another waits while another_waits runs: as many
   threads at both, but not the same ones. */
#include <pthread.h>
#include <sched.h>
#include <stdio.h>

volatile int started;
volatile int release_flag;

void threads_started(void) {}
void threads_ended(void) {}
void one_waits(void) {}
void another_waits(void) {}

static void *worker(void *argument) {
  __atomic_add_fetch(&started, 1, __ATOMIC_SEQ_CST);
  while (!__atomic_load_n(&release_flag, __ATOMIC_SEQ_CST))
    sched_yield();
  return argument;
}

/* One worker that has started and waits, then ends when told. */
static void wait_in_turn(void (*stop)(void)) {
  pthread_t thread;
  __atomic_store_n(&started, 0, __ATOMIC_SEQ_CST);
  __atomic_store_n(&release_flag, 0, __ATOMIC_SEQ_CST);
  pthread_create(&thread, 0, worker, 0);
  while (__atomic_load_n(&started, __ATOMIC_SEQ_CST) < 1)
    sched_yield();
  stop();
  __atomic_store_n(&release_flag, 1, __ATOMIC_SEQ_CST);
  pthread_join(thread, 0);
}

int main(int argc, char **argv) {
  (void)argv;
  if (argc > 1) {
    wait_in_turn(one_waits);
    wait_in_turn(another_waits);
    printf("turns done\n");
    return 0;
  }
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
