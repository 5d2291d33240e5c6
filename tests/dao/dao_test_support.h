#pragma once

// Helpers shared by the data-access object tests: a vault opened through the data-access
// factory in a private folder, and sinks that record the lock, data-changed and entity
// events they hear.

#include <mutex>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/crypto_providers.h"
#include "dao/create_dao.h"
#include "dao/dao_events.h"
#include "dao/idao.h"
#include "dao/ievents.h"
#include "vault_test_support.h"

namespace dao_test {

inline boost::shared_ptr<vlt::dao::IDao> OpenDao(const std::string& path, const std::string& password) {
    return vlt::dao::CreateDao(vlt::crypto::GetCryptoProvider(), vlt::crypto::GetPasswordBasedCryptoProvider(),
                               vlt::crypto::GetHMACProvider(), vault_test::Secret(password), path);
}

inline boost::shared_ptr<vlt::dao::IDao> OpenDaoWithToken(const std::string& path,
                                                          const boost::shared_ptr<vlt::dao::IToken>& token) {
    return vlt::dao::CreateDaoWithToken(vlt::crypto::GetCryptoProvider(),
                                        vlt::crypto::GetPasswordBasedCryptoProvider(), vlt::crypto::GetHMACProvider(),
                                        token, path);
}

// Records what it hears as text: "locked <dao>" / "unlocked <dao>", where <dao> is the
// name given to the data-access object in names (by address), "?" for any other.
class LockSink : public vlt::dao::IDaoLockEvents {
public:
    struct Named {
        const vlt::dao::IDaoLock* dao;
        std::string name;
    };
    explicit LockSink(std::vector<Named> names = {}) : m_names(std::move(names)) {}

    void OnDaoLocked(const boost::shared_ptr<vlt::dao::IDaoLock>& dao) override { Record("locked ", dao); }
    void OnDaoUnlocked(const boost::shared_ptr<vlt::dao::IDaoLock>& dao) override { Record("unlocked ", dao); }

    std::vector<std::string> Heard() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_heard;
    }

private:
    void Record(const std::string& what, const boost::shared_ptr<vlt::dao::IDaoLock>& dao) {
        std::string name = "?";
        for (const Named& named : m_names) {
            if (named.dao == dao.get()) name = named.name;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_heard.push_back(what + name);
    }

    std::vector<Named> m_names;
    std::mutex m_mutex;
    std::vector<std::string> m_heard;
};

// Records "begin" and "changed" as the data-changed list delivers them.
class DataChangedSink : public vlt::dao::IDaoDataChangedEvents {
public:
    void OnDataChangeBegin() override { m_heard.push_back("begin"); }
    void OnDataChanged() override { m_heard.push_back("changed"); }

    std::vector<std::string> m_heard;
};

// Records "added", "changed" and "deleted" for the entities of kind X it hears about.
template <typename X>
class EntitySink : public vlt::dao::IEvents<X> {
public:
    void OnAdded(boost::shared_ptr<X>) override { m_heard.push_back("added"); }
    void OnChanged(boost::shared_ptr<X>) override { m_heard.push_back("changed"); }
    void OnDeleted(boost::shared_ptr<X>) override { m_heard.push_back("deleted"); }

    std::vector<std::string> m_heard;
};

}  // namespace dao_test
