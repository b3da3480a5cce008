// Scrawlix entry point.
#include "scrawlix.h"

int main(int argc, char **argv) { return scrawlix_main(argc, argv); }
