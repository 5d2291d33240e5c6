// A TLS secure transport for the transport tests: sessions over OpenSSL memory BIOs (TLS 1.2
// or later), a server context with a self-signed certificate made for the test, and a
// client context that trusts that certificate (or, for the failure cases, nothing).
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdint>

#include <gtest/gtest.h>

#include "oxa/rtl/object.h"
#include "oxa/transport/isecure_transport.h"
#include "support/counted.h"

namespace oxa::transport::testing {

// The settings type ids that the factory accepts.
inline constexpr std::uint32_t kServerSettingsTypeId = 0x5863fa71u;
inline constexpr std::uint32_t kClientSettingsTypeId = 0x7820a5b0u;

class TlsSession : public ISecureSession, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<ISecureSession>;

  // A new session with one reference for the caller.
  static ISecureSession* Create(SSL_CTX* context, bool server) {
    Object<TlsSession, SimpleObjectFactory>* session = nullptr;
    EXPECT_EQ((Object<TlsSession, SimpleObjectFactory>::Create(nullptr, &session, context, server)), sOk);
    return session;
  }

  TlsSession(SSL_CTX* context, bool server) : m_ssl(SSL_new(context)) {
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    SSL_set_bio(m_ssl, in, out);
    m_in = in;
    m_out = out;
    if (server)
      SSL_set_accept_state(m_ssl);
    else
      SSL_set_connect_state(m_ssl);
  }
  ~TlsSession() { SSL_free(m_ssl); }

  result_t WriteNetworkIn(const types::range_t<const std::uint8_t*>& in) override {
    if (in.empty()) return sOk;
    return BIO_write(m_in, in.first, static_cast<int>(in.size())) == static_cast<int>(in.size()) ? sOk : eOutOfMemory;
  }
  result_t ReadNetworkOut(types::range_t<std::uint8_t*>* out) override {
    const int n = BIO_read(m_out, out->first, static_cast<int>(out->size()));
    out->last = out->first + (n > 0 ? n : 0);
    return sOk;
  }
  result_t DoHandshake() override {
    const int r = SSL_do_handshake(m_ssl);
    return r == 1 ? sOk : Map(r);
  }
  result_t WriteApplicationData(const types::range_t<const std::uint8_t*>& data) override {
    const int n = SSL_write(m_ssl, data.first, static_cast<int>(data.size()));
    return n > 0 ? sOk : Map(n);
  }
  result_t ReadApplicationData(types::range_t<std::uint8_t*>* data) override {
    const int n = SSL_read(m_ssl, data->first, static_cast<int>(data->size()));
    if (n > 0) {
      data->last = data->first + n;
      return sOk;
    }
    *data = {};
    return Map(n);
  }
  result_t Shutdown() override {
    const int r = SSL_shutdown(m_ssl);
    if (r == 1) return sOk;
    if (r == 0) return sSecureNeedMoreInput;
    return Map(r);
  }

 private:
  result_t Map(int r) {
    switch (SSL_get_error(m_ssl, r)) {
      case SSL_ERROR_WANT_READ:
        return sSecureNeedMoreInput;
      case SSL_ERROR_ZERO_RETURN:
        return eConnectionClosing;
      default:
        return eFail;
    }
  }

  SSL* m_ssl;
  BIO* m_in = nullptr;
  BIO* m_out = nullptr;
};

class TlsEnvironment : public ISecureServerEnvironment, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<ISecureServerEnvironment>;

  explicit TlsEnvironment(SSL_CTX* context) : m_context(context) { SSL_CTX_up_ref(m_context); }
  ~TlsEnvironment() { SSL_CTX_free(m_context); }
  result_t CreateSession(ISecureSession** out) override {
    *out = TlsSession::Create(m_context, true);
    return sOk;
  }

 private:
  SSL_CTX* m_context;
};

// The factory that the tests register in their locator.
class TlsFactory : public test::Counted<ISecureLogicFactory> {
 public:
  explicit TlsFactory(bool clientTrustsServer = true) {
    m_key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    m_certificate = X509_new();
    X509_set_version(m_certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(m_certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(m_certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(m_certificate), 3600);
    X509_set_pubkey(m_certificate, m_key);
    X509_NAME* name = X509_get_subject_name(m_certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    X509_set_issuer_name(m_certificate, name);
    X509_sign(m_certificate, m_key, EVP_sha256());

    m_server = SSL_CTX_new(TLS_server_method());
    SSL_CTX_set_min_proto_version(m_server, TLS1_2_VERSION);
    SSL_CTX_use_certificate(m_server, m_certificate);
    SSL_CTX_use_PrivateKey(m_server, m_key);
    m_client = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(m_client, TLS1_2_VERSION);
    SSL_CTX_set_verify(m_client, SSL_VERIFY_PEER, nullptr);
    if (clientTrustsServer) X509_STORE_add_cert(SSL_CTX_get_cert_store(m_client), m_certificate);
  }
  ~TlsFactory() override {
    SSL_CTX_free(m_client);
    SSL_CTX_free(m_server);
    X509_free(m_certificate);
    EVP_PKEY_free(m_key);
  }

  result_t CreateSecureServerEnvironment(const SecureSettingsRef& settings, ISecureServerEnvironment** out) override {
    if (!settings.object || settings.typeId != kServerSettingsTypeId) return eInvalidArgument;
    Object<TlsEnvironment, SimpleObjectFactory>* environment = nullptr;
    const result_t r = Object<TlsEnvironment, SimpleObjectFactory>::Create(nullptr, &environment, m_server);
    *out = environment;
    return r;
  }
  result_t CreateSecureSession(const SecureSettingsRef& settings, ISecureSession** out) override {
    if (!settings.object || settings.typeId != kClientSettingsTypeId) return eInvalidArgument;
    *out = TlsSession::Create(m_client, false);
    return sOk;
  }

 private:
  EVP_PKEY* m_key = nullptr;
  X509* m_certificate = nullptr;
  SSL_CTX* m_server = nullptr;
  SSL_CTX* m_client = nullptr;
};

}  // namespace oxa::transport::testing
