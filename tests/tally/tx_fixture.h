#pragma once
// A small company for the Tally export tests (the voucher tests' company with
// plain SQL for the fields those tests do not set), and a way to cut one
// master or voucher element out of a document.
#include <gtest/gtest.h>

#include <string>

#include "foundation/db.h"
#include "tally/xml_write.h"
#include "tests/books/voucher_fixture.h"

namespace txt {

class Company : public vt::Company {
public:
    void exec(const std::string& sql) {
        db::Statement st(b.db, sql);
        st.run();
        b.load_masters();
    }
    std::string masters() { return tally::tally_masters_xml(b, "Test Co"); }
    std::string vouchers() { return tally::tally_vouchers_xml(b, "Test Co", 0, 0); }
};

// The element that starts with `open` (e.g. "<LEDGER NAME=\"Rent\"") up to its
// closing tag; empty when absent.
inline std::string element_of(const std::string& doc, const std::string& open, const std::string& close) {
    const auto at = doc.find(open);
    if (at == std::string::npos) return {};
    const auto end = doc.find(close, at);
    return end == std::string::npos ? std::string() : doc.substr(at, end + close.size() - at);
}

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace txt
