#include "test_window.h"

// Fontconfig keeps a few allocations for the life of the process (its cache of fonts);
// the leak checker of sanitizer builds is told to ignore them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
