// The secure transport: TLS between the transport's own sockets and its endpoints.
//
// The transport keeps reading and writing its sockets itself and only hands bytes into and
// out of a session: network input goes in through WriteNetworkIn, bytes to send come out
// through ReadNetworkOut, and the handshake, application data and the closing exchange run
// in between. The implementation is found through the service locator by the id of
// ISecureLogicFactory when a TCP endpoint carries secure settings.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/range.h"
#include "oxa/transport/described_ref.h"

namespace oxa::transport {

// A success code: the session needs more network input before it can go on.
inline constexpr result_t sSecureNeedMoreInput = MakeResult(0x20010001u);

// The secure settings of an endpoint: a described pointer to the settings record (the
// record stays the caller's memory, kept alive by the owner). A null pointer means a
// plain connection.
using SecureSettingsRef = DescribedRef;

class ISecureSession : public IObject {
 public:
  OXA_INTERFACE_ID(0x096a94d7u);
  // Hands over bytes received from the peer: 0 or a failure.
  virtual result_t WriteNetworkIn(const types::range_t<const std::uint8_t*>& networkIn) = 0;
  // On entry the caller's free room; on return narrowed to the bytes to send to the peer.
  // A range that comes back full may leave more bytes waiting.
  virtual result_t ReadNetworkOut(types::range_t<std::uint8_t*>* networkOut) = 0;
  // One step of the handshake: 0 when complete, sSecureNeedMoreInput when the peer must
  // send more, a negative code on failure.
  virtual result_t DoHandshake() = 0;
  // Encrypts application data; the encrypted bytes are then waiting in ReadNetworkOut.
  virtual result_t WriteApplicationData(const types::range_t<const std::uint8_t*>& data) = 0;
  // On entry the caller's free room; on return narrowed to the decrypted data: 0 with
  // data, sSecureNeedMoreInput with an empty range when more input is needed, a negative
  // code on failure.
  virtual result_t ReadApplicationData(types::range_t<std::uint8_t*>* data) = 0;
  // One step of the closing exchange: 0 when complete, sSecureNeedMoreInput when the
  // peer's part is still awaited, a negative code on failure.
  virtual result_t Shutdown() = 0;

 protected:
  ~ISecureSession() = default;
};

// The secure context of a listening endpoint: one session per accepted connection.
class ISecureServerEnvironment : public IObject {
 public:
  OXA_INTERFACE_ID(0x8147ab9fu);
  virtual result_t CreateSession(ISecureSession** out) = 0;

 protected:
  ~ISecureServerEnvironment() = default;
};

class ISecureLogicFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0xa7f8a299u);
  // The environment of a listening endpoint from its server settings.
  virtual result_t CreateSecureServerEnvironment(const SecureSettingsRef& settings,
                                                 ISecureServerEnvironment** out) = 0;
  // A client session for an outgoing connection from its client settings.
  virtual result_t CreateSecureSession(const SecureSettingsRef& settings, ISecureSession** out) = 0;

 protected:
  ~ISecureLogicFactory() = default;
};

}  // namespace oxa::transport
