/*
 * Asks glibc to return free heap pages, keeping no padding.
 */
#include "host/memory.h"

#include <malloc.h>

namespace kivo {

void ReleaseUnusedMemory() { malloc_trim(0); }

}  // namespace kivo
