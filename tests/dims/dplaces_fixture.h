#pragma once
// The places tests' company: the voucher tests' company with two branches,
// a tender run by one of them and one of its own, a godown per place, the
// delete and transfer hooks of this module set, and short ways to read what
// a transfer stored.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "books/books.h"
#include "dims/places.h"
#include "dims/transfer.h"
#include "tests/books/voucher_fixture.h"

namespace dplaces_test {

class PlacesCompany : public vt::Company {
public:
    std::int64_t north = 0, south = 0, dam = 0, kiosk = 0;

    void SetUp() override {
        vt::Company::SetUp();
        dims::install_places();
        north = dim("Branch", "North");
        south = dim("Branch", "South");
        dam = dim("Tender", "Dam", north);
        kiosk = dim("Tender", "Kiosk");
    }

    std::string meta(const std::string& key) { return b.get_meta(key, "(none)"); }
    std::int64_t vouchers() { return count("SELECT COUNT(*) FROM vouchers"); }
    std::int64_t link_rows() { return count("SELECT COUNT(*) FROM meta WHERE k LIKE 'mbx.%'"); }
    // "type|branch|tender|narration" of a stored voucher.
    std::string head(std::int64_t id) {
        return rows("SELECT t.name||'|'||v.branch||'|'||v.tender||'|'||v.narration FROM vouchers v JOIN vtypes t "
                    "ON t.id=v.vtype WHERE v.id=" +
                    std::to_string(id));
    }
    // "ledger:amount" of each entry, in order.
    std::string entries(std::int64_t id) {
        return rows("SELECT l.name||':'||e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger WHERE e.voucher=" +
                    std::to_string(id) + " ORDER BY e.id");
    }
    dims::MoneyMove money(std::int64_t from_branch, std::int64_t from_tender, std::int64_t from_account,
                          std::int64_t to_branch, std::int64_t to_tender, std::int64_t to_account,
                          std::int64_t amount, const std::string& note = "") {
        dims::MoneyMove m;
        m.date = 20260501;
        m.amount = amount;
        m.note = note;
        m.from_branch = from_branch;
        m.from_tender = from_tender;
        m.from_account = from_account;
        m.to_branch = to_branch;
        m.to_tender = to_tender;
        m.to_account = to_account;
        return m;
    }
};

}  // namespace dplaces_test
