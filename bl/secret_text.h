// Plain secrets (passwords, memo contents, card numbers) that the record layer takes and
// gives as std::string live only for one call and are wiped when they go.
#pragma once

#include <string>

#include <openssl/crypto.h>

#include "oxa/rtl/string.h"
#include "oxa/rtl/text_conversion.h"

namespace vlt::bl::helpers {

// Wipes text when the scope ends.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& text) noexcept : m_text(text) {}
    ~WipeOnExit() { OPENSSL_cleanse(m_text.data(), m_text.size()); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::string& m_text;
};

// Hands the record-side (multibyte) form of a UTF-16 secret to store, then wipes it.
template <class Store>
void StoreSecretText(const oxa::string16_t& secret, Store&& store) {
    std::string text = oxa::text::Cast<std::string>(secret);
    const WipeOnExit wipe(text);
    store(text);
}

// The UTF-16 form of the secret that read gives in record-side (multibyte) form; the
// record-side copy is wiped.
template <class Read>
oxa::string16_t ReadSecretText(Read&& read) {
    std::string text = read();
    const WipeOnExit wipe(text);
    return oxa::text::Cast<oxa::string16_t>(text);
}

}  // namespace vlt::bl::helpers
