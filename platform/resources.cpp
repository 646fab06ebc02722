#include "platform/resources.h"

#include <algorithm>

#include "platform/resources_table.h"

namespace plat {

std::span<const std::uint8_t> find_resource(std::string_view name) {
    for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i) {
        const EmbeddedResource& r = kEmbeddedResources[i];
        if (name == r.name)
            return {reinterpret_cast<const std::uint8_t*>(r.begin),
                    static_cast<std::size_t>(r.end - r.begin)};
    }
    return {};
}

std::vector<std::string_view> resource_names() {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i)
        out.emplace_back(kEmbeddedResources[i].name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace plat
