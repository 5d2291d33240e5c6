// The vault's entity contexts across an in-process link: two remoting test processes that
// know the vault's structures and have the proxy/stub factories of the entity contexts, a
// client end that keeps the argument bytes of its last call, and the checks that every
// entity-context test runs on a stub (numbers beyond the table, cut and garbled requests).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "bl/entity/entity_descriptors.h"
#include "connection_doubles.h"
#include "loopback_link.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/string.h"
#include "vault_ps_common.h"

namespace vlt::meta::test {

using oxa::remote_test::LinkEnd;

// A GUID whose 16 bytes are all b.
inline oxa::guid_t Guid(std::uint8_t b) {
  oxa::guid_t g;
  std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(&g);
  for (std::size_t i = 0; i < sizeof g; ++i) bytes[i] = b;
  return g;
}

inline oxa::string16_t Wide(const char* s) {
  oxa::string16_t out;
  for (; *s; ++s) out.push_back(static_cast<char16_t>(*s));
  return out;
}

inline std::string Narrow(const oxa::string16_t& s) { return std::string(s.begin(), s.end()); }

// A client end that keeps the method number and the argument bytes of the last call it sent.
class RecordingEnd : public LinkEnd {
 public:
  using LinkEnd::LinkEnd;
  oxa::result_t SendReceive(std::uint64_t handle, std::uint16_t methodId, std::uint32_t length, const void* arguments,
                            oxa::types::byte_vector_t& reply) override {
    lastMethod = methodId;
    const auto* bytes = static_cast<const std::uint8_t*>(arguments);
    lastArguments.assign(bytes, bytes + length);
    return LinkEnd::SendReceive(handle, methodId, length, arguments, reply);
  }
  std::uint16_t lastMethod = 0;
  std::vector<std::uint8_t> lastArguments;
};

// What a fake context notes of each call it gets.
struct CallLog {
  // The names of the methods called, in order.
  std::vector<std::string> calls;
  // The GUIDs that came in, in argument order.
  std::vector<oxa::guid_t> guids;
  // What the next call answers.
  oxa::result_t answer = oxa::sOk;

  oxa::result_t Note(const char* method) {
    calls.push_back(method);
    return answer;
  }
  template <class... G>
  oxa::result_t Note(const char* method, const oxa::guid_t& first, const G&... rest) {
    guids.push_back(first);
    (guids.push_back(rest), ...);
    return Note(method);
  }
  void Clear() {
    calls.clear();
    guids.clear();
  }
};

// One method of a context's table of calls.
struct MethodCase {
  const char* method;
  // Calls the method through the proxy with the caller's values.
  std::function<oxa::result_t()> call;
  // The GUIDs that reach the vault, in argument order.
  std::vector<oxa::guid_t> guids;
  // What the vault saw of the caller's other values (the fake's own summary).
  std::string seen;
  // Checks what came back into the caller's values.
  std::function<void()> check;
  // The request ends with a GUID (see ExpectDamagedRequestsHandled).
  bool trailingGuid = false;
};

class VaultContextLink : public ::testing::Test {
 protected:
  // The factories of the entity contexts, in both processes.
  static inline const std::initializer_list<const oxa::remoting::PSCreatorTable*> kTables = {
      &SecureMemoContextPSDeclarations(),      &SecureMemoGroupContextPSDeclarations(),
      &WebAccountContextPSDeclarations(),      &WebAccountIconContextPSDeclarations(),
      &WebAccountGroupContextPSDeclarations(), &AppAccountContextPSDeclarations(),
      &AppAccountGroupContextPSDeclarations(), &IdentityContextPSDeclarations()};

  VaultContextLink() : client(kTables), server(kTables) {
    LinkEnd::Link(client, server);
    for (LinkEnd* end : {static_cast<LinkEnd*>(&client), &server})
      for (const oxa::SerObjDescriptor* const* d = vlt::bl::entity::EntityDescriptors(); *d; ++d)
        end->process.Describe(*d);
  }

  // A proxy on the client side of real, served by the server.
  template <class I>
  oxa::objptr_t<I> Remote(I* real) {
    return client.ImportFrom<I>(server, real);
  }

  // Runs the server's stub of handle for a method number and request bytes.
  oxa::result_t InvokeStub(std::uint64_t handle, std::uint32_t method, const std::vector<std::uint8_t>& request,
                           std::size_t size) {
    oxa::objptr_t<oxa::IObjectStub2> stub;
    const oxa::result_t r = server.registry->GetStub(handle, stub.receive_typed());
    if (r < 0) return r;
    oxa::remote_test::CallContext context(static_cast<oxa::IORPCConnection*>(&server));
    oxa::types::byte_vector_t reply;
    return stub->Invoke(method, size ? request.data() : nullptr, static_cast<std::uint32_t>(size), reply, &context);
  }

  // Runs every case once for each answer of the vault, the caller's values set by reset
  // before each: the call reaches its method alone with the caller's GUIDs and values, the
  // answer comes back unchanged with the in-out values as the vault left them, and the
  // call's request, damaged, is refused or served without harm. Fake has the CallLog log
  // and the string seen.
  template <class I, class Fake>
  void RunMethodCases(Fake& fake, const std::vector<MethodCase>& cases, std::initializer_list<oxa::result_t> answers,
                      const std::function<void()>& reset) {
    for (oxa::result_t answer : answers) {
      for (const MethodCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " answering 0x" << std::hex << answer);
        fake.log.Clear();
        fake.seen.clear();
        fake.log.answer = answer;
        reset();
        EXPECT_EQ(c.call(), answer);
        EXPECT_EQ(fake.log.calls, std::vector<std::string>{c.method});
        EXPECT_EQ(fake.log.guids, c.guids);
        EXPECT_EQ(fake.seen, c.seen);
        c.check();
        ExpectDamagedRequestsHandled<I>(&fake, fake.log, c.trailingGuid);
      }
    }
  }

  // Numbers past the last method are refused without a call; 1000 with a request shorter
  // than an interface id is a refused query.
  template <class I>
  void ExpectNumbersBeyondRefused(I* real, const CallLog& log, std::uint32_t methodCount) {
    SCOPED_TRACE(testing::Message() << "interface 0x" << std::hex << oxa::iid_of<I>);
    const std::uint64_t handle = server.Export<I>(real);
    const std::size_t before = log.calls.size();
    for (std::uint32_t method : {methodCount, methodCount + 1, 0xffffu})
      EXPECT_EQ(InvokeStub(handle, method, {}, 0), oxa::eMethodNotFound) << method;
    EXPECT_EQ(InvokeStub(handle, oxa::remoting::kQueryInterfaceMethod, {1, 2, 3}, 3), oxa::eRemoteCallFailed);
    EXPECT_EQ(log.calls.size(), before);
    EXPECT_EQ(server.registry->ReleaseStub(handle, 1), oxa::sOk);
  }

  // The request of the client's last call, cut at every length and with each byte
  // garbled, sent to the stub of real under the same method number: a cut request does not
  // reach the real object, and a garbled one is either refused or served, never a crash.
  //
  // A request that ends with a GUID (alone or as the last element of a vector of GUIDs)
  // is the exception: the binary serializer reads a fixed byte array from what is left of
  // a short message and lets the message end there, so a cut inside that last GUID is
  // served with the GUID's missing bytes zero. Such cuts (trailingGuid) are only checked
  // not to crash.
  template <class I>
  void ExpectDamagedRequestsHandled(I* real, const CallLog& log, bool trailingGuid = false) {
    const std::vector<std::uint8_t> request = client.lastArguments;
    const std::uint16_t method = client.lastMethod;
    SCOPED_TRACE(testing::Message() << "method " << method);
    ASSERT_GT(request.size(), trailingGuid ? sizeof(oxa::guid_t) : 0u);
    const std::uint64_t handle = server.Export<I>(real);
    const std::size_t before = log.calls.size();
    const std::size_t checked = request.size() - (trailingGuid ? sizeof(oxa::guid_t) : 0);
    for (std::size_t size = 0; size < checked; ++size)
      EXPECT_EQ(InvokeStub(handle, method, request, size), oxa::eRemoteCallFailed) << "cut at " << size;
    EXPECT_EQ(log.calls.size(), before);
    for (std::size_t size = checked; size < request.size(); ++size) {
      const oxa::result_t r = InvokeStub(handle, method, request, size);
      EXPECT_TRUE(r == oxa::sOk || r == oxa::eRemoteCallFailed) << "cut at " << size << " gives " << r;
    }
    for (std::size_t i = 0; i < request.size(); ++i) {
      std::vector<std::uint8_t> garbled = request;
      garbled[i] ^= 0xa5;
      const oxa::result_t r = InvokeStub(handle, method, garbled, garbled.size());
      EXPECT_TRUE(r == oxa::sOk || r == oxa::eRemoteCallFailed) << "byte " << i << " gives " << r;
    }
    EXPECT_EQ(server.registry->ReleaseStub(handle, 1), oxa::sOk);
  }

  RecordingEnd client;
  LinkEnd server;
};

}  // namespace vlt::meta::test
