#include "tour/tour.h"

// The tour ends through the DOS exit call: status 0 after its last scene.
int dos_main() { tour::main(); }
