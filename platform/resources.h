#pragma once
// Data built into the program file: the logo images, the window icon and any
// other file placed in resources/embed/. Looked up by name ("LOGOC", "APPICON",
// ...); the bytes live as long as the program.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The bytes of the named resource; an empty span when there is none.
std::span<const std::uint8_t> find_resource(std::string_view name);

// The 4-byte little-endian number at `at` of a resource's bytes (the caller
// checks that there are four).
inline std::uint32_t resource_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (std::uint32_t(bytes[at + 3]) << 24);
}

// The text of a packed resource: a 4-byte little-endian length of the text,
// then the text as one raw DEFLATE stream. Nothing when the resource is
// missing or holds no more than the length; throws when the stream is broken.
std::optional<std::string> packed_resource_text(std::string_view name);

// Names of every built-in resource, sorted.
std::vector<std::string_view> resource_names();

}  // namespace plat
