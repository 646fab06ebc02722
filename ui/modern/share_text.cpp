// The share message of a quick document.
#include "ui/modern/share_text.h"

#include <stdexcept>

namespace mui {

std::string doc_share_text(App&, std::int64_t) {
    throw std::runtime_error("The document's share message is not available in this build yet");
}

}  // namespace mui
