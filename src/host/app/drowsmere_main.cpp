#include "show/show.h"

// The show ends through the DOS exit call: status 1 after the credits.
int dos_main() { show::main(); }
