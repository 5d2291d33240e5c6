// Connection doubles of the remoting tests: a connection whose exchanges the test scripts
// and which records the references it is asked to give back, and the call context of a
// serving side.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "oxa/iorpc_connection.h"
#include "oxa/remoting/istub_registry2.h"
#include "support/counted.h"

namespace oxa::remote_test {

using ReleaseList = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

// Answers 0xcb53cc21 with itself and 0x0a02577c with registry (when set); every call
// request gets answer and code; releases are recorded (not thread-safe).
class ScriptedConnection : public oxa::test::Counted<IORPCConnection> {
 public:
  result_t QueryInterface(iid_t iid, void** out) override {
    if (iid == iid_of<remoting::IStubRegistry2> && registry) return registry->QueryInterface(iid, out);
    return Counted<IORPCConnection>::QueryInterface(iid, out);
  }
  result_t Initialize(ISyncConnection*) override { return eNotImplemented; }
  result_t GetRemoteServiceLocator(IServiceLocator**) override { return eNotImplemented; }
  result_t SendReceive(std::uint64_t, std::uint16_t methodId, std::uint32_t, const void*,
                       types::byte_vector_t& reply) override {
    lastMethod = methodId;
    reply.assign(answer.begin(), answer.end());
    return code;
  }
  result_t ReleaseRemoteObject(std::uint64_t handle, std::uint32_t count) override {
    releases.push_back({handle, count});
    return sOk;
  }
  result_t Close() override { return sOk; }

  remoting::IStubRegistry2* registry = nullptr;
  result_t code = eConnectionClosing;
  std::vector<std::uint8_t> answer;
  std::uint16_t lastMethod = 0;
  ReleaseList releases;
};

// The call's context on a serving side: asks the serving connection, which answers itself
// and its stub registry.
class CallContext : public IObject {
 public:
  explicit CallContext(IObject* connection) : m_connection(connection) {}
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  result_t QueryInterface(iid_t iid, void** out) override { return m_connection->QueryInterface(iid, out); }

 private:
  IObject* m_connection;
};

}  // namespace oxa::remote_test
