#pragma once
// The Modern item form: a pop-up card that adds or alters a stock item or a
// service (unit, HSN/SAC, GST rate, prices, opening stock by quantity or by
// batch and serial number, low-stock level, cess). The item options of the
// configuration decide which of the optional fields it asks.
#include <cstdint>
#include <string>
#include <vector>

#include "quick/records.h"
#include "ui/modern/openers.h"
#include "ui/modern/screen.h"

class App;

namespace mui {

// The item options the form follows, read when it is built and again when
// it becomes the top screen (the configuration form closed over it).
struct ItemFormOptions {
    bool hsn = true, unit = true, purchase = true, opening = true, low = false, cess = true, expiry = false;
};

class ItemFormS : public MScreen {
public:
    // id 0 adds an item named `name`; done gets the saved item's id.
    ItemFormS(App& app, std::int64_t id, const std::string& name, SavedId done);

    std::int64_t id = 0;
    SavedId done;
    bool prices_incl_gst = false;  // prices are typed with GST (read once, when built)
    std::vector<quick::OpenBatch> opening_lines;  // the opening batches or serials last given
    ItemFormOptions options;

    // Checks the opening quantity and opens the opening batches or serial
    // numbers; their lines come back into opening_lines.
    void ask_batches();
    // Reads the form into the item and saves it; a refusal stays on the form.
    void save();

    bool key(const Key& k) override;
    void refresh() override;
    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;

private:
    Field& add(const std::string& key, const std::string& label, const std::string& text, FK kind = FK_TEXT,
               char align = 'l');
    void load_options();
    void create_rate(const std::string& typed);
    void confirm_delete();
    // 1 + GST rate / 100 when prices are typed with GST, else 1.
    double price_factor();
    // Whether the opening cost's label needs more than a half box, measured
    // once for each card width.
    int laid_out_w_ = -1;
    bool orate_narrow_ = false;
};

}  // namespace mui
