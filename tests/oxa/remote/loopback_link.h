// Two remoting processes in one test joined by an in-process link: each end is a
// connection with its own stub registry (handles from a generator started at 2, as a
// connection starts it), and its SendReceive hands the call request to the other end,
// which serves it the way the send-receive stub does: the stub of the handle is invoked
// with a context that answers the serving end's connection and registry; a failure comes
// back as the transport's error reply does (remoting codes unchanged, others 0x80020224).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "oxa/iorpc_connection.h"
#include "oxa/remoting/call_messages.h"
#include "oxa/remoting/ps_factory.h"
#include "oxa/remoting/sequence_generator.h"
#include "connection_doubles.h"
#include "remoting_process.h"
#include "standalone_ps_factory_registry.h"
#include "stub_registry.h"

namespace oxa::remote_test {

// A process of the test: its services, its proxy/stub factory registry with the factories
// of the given tables, and one end of a link.
class LinkEnd : public oxa::test::Counted<IORPCConnection> {
 public:
  explicit LinkEnd(std::initializer_list<const remoting::PSCreatorTable*> tables) {
    Object<PSFactoryRegistry, LocatorObjectFactory>* factories = nullptr;
    Object<PSFactoryRegistry, LocatorObjectFactory>::Create(&process.locator, &factories);
    m_factories = objptr_t<IPSFactoryRegistry>::adopt(factories);
    process.locator.services.push_back({iid_of<IPSFactoryRegistry>, m_factories.get()});
    for (const remoting::PSCreatorTable* table : tables) {
      objptr_t<IPSFactory> factory;
      remoting::CreatePSFactory(&process.locator, *table, factory.receive_typed());
      m_factories->RegisterFactory(table->iid, factory.get());
    }
    Object<remoting::SequenceGenerator, SimpleObjectFactory>* generator = nullptr;
    Object<remoting::SequenceGenerator, SimpleObjectFactory>::Create(nullptr, &generator);
    generator->SetCounter(2, 0);
    m_generator = objptr_t<remoting::ISequenceGenerator>::adopt(generator);
    remoting::StubRegistry* registry = nullptr;
    remoting::CreateStubRegistry(&process.locator, m_generator.get(), &registry);
    this->registry = registry;
  }
  ~LinkEnd() {
    if (registry) {
      registry->Shutdown(eConnectionClosing);
      static_cast<remoting::IStubRegistry2*>(registry)->Release();
    }
  }

  // Joins two ends both ways.
  static void Link(LinkEnd& a, LinkEnd& b) {
    a.peer = &b;
    b.peer = &a;
  }

  result_t QueryInterface(iid_t iid, void** out) override {
    if (iid == iid_of<remoting::IStubRegistry2> || iid == 0) {
      registry->AddRef();
      *out = static_cast<remoting::IStubRegistry2*>(registry);
      return sOk;
    }
    return Counted<IORPCConnection>::QueryInterface(iid, out);
  }

  result_t Initialize(ISyncConnection*) override { return eNotImplemented; }
  result_t GetRemoteServiceLocator(IServiceLocator**) override { return eNotImplemented; }
  result_t SendReceive(std::uint64_t handle, std::uint16_t methodId, std::uint32_t length, const void* arguments,
                       types::byte_vector_t& reply) override {
    if (closed) return eConnectionClosing;
    types::byte_vector_t request;
    const result_t r = remoting::BuildCallRequest(handle, methodId, arguments, length, request);
    if (r < 0) return r;
    ++callsSent;
    return Deliver(request.data(), request.size(), reply);
  }
  result_t ReleaseRemoteObject(std::uint64_t handle, std::uint32_t count) override {
    if (closed) return eConnectionClosing;
    {
      std::lock_guard<std::mutex> lock(mutex);
      releasesSent.push_back({handle, count});
    }
    std::uint8_t request[remoting::kReleaseRequestSize];
    remoting::WriteReleaseRequest(request, handle, count);
    types::byte_vector_t reply;
    return Deliver(request, sizeof request, reply);
  }
  // Carries one request payload to the peer and its answer back.
  virtual result_t Deliver(const std::uint8_t* request, std::uint32_t size, types::byte_vector_t& reply) {
    return peer ? peer->Serve(request, size, reply) : eConnectionClosing;
  }
  result_t Close() override {
    closed = true;
    registry->Shutdown(eConnectionClosing);
    return sOk;
  }

  // Serves one request payload of the peer, as the send-receive stub does.
  result_t Serve(const std::uint8_t* payload, std::uint32_t size, types::byte_vector_t& reply) {
    remoting::RemoteRequest request;
    result_t r = remoting::ParseRequest(payload, size, &request);
    if (r < 0) return Transported(r);
    if (request.kind == remoting::kReleaseRequestKind) {
      registry->ReleaseStub(request.handle, request.count);
      return sOk;
    }
    objptr_t<IObjectStub2> stub;
    r = registry->GetStub(request.handle, stub.receive_typed());
    if (r < 0) return Transported(r);
    CallContext context(static_cast<IORPCConnection*>(this));
    r = stub->Invoke(request.methodId, request.arguments, request.argumentsLength, reply, &context);
    if (r < 0) reply.clear();
    return Transported(r);
  }

  // What the caller's exchange reports for the serving side's result.
  static result_t Transported(result_t r) {
    if (r >= 0) return sOk;
    return FacilityOf(r) == 2 ? r : eRemoteCallFailed;
  }

  // The handle under which this process exports object as interface I.
  template <class I>
  std::uint64_t Export(I* object) {
    std::uint64_t handle = 0;
    EXPECT_EQ(registry->RegisterStub(iid_of<I>, object, &handle), sOk);
    return handle;
  }
  // A proxy of the peer's handle.
  template <class I>
  I* Import(std::uint64_t handle) {
    void* proxy = nullptr;
    EXPECT_EQ(registry->CreateProxy(handle, this, iid_of<I>, &proxy), sOk);
    return static_cast<I*>(proxy);
  }

  // A proxy here of object, exported by the peer end server as I.
  template <class I>
  objptr_t<I> ImportFrom(LinkEnd& server, I* object) {
    return objptr_t<I>::adopt(Import<I>(server.Export<I>(object)));
  }

  std::vector<std::pair<std::uint64_t, std::uint32_t>> Releases() {
    std::lock_guard<std::mutex> lock(mutex);
    return releasesSent;
  }

  RemotingProcess process;
  remoting::StubRegistry* registry = nullptr;
  LinkEnd* peer = nullptr;
  bool closed = false;
  std::atomic<int> callsSent{0};
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> releasesSent;

 private:
  objptr_t<IPSFactoryRegistry> m_factories;
  objptr_t<remoting::ISequenceGenerator> m_generator;
};

}  // namespace oxa::remote_test
