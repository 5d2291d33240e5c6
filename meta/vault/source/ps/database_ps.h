// Proxy and stub of the vault as a whole (IDatabase): the file path in, the availability
// and the unlocking state in-out as 32-bit values, the master password in as a byte vector,
// the unlocking result in-out through its descriptor, and the database and synchronization
// contexts out as objects.
//
// The master password travels only towards the vault. Its stub-side copy lives in a
// vector of the locked, wiped-on-release allocator of the vault's secrets; the proxy's
// request and reply buffers come from locked memory too (LockedCallAllocator) and are wiped
// when freed. Neither side traces it.
#pragma once

#include "bl/idatabase.h"
#include "crypto/impl/buffer.h"
#include "oxa/remoting/argument_records.h"
#include "oxa/remoting/marshalling.h"
#include "oxa/remoting/proxy_base.h"
#include "oxa/remoting/stub_base.h"
#include "oxa/rtl/ser_obj_descriptor.h"

namespace oxa::remoting {

// The master password travels as a vector of char (its UTF-8 bytes, no terminator).
template <>
struct argument_type_traits<vlt::crypto::SafeString8_t> {
    static constexpr const SerVectorHelper* helper = &SerVectorHelperImpl<vlt::crypto::SafeString8_t>::instance;
    static constexpr ArgumentTypeRecord record = {sertype::kSInt8, argflag::kVectorByReference, 16, helper};
};

}  // namespace oxa::remoting

namespace vlt::bl::IDatabase_PSDeclarations {
using namespace oxa::remoting;
using Password = InScalar<vlt::crypto::SafeString8_t>;
using Availability = database_availability::Type;
using State = unlocking_state::Type;

class IDatabase_Proxy : public ProxyFor<IDatabase> {
public:
    oxa::result_t Initialize(const oxa::string16_t& path) override {
        return CallMethod<0, InScalar<oxa::string16_t>>(path);
    }
    oxa::result_t GetDatabaseAvailability(Availability& availability) override {
        return CallMethod<1, InOutScalar<Availability>>(availability);
    }
    oxa::result_t Lock() override { return CallMethod<2>(); }
    oxa::result_t Unlock(const vlt::crypto::SafeString8_t& password, UnlockingResult& result) override {
        return CallMethod<3, Password, InOutStruct<UnlockingResult>>(password, result);
    }
    oxa::result_t GetDatabaseUnlockingState(State& state) override {
        return CallMethod<4, InOutScalar<State>>(state);
    }
    oxa::result_t ChangePassword(const vlt::crypto::SafeString8_t& newPassword) override {
        return CallMethod<5, Password>(newPassword);
    }
    oxa::result_t CheckLocalDatabasePassword(const vlt::crypto::SafeString8_t& password) override {
        return CallMethod<6, Password>(password);
    }
    oxa::result_t OverwriteLocalDatabase() override { return CallMethod<7>(); }
    oxa::result_t OverwriteCloudDatabase() override { return CallMethod<8>(); }
    oxa::result_t RecreateDatabases(const vlt::crypto::SafeString8_t& newPassword) override {
        return CallMethod<9, Password>(newPassword);
    }
    oxa::result_t GetDatabaseContext(IDatabaseContext** context) override {
        return CallMethod<10, OutObject<IDatabaseContext>>(context);
    }
    oxa::result_t GetSynchronizationContext(ISynchronizationContext** context) override {
        return CallMethod<11, OutObject<ISynchronizationContext>>(context);
    }
};

class IDatabase_Stub : public StubBase<IDatabase, NoController<IDatabase>> {
public:
    using methods = MethodList<Method<&IDatabase::Initialize, InScalar<oxa::string16_t>>,
                               Method<&IDatabase::GetDatabaseAvailability, InOutScalar<Availability>>,
                               Method<&IDatabase::Lock>,
                               Method<&IDatabase::Unlock, Password, InOutStruct<UnlockingResult>>,
                               Method<&IDatabase::GetDatabaseUnlockingState, InOutScalar<State>>,
                               Method<&IDatabase::ChangePassword, Password>,
                               Method<&IDatabase::CheckLocalDatabasePassword, Password>,
                               Method<&IDatabase::OverwriteLocalDatabase>,
                               Method<&IDatabase::OverwriteCloudDatabase>,
                               Method<&IDatabase::RecreateDatabases, Password>,
                               Method<&IDatabase::GetDatabaseContext, OutObject<IDatabaseContext>>,
                               Method<&IDatabase::GetSynchronizationContext, OutObject<ISynchronizationContext>>>;
};

}  // namespace vlt::bl::IDatabase_PSDeclarations
