#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <openssl/evp.h>

#include "code_contracts/exceptions/invariant_violation_exception.h"
#include "code_contracts/exceptions/null_pointer_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "crypto/impl/crypto_providers.h"
#include "crypto/impl/pbkdf2.h"
#include "tests/crypto/impl/hex.h"

namespace vlt::crypto {
namespace {

using code_contracts::NullPointerException;
using code_contracts::RequireViolationException;
using test::FromHex;
using test::FromText;
using test::ToHex;

PseudoRandomFunction Prf() {
    return GetHMACProvider();
}

Buffer Oracle(const Buffer& password, const Buffer& salt, std::uint32_t rounds, std::uint32_t length) {
    Buffer out(length);
    const int ok = PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                                     salt.data(), static_cast<int>(salt.size()), static_cast<int>(rounds),
                                     EVP_sha256(), static_cast<int>(length), out.data());
    EXPECT_EQ(ok, 1);
    return out;
}

// Counts the PRF calls so that a test can see which blocks are computed.
class CountingPrf : public IHashedMessageAuthenticationCode {
public:
    Buffer CalculateHmacByImportedKey(const boost::shared_ptr<IKey>& key, const Buffer& data) const override {
        return GetHMACProvider()->CalculateHmacByImportedKey(key, data);
    }
    Buffer CalculateHmacByPlainTextKey(const Buffer& key, const Buffer& data) const override {
        ++calls;
        return GetHMACProvider()->CalculateHmacByPlainTextKey(key, data);
    }
    mutable int calls = 0;
};

TEST(Pbkdf2, MatchesPublishedVectors) {
    struct Case {
        Buffer password;
        Buffer salt;
        std::uint32_t rounds;
        std::uint32_t length;
        const char* key;
    };
    const std::vector<Case> cases = {
        {FromText("password"), FromText("salt"), 1, 32,
         "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {FromText("password"), FromText("salt"), 2, 32,
         "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {FromText("password"), FromText("salt"), 4096, 32,
         "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        {FromText("passwordPASSWORDpassword"), FromText("saltSALTsaltSALTsaltSALTsaltSALTsalt"), 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
        {FromHex("7061737300776f7264"), FromHex("7361006c74"), 4096, 16, "89b69d0516f829893c696226650a8687"},
        // RFC 7914, section 11.
        {FromText("passwd"), FromText("salt"), 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    };
    for (const auto& c : cases) {
        const Buffer key = GetPbkdf2Key(Prf(), c.password, c.salt, c.rounds, c.length);
        EXPECT_EQ(ToHex(key), c.key) << c.rounds << " rounds, " << c.length << " bytes";
        EXPECT_EQ(key, Oracle(c.password, c.salt, c.rounds, c.length));
    }
}

TEST(Pbkdf2, AgreesWithOpenSslAtVaultRoundsForEveryLengthAroundBlocks) {
    const Buffer password = FromText("correct horse battery staple");
    const Buffer salt = FromHex("00112233445566778899aabbccddeeff");
    for (std::uint32_t length : {1u, 31u, 32u, 33u, 64u, 65u}) {
        EXPECT_EQ(GetPbkdf2Key(Prf(), password, salt, 1500, length), Oracle(password, salt, 1500, length))
            << length;
    }
    // An empty password is a valid HMAC key.
    EXPECT_EQ(GetPbkdf2Key(Prf(), Buffer(), salt, 1500, 32), Oracle(Buffer(), salt, 1500, 32));
}

TEST(Pbkdf2, ComputesOnlyTheBlocksNeeded) {
    struct Case {
        std::uint32_t length;
        int blocks;
    };
    for (const Case c : {Case{32, 1}, Case{33, 2}, Case{64, 2}, Case{65, 3}}) {
        auto prf = boost::make_shared<CountingPrf>();
        GetPbkdf2Key(prf, FromText("pw"), FromText("salt"), 3, c.length);
        EXPECT_EQ(prf->calls, 3 * c.blocks) << c.length;
    }
}

TEST(Pbkdf2, OneRoundIsHmacOfSaltAndBlockIndex) {
    const Buffer salt = FromText("salt");
    Buffer message = salt;
    message.insert(message.end(), {0, 0, 0, 1});
    EXPECT_EQ(GetPbkdf2Key(Prf(), FromText("pw"), salt, 1, 32),
              GetHMACProvider()->CalculateHmacByPlainTextKey(FromText("pw"), message));
}

TEST(Pbkdf2, ContractViolations) {
    auto prf = boost::make_shared<CountingPrf>();
    const Buffer salt = FromText("salt");
    const Buffer password = FromText("pw");
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* description;
    };
    const std::vector<Case> cases = {
        {"empty salt", [&] { GetPbkdf2Key(prf, password, Buffer(), 1, 32); },
         "Description: boolean value or expression result is false"},
        {"zero rounds", [&] { GetPbkdf2Key(prf, password, salt, 0, 32); }, "Description: value is less or equal than 0"},
        {"zero length", [&] { GetPbkdf2Key(prf, password, salt, 1, 0); }, "Description: value is less or equal than 0"},
        {"zero block index", [&] { CalculateTi(prf, password, salt, 1, 0); },
         "Description: value is less or equal than 0"},
        {"zero PRF size", [&] { CalculateL(32, 0); }, "Description: value equals to 0"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << " accepted";
        } catch (const RequireViolationException& error) {
            const std::string what = error.what();
            EXPECT_EQ(what.rfind("Contract Violation! Violated argument '", 0), 0u) << what;
            EXPECT_NE(what.find(c.description), std::string::npos) << what;
        }
    }
    EXPECT_EQ(prf->calls, 0);

    try {
        GetPbkdf2Key(PseudoRandomFunction(), password, salt, 1, 32);
        ADD_FAILURE() << "null PRF accepted";
    } catch (const NullPointerException<RequireViolationException>& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("'pseudoRandomFunction'"), std::string::npos) << what;
        EXPECT_NE(what.find("Description: unexpected null pointer"), std::string::npos) << what;
    }
}

TEST(Pbkdf2, BlockCountArithmetic) {
    EXPECT_EQ(CalculateL(32, 32), 1u);
    EXPECT_EQ(CalculateL(33, 32), 2u);
    EXPECT_EQ(CalculateL(64, 32), 2u);
    EXPECT_EQ(CalculateR(33, 32, 2), 1u);
    EXPECT_EQ(CalculateR(64, 32, 2), 32u);
}

}  // namespace
}  // namespace vlt::crypto
