#pragma once
// The document forms' test company with a serial-tracked phone in stock
// under three numbers, for the serial numbers card of a document line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/app.h"
#include "quick/items.h"
#include "quick/records.h"
#include "tests/ui/modern/mdoc_fixture.h"
#include "ui/modern/screen.h"

namespace mbatch_test {

class SerialCards : public mdoc_test::DocForms {
public:
    std::int64_t phone_id = 0;

    void SetUp() override {
        DocForms::SetUp();
        quick::Item phone;
        phone.name = "Smart Phone";
        phone.gst_rate = 18;
        phone.sale_price = 10000;
        phone.purchase_price = 8000;
        phone.batches = true;
        phone.serials = true;
        phone.openings = {{"A1", 1, 8000, 0}, {"B7", 1, 8000, 0}, {"C3", 1, 8000, 0}};
        phone.opening_qty = 3;
        phone_id = quick::save_item(books(), phone);
    }

    static std::string focused_key(mui::MScreen& s) {
        const int i = s.kit.focused;
        return i >= 0 && i < static_cast<int>(s.kit.fields.size()) ? s.kit.fields[i].key : std::string();
    }
    // The top screen when it is the serial numbers card.
    mui::MScreen* serial_card() {
        auto* s = dynamic_cast<mui::MScreen*>(h.app().top_screen());
        return s && s->title_text.rfind("Serial numbers - ", 0) == 0 ? s : nullptr;
    }
    // A document of the kind with the phone on its first line; the quantity
    // typed and left with Enter (or else the line's chip) opens the card.
    mui::MScreen* card_for(quick::Kind kind, const std::string& quantity, const std::string& typed = {}) {
        open(kind);
        put("party", "Ravi Traders");
        put(line_key("i", 0), "Smart Phone");
        form()->kit.find(line_key("b", 0))->text = typed;
        enter(line_key("q", 0), quantity);
        h.press(plat::VK_RETURN);
        h.repaint();
        // Numbers that agree with the quantity ask nothing: the line's chip.
        if (!serial_card() && form()) form()->ask_serials(form()->item_rows.at(0));
        h.repaint();
        return serial_card();
    }
};

}  // namespace mbatch_test
