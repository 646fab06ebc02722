#pragma once
// The table of built-in resources written at build time (internal to the
// platform module; use platform/resources.h).
#include <cstddef>

namespace plat {

struct EmbeddedResource {
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;

}  // namespace plat
