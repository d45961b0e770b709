// The floor of a held picture's cost on this machine: a program that does nothing but
// sleep 160 ms at a time, as the saver does between its batches of ten steps. What the
// kernel takes to put it to sleep and wake it, it takes from the saver too.
#include <poll.h>

int main(void) {
  for (;;) poll(0, 0, 160);
}
