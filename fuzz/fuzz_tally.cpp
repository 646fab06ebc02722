// fuzz-links: foundation
// fuzz-sources: tally/xml_read.cpp
// fuzz-seeds: tests/fixtures/tally
// Tally XML from outside: the bytes decoded as a Tally file is (UTF-16LE,
// UTF-8 or 8-bit text), parsed into the element tree, and every element's
// name and values read as the import reads them. Refusals of hostile input
// are runtime errors; nothing else may go wrong. The import's look at the
// whole text for declarations refuses at least all that the parser refuses.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tally/xml_read.h"

namespace {

void visit(const tally::XNode& n, int depth) {
    (void)n.name();
    (void)tally::read_tally_paise(n.text);
    (void)tally::read_tally_qty(n.text);
    (void)tally::read_tally_rate(n.text);
    (void)tally::read_tally_date(n.text);
    (void)tally::read_tally_optional(n.text);
    for (const auto& c : n.nodes) visit(*c, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text;
    try {
        text = tally::decode_tally_text(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    bool refused = false;
    try {
        tally::refuse_declarations(text);
    } catch (const std::runtime_error&) {
        refused = true;
    }
    try {
        visit(*tally::parse_tally_xml(text), 0);
    } catch (const std::runtime_error& e) {
        if (!refused && std::string(e.what()).find("declares a document type") != std::string::npos) {
            std::fprintf(stderr, "fuzz_tally: the parser refused a declaration the whole-text look let through\n");
            std::abort();
        }
    }
    return 0;
}
