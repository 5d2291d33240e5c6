// Records of the HTTP client: header lines, request and response parameters, transfer
// progress and the algorithms of an HTTPS connection. They are kept in settings and cross
// processes through their descriptors (ostrin/ostrin_descriptors.h).
#pragma once

#include <cstdint>

#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"

namespace network_services {

// One header line: name and value as UTF-8.
struct HttpHeaderItem {
  static constexpr std::uint32_t kSerId = 0x5d597f27u;

  oxa::string8_t name;
  oxa::string8_t value;
};

// Bytes of a transfer: full and processed sizes of the upload and the download.
struct HttpProgressInfo {
  static constexpr std::uint32_t kSerId = 0x34f5abccu;

  std::uint64_t uploadFullSize = 0;
  std::uint64_t uploadProcessedSize = 0;
  std::uint64_t downloadFullSize = 0;
  std::uint64_t downloadCurrentSize = 0;
};

// Parameters of one request. The authorization settings are empty or hold a described
// object of HttpAuthorizationSettings or of a structure derived from it
// (network_services/http_authorization.h).
struct HttpRequestParams {
  static constexpr std::uint32_t kSerId = 0xa4021dfcu;

  oxa::types::vector_t<HttpHeaderItem> headerFields;
  std::int32_t connectionTimeOut = 0;
  std::int32_t requestTimeOut = 0;
  // -1: the client's own limit.
  std::int16_t maximumRedirectsCount = -1;
  oxa::anydescrptr_t authorizationSettings;
  oxa::string16_t sslCertificatesFile;
};

// A request: its URL, its kind and its parameters (empty, or an HttpRequestParams).
struct HttpRequestInfo {
  static constexpr std::uint32_t kSerId = 0x85dd291fu;

  oxa::string16_t url;
  std::int32_t requestType = 0;
  oxa::anydescrptr_t requestParams;
};

// What came back with a response besides its body.
struct HttpResponseParams {
  static constexpr std::uint32_t kSerId = 0xff6ff06fu;

  oxa::types::vector_t<HttpHeaderItem> headerFields;
  oxa::string8_t dataContentType;
  std::uint16_t statusCode = 0;
  oxa::string8_t serverAddress;
};

// Identifiers of the algorithms an HTTPS connection negotiated.
struct HttpsEncryptionInfo {
  static constexpr std::uint32_t kSerId = 0x608519ccu;

  std::uint8_t keyExchangeAlgorithmId = 0;
  std::uint8_t authenticationAlgorithmId = 0;
  std::uint8_t encryptionAlgorithmId = 0;
  std::uint8_t digestAlgorithmId = 0;
};

}  // namespace network_services
