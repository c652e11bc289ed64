/*
 * Keeps the library level in one variable shared by every thread.
 */
#include "plotlib/core/library_level.h"

namespace plotlib {

namespace {
int level = 0;
}

int current_level() { return level; }
void set_level(int l) { level = l; }

}  // namespace plotlib
