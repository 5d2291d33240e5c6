#include "oxa/rtl/weak_pair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/object.h"
#include "test_services.h"

namespace {

class IMaster : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x20000011u);
  virtual int Value() = 0;

 protected:
  ~IMaster() = default;
};

class IExtra : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x20000012u);
  virtual int Extra() = 0;

 protected:
  ~IExtra() = default;
};

class ISlave : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x20000013u);

 protected:
  ~ISlave() = default;
};

std::atomic<int> g_mastersDestroyed{0};
std::atomic<int> g_slavesDestroyed{0};

class Master;

class Slave : public ISlave, public oxa::WeakPairSlave<Master>, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<ISlave>;
  ~Slave() { ++g_slavesDestroyed; }
};
using SlaveObject = oxa::Object<Slave, oxa::SimpleObjectFactory>;

class Master : public IMaster, public IExtra, public oxa::ObjectRootEx<oxa::AllocatorProvider> {
 public:
  using interfaces = oxa::interface_list<IMaster, IExtra>;
  explicit Master(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}
  ~Master() { ++g_mastersDestroyed; }
  int Value() override { return 7; }
  int Extra() override { return 8; }
  bool HidesFacet(oxa::iid_t iid) const noexcept { return iid == IExtra::kIid && hideExtra; }
  // Answers ISlave with another object (or refuses it while there is none).
  bool QueryOther(oxa::iid_t iid, void** out, oxa::result_t* result) noexcept {
    if (iid != ISlave::kIid) return false;
    *out = nullptr;
    *result = other ? other->QueryInterface(iid, out) : oxa::eNotFound;
    return true;
  }

  bool hideExtra = false;
  oxa::IObject* other = nullptr;
};
using MasterObject = oxa::WeakPairMaster<Master, SlaveObject, oxa::LocatorObjectFactory>;

class WeakPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_mastersDestroyed = 0;
    g_slavesDestroyed = 0;
    baseline = oxa::detail::ModuleObjectCount();
    locator.Add(oxa::IAllocator::kIid, &allocator);
  }
  void TearDown() override {
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline);
    EXPECT_EQ(allocator.allocations.load(), allocator.frees.load());
  }

  // A linked pair: the slave's own reference goes to the caller.
  void MakePair(SlaveObject** slave, MasterObject** master) {
    ASSERT_EQ(SlaveObject::Create(nullptr, slave), oxa::sOk);
    ASSERT_EQ(MasterObject::Create(&locator, *slave, master), oxa::sOk);
  }

  std::int32_t baseline = 0;
  oxa_test::FakeAllocator allocator;
  oxa_test::FakeLocator locator;
};

TEST_F(WeakPairTest, TheMastersCountLivesInTheSlaveAndTheLastReleaseGivesTheSlaveBack) {
  SlaveObject* slave = nullptr;
  MasterObject* master = nullptr;
  MakePair(&slave, &master);
  EXPECT_EQ(allocator.allocations.load(), 1);  // the master, from the locator's allocator
  EXPECT_EQ(slave->PairCount(), 1);

  EXPECT_EQ(master->AddRef(), 2u);
  EXPECT_EQ(slave->PairCount(), 2);
  {
    auto locked = slave->LockMaster();
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked.get(), static_cast<Master*>(master));
    EXPECT_EQ(slave->PairCount(), 3);
  }
  EXPECT_EQ(slave->PairCount(), 2);
  EXPECT_EQ(master->Release(), 1u);

  // The slave's own count: the test's reference and the master's.
  EXPECT_EQ(slave->AddRef(), 3u);
  EXPECT_EQ(slave->Release(), 2u);

  EXPECT_EQ(master->Release(), 0u);
  EXPECT_EQ(g_mastersDestroyed.load(), 1);
  EXPECT_EQ(allocator.frees.load(), 1);
  // The slave outlives the master, finds it gone and never revives it.
  EXPECT_EQ(g_slavesDestroyed.load(), 0);
  EXPECT_FALSE(slave->LockMaster());
  EXPECT_EQ(slave->PairCount(), 0);
  slave->Release();
  EXPECT_EQ(g_slavesDestroyed.load(), 1);
}

TEST_F(WeakPairTest, QueriesGoThroughThePairCountAndHiddenFacetsAreRefused) {
  SlaveObject* slave = nullptr;
  MasterObject* master = nullptr;
  MakePair(&slave, &master);

  oxa::objptr_t<IExtra> extra;
  ASSERT_EQ(master->QueryInterface(IExtra::kIid, extra.receive()), oxa::sOk);
  EXPECT_EQ(extra->Extra(), 8);
  EXPECT_EQ(slave->PairCount(), 2);
  extra = nullptr;

  master->hideExtra = true;
  void* out = &allocator;
  EXPECT_EQ(master->QueryInterface(IExtra::kIid, &out), oxa::eNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(master->QueryInterface(IExtra::kIid, nullptr), oxa::eInvalidArgument);
  EXPECT_EQ(master->QueryInterface(0x1234u, &out), oxa::eNoInterface);
  oxa::objptr_t<IMaster> primary;
  ASSERT_EQ(master->QueryInterface(0, primary.receive()), oxa::sOk);
  EXPECT_EQ(primary->Value(), 7);
  primary = nullptr;
  EXPECT_EQ(slave->PairCount(), 1);

  master->Release();
  slave->Release();
  EXPECT_EQ(g_mastersDestroyed.load(), 1);
  EXPECT_EQ(g_slavesDestroyed.load(), 1);
}

TEST_F(WeakPairTest, IdsTheMasterAnswersWithAnotherObjectBypassTheListAndThePairCount) {
  SlaveObject* slave = nullptr;
  MasterObject* master = nullptr;
  MakePair(&slave, &master);

  void* out = &allocator;
  EXPECT_EQ(master->QueryInterface(ISlave::kIid, &out), oxa::eNotFound);
  EXPECT_EQ(out, nullptr);

  master->other = static_cast<ISlave*>(slave);
  ASSERT_EQ(master->QueryInterface(ISlave::kIid, &out), oxa::sOk);
  EXPECT_EQ(out, static_cast<void*>(static_cast<ISlave*>(slave)));
  EXPECT_EQ(slave->PairCount(), 1);  // the master was not counted
  EXPECT_EQ(slave->Release(), 2u);   // the slave's own count was
  EXPECT_EQ(master->QueryInterface(ISlave::kIid, nullptr), oxa::eInvalidArgument);
  // Other ids still come from the list.
  oxa::objptr_t<IMaster> primary;
  ASSERT_EQ(master->QueryInterface(IMaster::kIid, primary.receive()), oxa::sOk);
  EXPECT_EQ(primary->Value(), 7);
  primary = nullptr;

  master->Release();
  slave->Release();
  EXPECT_EQ(g_slavesDestroyed.load(), 1);
}

TEST_F(WeakPairTest, ASlaveIsLinkedOnceAndAFailedCreationLeavesItAlone) {
  SlaveObject* slave = nullptr;
  MasterObject* master = nullptr;
  MakePair(&slave, &master);
  MasterObject* second = nullptr;
  EXPECT_EQ(MasterObject::Create(&locator, slave, &second), oxa::eInvalidState);
  EXPECT_EQ(second, nullptr);
  master->Release();
  slave->Release();

  // Without an allocator the master cannot be made; the slave stays unlinked.
  oxa_test::FakeLocator empty;
  SlaveObject* lone = nullptr;
  ASSERT_EQ(SlaveObject::Create(nullptr, &lone), oxa::sOk);
  EXPECT_LT(MasterObject::Create(&empty, lone, &second), 0);
  EXPECT_EQ(lone->PairCount(), 0);
  EXPECT_EQ(lone->Release(), 0u);
}

TEST_F(WeakPairTest, CreateWeakPairLinksThePairOrReleasesItWhenTheLinkFails) {
  struct Case {
    const char* name;
    oxa::result_t linkResult;
  };
  for (const Case& c : {Case{"linked", oxa::sOk}, Case{"link refused", oxa::eInvalidState}}) {
    SCOPED_TRACE(c.name);
    g_mastersDestroyed = 0;
    g_slavesDestroyed = 0;
    MasterObject* master = nullptr;
    SlaveObject* seen = nullptr;
    const oxa::result_t r = oxa::CreateWeakPair<MasterObject, SlaveObject>(
        &locator, &master, [&](MasterObject* m, SlaveObject* s) {
          EXPECT_EQ(s->PairCount(), 1);
          EXPECT_EQ(s->LockMaster().get(), static_cast<Master*>(m));
          seen = s;
          return c.linkResult;
        });
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(r, c.linkResult);
    if (r < 0) {
      EXPECT_EQ(master, nullptr);
    } else {
      ASSERT_NE(master, nullptr);
      EXPECT_EQ(master->Release(), 0u);
    }
    EXPECT_EQ(g_mastersDestroyed.load(), 1);
    EXPECT_EQ(g_slavesDestroyed.load(), 1);
  }
}

// The slave locks the master on other threads while the last reference goes: each lock
// either holds a live master or finds none, and the master is destroyed exactly once.
TEST_F(WeakPairTest, LocksRacingTheLastReleaseNeverReviveTheMaster) {
  for (int round = 0; round < 200; ++round) {
    g_mastersDestroyed = 0;
    SlaveObject* slave = nullptr;
    MasterObject* master = nullptr;
    MakePair(&slave, &master);
    std::atomic<bool> go{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
      threads.emplace_back([&] {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 100; ++i) {
          auto locked = slave->LockMaster();
          if (locked && locked->Value() != 7) ++bad;
        }
      });
    }
    go = true;
    master->Release();
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(g_mastersDestroyed.load(), 1);
    EXPECT_FALSE(slave->LockMaster());
    slave->Release();
  }
}

}  // namespace
