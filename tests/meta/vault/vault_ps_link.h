// Two remoting processes of a vault proxy/stub test joined by the in-process link of the
// remoting tests: both know the vault structures that travel and the proxy/stub factories
// that the module's own registry object makes from its registration table. The client end (RecordingEnd of the entity-context tests) keeps the arguments of
// the last call it sent, so that a test can hand them, cut or garbled, to a stub directly.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "bl/inimb_registration.h"
#include "loopback_link.h"
#include "oxa/iobject_factory.h"
#include "oxa/ipsfactory_registry2.h"
#include "vault_context_link.h"
#include "vlt_meta_class_ids.h"

namespace vlt::meta::test {

// ClientEnd is the client's link end: RecordingEnd by default; a test that calls from
// several threads at once takes the plain LinkEnd, which records nothing.
template <class ClientEnd>
class BasicVaultLink {
public:
    // Both ends know the proxy/stub factories that the module's registry object
    // (VltBlMetaInfoProxyStubFactories) makes for the interfaces iids.
    explicit BasicVaultLink(std::initializer_list<oxa::iid_t> iids) : client({}), server({}) {
        oxa::remote_test::LinkEnd::Link(client, server);
        for (oxa::remote_test::LinkEnd* end : {static_cast<oxa::remote_test::LinkEnd*>(&client), &server}) {
            end->process.Describe(oxa::GetSerDescriptor<vlt::bl::UnregisterOptions>());
            Share(*end, iids);
        }
    }

    // A proxy in the client of object, served by the server as I.
    template <class I>
    oxa::objptr_t<I> Connect(I* object) {
        return client.template ImportFrom<I>(server, object);
    }

    // The server's stub of object as I. The export ends at once: the stub lives on through
    // the reference returned, which must go before object does.
    template <class I>
    oxa::objptr_t<oxa::IObjectStub2> StubOf(I* object) {
        const std::uint64_t handle = server.Export<I>(object);
        oxa::objptr_t<oxa::IObjectStub2> stub;
        EXPECT_EQ(server.registry->GetStub(handle, stub.receive_typed()), oxa::sOk);
        EXPECT_EQ(server.registry->ReleaseStub(handle, 1), oxa::sOk);
        return stub;
    }

    // Calls stub with method and the bytes of request, as a call from the client; the stub's
    // answer.
    oxa::result_t Invoke(oxa::IObjectStub2* stub, std::uint32_t method, const std::vector<std::uint8_t>& request) {
        static const std::uint8_t kNothing = 0;
        oxa::remote_test::CallContext context(static_cast<oxa::IORPCConnection*>(&server));
        oxa::types::byte_vector_t reply;
        return stub->Invoke(method, request.empty() ? &kNothing : request.data(),
                            static_cast<std::uint32_t>(request.size()), reply, &context);
    }

    // The arguments of the client's last call (of a method with inputs), cut at every length
    // and with each byte garbled, handed to the stub of served under the same method number:
    // a cut request never reaches served (calls counts what reached it), a garbled one is
    // refused or served, and nothing crashes.
    template <class I>
    void ExpectDamagedRequestsHandled(I* served, const std::function<int()>& calls) {
        const std::vector<std::uint8_t> request = client.lastArguments;
        const std::uint16_t method = client.lastMethod;
        SCOPED_TRACE(testing::Message() << "method " << method << ", " << testing::PrintToString(request));
        ASSERT_FALSE(request.empty());
        const oxa::objptr_t<oxa::IObjectStub2> stub = StubOf<I>(served);
        const int before = calls();
        for (std::size_t size = 0; size < request.size(); ++size) {
            const std::vector<std::uint8_t> cut(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_EQ(Invoke(stub.get(), method, cut), oxa::eRemoteCallFailed) << "cut at " << size;
        }
        EXPECT_EQ(calls(), before);
        for (std::size_t i = 0; i < request.size(); ++i) {
            std::vector<std::uint8_t> garbled = request;
            garbled[i] ^= 0xa5;
            const oxa::result_t r = Invoke(stub.get(), method, garbled);
            EXPECT_TRUE(r >= 0 || r == oxa::eRemoteCallFailed) << "byte " << i << " gives " << r;
        }
    }

    ClientEnd client;
    oxa::remote_test::LinkEnd server;

private:
    // Makes the module's registry object in end's process, as a host adds it to its own, and
    // registers its factory of each of iids in end's registry.
    void Share(oxa::remote_test::LinkEnd& end, std::initializer_list<oxa::iid_t> iids) {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        ASSERT_EQ(GetModuleObjectFactory(&end.process.locator, kClsidVltBlMetaInfoProxyStubFactories,
                                         factory.receive_typed()),
                  oxa::sOk);
        oxa::objptr_t<oxa::IPSFactoryRegistry2> module;
        ASSERT_EQ(factory->CreateInstance(&end.process.locator, oxa::iid_of<oxa::IPSFactoryRegistry2>,
                                          reinterpret_cast<void**>(module.receive_typed())),
                  oxa::sOk);
        oxa::objptr_t<oxa::IPSFactoryRegistry> own;
        ASSERT_EQ(end.process.locator.GetInterface(oxa::iid_of<oxa::IPSFactoryRegistry>, 0, own.receive()), oxa::sOk);
        for (const oxa::iid_t iid : iids) {
            SCOPED_TRACE(testing::Message() << "interface 0x" << std::hex << iid);
            oxa::objptr_t<oxa::IPSFactory> made;
            ASSERT_EQ(module->GetFactory(iid, made.receive_typed()), oxa::sOk);
            EXPECT_EQ(own->RegisterFactory(iid, made.get()), oxa::sOk);
        }
    }
};

using VaultLink = BasicVaultLink<RecordingEnd>;

}  // namespace vlt::meta::test
