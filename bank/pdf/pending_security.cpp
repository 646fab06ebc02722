// Placeholder for the standard security handler until it lands: an encrypted file asks for a
// password it cannot check. The file that defines Doc::open_security deletes this one.
#include "bank/pdf/doc.h"

namespace pdf {

void Doc::open_security(const std::string& given) {
    const Obj* enc = resolve(trailer ? trailer->find("Encrypt") : nullptr);
    if (!enc || enc->kind != Dict) return;
    if (dict_text(*this, enc, "Filter") != "Standard") throw std::runtime_error(kCertificate);
    throw NeedPassword(!given.empty());
}

std::string Doc::decrypt_data(const std::string& data, int, int) { return data; }

void Doc::decrypt_object(Obj*, int, int) {}

}  // namespace pdf
