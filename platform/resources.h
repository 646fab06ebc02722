#pragma once
// Data built into the program file: the logo images, the window icon and any
// other file placed in resources/embed/. Looked up by name ("LOGOC", "APPICON",
// ...); the bytes live as long as the program.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace plat {

// The bytes of the named resource; an empty span when there is none.
std::span<const std::uint8_t> find_resource(std::string_view name);

// Names of every built-in resource, sorted.
std::vector<std::string_view> resource_names();

}  // namespace plat
