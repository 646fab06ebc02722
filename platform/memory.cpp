// The allocator's own memory (the C library's allocator).
#include "platform/memory.h"

#include <malloc.h>

namespace plat {

void give_back_free_memory() { malloc_trim(0); }

}  // namespace plat
