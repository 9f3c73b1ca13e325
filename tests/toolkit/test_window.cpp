#include "test_window.h"
