#pragma once
// The allocator's own memory.

namespace plat {

// Joins the allocator's free pieces and hands the free memory back to the
// system. For something large let go in parts: without it the allocator
// joins hundreds of thousands of small free pieces at once, in whatever
// later call happens to need a large one, and hands a large stretch back in
// one go.
void give_back_free_memory();

}  // namespace plat
