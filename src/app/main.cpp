// Scrawlix entry point.
#include "startup.h"

int main(int argc, char **argv) { return scrawlix_main(argc, argv); }
