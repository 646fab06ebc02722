// Placeholder for the stream filters until they land: a stream without /Filter is its raw body,
// any filtered stream decodes to nothing. The file that defines decode_stream deletes this one.
#include "bank/pdf/doc.h"

namespace pdf {

std::string decode_stream(Doc& doc, const Obj* stream) {
    if (!stream || !stream->is_stream) return {};
    return dict_get(doc, stream, "Filter") ? std::string() : stream->stream;
}

}  // namespace pdf
