/*
 * Serves bytes, names and unpacked text from the build-time resource table; spans and names are
 * views into its data, and only unpacked text is a new string.
 */
#include "platform/resources.h"

#include <algorithm>

#include "foundation/inflate.h"
#include "platform/resources_table.h"

namespace plat {

std::span<const std::uint8_t> find_resource(std::string_view name) {
    // Names must match exactly, case included; the first match wins.
    for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i) {
        const EmbeddedResource& r = kEmbeddedResources[i];
        if (name == r.name)
            return {reinterpret_cast<const std::uint8_t*>(r.begin),
                    static_cast<std::size_t>(r.end - r.begin)};
    }
    return {};
}

std::optional<std::string> packed_resource_text(std::string_view name) {
    const auto res = find_resource(name);
    // Four bytes would be a length with no stream; the check also keeps the length read in bounds
    // and the subtraction below from wrapping.
    if (res.size() <= 4) return std::nullopt;
    const std::uint32_t len = resource_u32(res, 0);
    std::string_view body(reinterpret_cast<const char*>(res.data()) + 4, res.size() - 4);
    return flate::inflate_raw(body, len, false, len);
}

std::vector<std::string_view> resource_names() {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i)
        out.emplace_back(kEmbeddedResources[i].name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace plat
