#pragma once

// The entity contexts as their clients reach them: a database context with the library's
// context makers over a vault file in a private folder, unlocked, and its contexts by kind.
// Texts are UTF-8 on the record side, as in the vault's host process.

#include <clocale>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "bl/idatabase_context.h"
#include "database_context_test_support.h"

namespace bl_test {

// A GUID that no entry of a test vault has; last tells several apart.
inline oxa::guid_t UnknownGuid(std::uint8_t last) {
    oxa::guid_t guid;
    guid.data[0] = 0x5a;
    guid.data[15] = last;
    return guid;
}

class DatabaseContextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        m_locator.ServeTimer(&m_timer);
        m_faces = MakeContext(&m_locator);
        m_faces.impl->SetDatabasePath(Utf16(m_folder.File("vault.db")));
        ASSERT_EQ(m_faces.impl->Unlock(Password("pw")), vlt::bl::database_unlocking_result::Unlocked);
    }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

    vlt::bl::IDatabaseContext& Context() { return *m_faces.context; }
    void Begin() { ASSERT_EQ(Context().BeginTransaction(), 0); }
    void Commit() { ASSERT_EQ(Context().Commit(), 0); }
    void Rollback() { ASSERT_EQ(Context().Rollback(), 0); }
    // Locks the vault: the contexts then reach no data.
    void Lock() { ASSERT_TRUE(m_faces.impl->TryLock()); }
    // Runs action on the vault's data-access object (outside a transaction).
    void OnVault(const std::function<void(const DaoPtr&)>& action) {
        m_faces.impl->GetDaoProvider()->ExecuteAction(action);
    }

    // The context that getter (an IDatabaseContext getter) hands out.
    template <class I>
    oxa::objptr_t<I> Get(oxa::result_t (vlt::bl::IDatabaseContext::*getter)(I**)) {
        oxa::objptr_t<I> context;
        EXPECT_EQ((Context().*getter)(context.receive_typed()), 0);
        return context;
    }

    vault_test::TempFolder m_folder;
    // The locator outlives the timer, whose queued notifications still refer to it.
    ContextLocator m_locator;
    QueueTimer m_timer;
    ContextFaces m_faces;
};

}  // namespace bl_test
