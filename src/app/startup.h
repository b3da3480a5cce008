// The program's start-up sequence and main loop (the entry point's body).
#ifndef SCRAWLIX_STARTUP_H
#define SCRAWLIX_STARTUP_H

// The start-up sequence and the main loop. Returns 1 when start-up fails;
// the main loop itself ends the process through exit().
int scrawlix_main(int argc, char **argv);

#endif
