// The back end program.
#include "driver/backend.h"
#include "driver/timer.h"

// Runs backend_main between the construction and destruction of the phase timer.
int main(int argc, char **argv) {
  timer_construct(&phase_timer);
  int rc = backend_main(argc, argv);
  timer_destroy(&phase_timer);
  return rc;
}
