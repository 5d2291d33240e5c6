#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "data_folder_environment.h"
#include "fake_locator.h"
#include "named_rw_lock.h"
#include "oxa/isync_factory.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/posix_result.h"
#include "sync_factory.h"

namespace oxa {
namespace {

constexpr const char* kLockName = "vault";
constexpr const char16_t* kLockName16 = u"vault";

// Tries to take the file's lock through a descriptor of its own, without waiting:
// 0 when it could be taken (and gives it back), else the lock-mapped errno.
result_t Probe(const std::string& path, int operation) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return posix::ResultFromErrno(errno);
  result_t r = sOk;
  if (::flock(fd, operation | LOCK_NB) != 0) r = posix::LockResultFromErrno(errno);
  ::close(fd);
  return r;
}

// EWOULDBLOCK is EAGAIN: the lock is held elsewhere.
constexpr result_t kHeldElsewhere = eInsufficientResources;

class NamedRWLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path.empty());
    locator.fixedEnvironment.folder = folder.path;
    using FactoryObject = Object<services::SyncFactory, LocatorObjectFactory>;
    FactoryObject* object = nullptr;
    ASSERT_EQ(FactoryObject::Create(&locator, &object), sOk);
    factory = objptr_t<ISyncFactory>::adopt(object);
  }

  objptr_t<IRWLock> Create(const char16_t* name = kLockName16) {
    objptr_t<IRWLock> lock;
    EXPECT_EQ(factory->CreateRWLock(name, lock.receive_typed()), sOk);
    return lock;
  }

  std::string LockPath(const char* name = kLockName) const { return folder.path + "/oxa_lock_" + name; }

  test::TempFolder folder;
  test::FakeLocator locator;
  objptr_t<ISyncFactory> factory;
};

// The lock file is "oxa_lock_" and the name in the data folder, with or without a final
// "/" on the folder, and it is private to the user whatever the umask.
TEST_F(NamedRWLockTest, LockFileIsPrivateAndNamedInDataFolder) {
  for (const std::string& data : {folder.path, folder.path + "/"}) {
    SCOPED_TRACE(data);
    locator.fixedEnvironment.folder = data;
    const mode_t old = ::umask(0);
    objptr_t<IRWLock> lock = Create(u"a.b-c");
    ::umask(old);
    ASSERT_TRUE(lock);
    struct stat st;
    ASSERT_EQ(::stat(LockPath("a.b-c").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(folder.EntryCount(), 1);
  }
  // The file outlives its lock objects.
  struct stat st;
  EXPECT_EQ(::stat(LockPath("a.b-c").c_str(), &st), 0);
}

// Names that would leave the data folder, or name it, are refused before anything is
// created.
TEST_F(NamedRWLockTest, BadNamesAreRejected) {
  const char16_t* names[] = {nullptr, u"", u"/", u"a/b", u"..", u"../x", u"x/..", u"a..b", u"/etc/passwd"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(::testing::Message() << "case " << i);
    const char16_t* name = names[i];
    IRWLock* lock = reinterpret_cast<IRWLock*>(&locator);
    EXPECT_EQ(factory->CreateRWLock(name, &lock), eInvalidArgument);
    EXPECT_EQ(lock, nullptr);
  }
  EXPECT_EQ(folder.EntryCount(), 0);
  EXPECT_EQ(locator.allocator.live.load(), 1);  // only the factory
  EXPECT_EQ(factory->CreateRWLock(kLockName16, nullptr), eInvalidArgument);
}

// Each failing step of opening gives its own code and no lock.
TEST_F(NamedRWLockTest, OpenFailuresGiveTheStepsCode) {
  const std::string missing = folder.path + "/missing";
  const struct {
    const char* what;
    bool hasEnvironment;
    result_t expandResult;
    std::string data;
    result_t expected;
  } cases[] = {
      {"no environment", false, sOk, folder.path, eNoInterface},
      {"expansion fails", true, eNotFound, folder.path, eNotFound},
      {"folder missing", true, sOk, missing, eFileNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    locator.environment = c.hasEnvironment ? &locator.fixedEnvironment : nullptr;
    locator.fixedEnvironment.result = c.expandResult;
    locator.fixedEnvironment.folder = c.data;
    IRWLock* lock = nullptr;
    EXPECT_EQ(factory->CreateRWLock(kLockName16, &lock), c.expected);
    EXPECT_EQ(lock, nullptr);
    EXPECT_EQ(locator.allocator.live.load(), 1);
  }

  locator.environment = &locator.fixedEnvironment;
  locator.fixedEnvironment.result = sOk;
  locator.fixedEnvironment.folder = folder.path;
  locator.allocator.failAllocate = true;
  IRWLock* lock = nullptr;
  EXPECT_EQ(factory->CreateRWLock(kLockName16, &lock), eOutOfMemory);
  EXPECT_EQ(lock, nullptr);
  locator.allocator.failAllocate = false;
  EXPECT_EQ(folder.EntryCount(), 0);
}

TEST_F(NamedRWLockTest, FactoryAndLockAnswerTheirInterfacesOnly) {
  void* facet = &facet;
  EXPECT_EQ(factory->QueryInterface(iid_of<IRWLock>, &facet), eNoInterface);
  EXPECT_EQ(facet, nullptr);
  objptr_t<IRWLock> lock = Create();
  EXPECT_EQ(lock->QueryInterface(iid_of<ISyncFactory>, &facet), eNoInterface);
  EXPECT_EQ(lock->QueryInterface(0, &facet), sOk);
  EXPECT_EQ(facet, lock.get());
  lock->Release();
}

TEST_F(NamedRWLockTest, TryOperationsAreNotProvidedAndLeaveTheLockAlone) {
  objptr_t<IRWLock> lock = Create();
  EXPECT_EQ(lock->TryLockRead(), eNotImplemented);
  EXPECT_EQ(lock->TryLockWrite(), eNotImplemented);
  EXPECT_EQ(Probe(LockPath(), LOCK_EX), sOk);
  EXPECT_EQ(lock->Unlock(), eNotLocked);
}

// Readers of one object share one shared lock: it goes with the last Unlock.
TEST_F(NamedRWLockTest, ReadLocksAreCounted) {
  objptr_t<IRWLock> lock = Create();
  ASSERT_EQ(lock->LockRead(), sOk);
  ASSERT_EQ(lock->LockRead(), sOk);
  EXPECT_EQ(Probe(LockPath(), LOCK_EX), kHeldElsewhere);
  EXPECT_EQ(Probe(LockPath(), LOCK_SH), sOk);
  ASSERT_EQ(lock->Unlock(), sOk);
  EXPECT_EQ(Probe(LockPath(), LOCK_EX), kHeldElsewhere);
  ASSERT_EQ(lock->Unlock(), sOk);
  EXPECT_EQ(Probe(LockPath(), LOCK_EX), sOk);
}

// An Unlock without a lock is refused and does not upset the count: the next LockRead
// still takes the file lock.
TEST_F(NamedRWLockTest, StrayUnlockIsRefused) {
  objptr_t<IRWLock> lock = Create();
  EXPECT_EQ(lock->Unlock(), eNotLocked);
  ASSERT_EQ(lock->LockRead(), sOk);
  EXPECT_EQ(Probe(LockPath(), LOCK_EX), kHeldElsewhere);
  ASSERT_EQ(lock->Unlock(), sOk);
  EXPECT_EQ(lock->Unlock(), eNotLocked);
  EXPECT_EQ(Probe(LockPath(), LOCK_EX), sOk);
}

TEST_F(NamedRWLockTest, WriteLockIsExclusive) {
  objptr_t<IRWLock> lock = Create();
  ASSERT_EQ(lock->LockWrite(), sOk);
  EXPECT_EQ(Probe(LockPath(), LOCK_SH), kHeldElsewhere);
  ASSERT_EQ(lock->Unlock(), sOk);
  EXPECT_EQ(Probe(LockPath(), LOCK_SH), sOk);
  // Read and write may follow each other on one object.
  ASSERT_EQ(lock->LockRead(), sOk);
  ASSERT_EQ(lock->Unlock(), sOk);
  ASSERT_EQ(lock->LockWrite(), sOk);
  ASSERT_EQ(lock->Unlock(), sOk);
  EXPECT_EQ(Probe(LockPath(), LOCK_EX), sOk);
}

// Runs locker on another thread while this thread holds a lock; locker must not get its
// lock before this thread has marked the release. The pause only gives a faulty lock the
// chance to let the other thread through early; the outcome does not depend on it.
void ExpectBlockedUntilRelease(IRWLock* held, const std::function<result_t()>& locker,
                               const std::function<result_t()>& unlocker) {
  std::atomic<bool> released{false};
  std::atomic<bool> sawRelease{false};
  std::thread other([&] {
    EXPECT_EQ(locker(), sOk);
    sawRelease = released.load();
    EXPECT_EQ(unlocker(), sOk);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  released = true;
  EXPECT_EQ(held->Unlock(), sOk);
  other.join();
  EXPECT_TRUE(sawRelease.load());
}

// Across objects of one name: a reader waits for the writer, a writer for the reader.
TEST_F(NamedRWLockTest, ObjectsOfOneNameExcludeAcrossThreads) {
  objptr_t<IRWLock> first = Create();
  objptr_t<IRWLock> second = Create();

  ASSERT_EQ(first->LockWrite(), sOk);
  ExpectBlockedUntilRelease(first.get(), [&] { return second->LockRead(); }, [&] { return second->Unlock(); });

  ASSERT_EQ(first->LockRead(), sOk);
  ExpectBlockedUntilRelease(first.get(), [&] { return second->LockWrite(); }, [&] { return second->Unlock(); });

  ASSERT_EQ(first->LockWrite(), sOk);
  ExpectBlockedUntilRelease(first.get(), [&] { return second->LockWrite(); }, [&] { return second->Unlock(); });

  // Readers of different objects share.
  ASSERT_EQ(first->LockRead(), sOk);
  ASSERT_EQ(second->LockRead(), sOk);
  EXPECT_EQ(second->Unlock(), sOk);
  EXPECT_EQ(first->Unlock(), sOk);
}

// Inside one object: threads share the read lock, and a writer waits for the readers.
TEST_F(NamedRWLockTest, ThreadsOfOneObject) {
  objptr_t<IRWLock> lock = Create();
  ASSERT_EQ(lock->LockRead(), sOk);
  std::thread reader([&] {
    EXPECT_EQ(lock->LockRead(), sOk);
    EXPECT_EQ(lock->Unlock(), sOk);
  });
  reader.join();
  ExpectBlockedUntilRelease(lock.get(), [&] { return lock->LockWrite(); }, [&] { return lock->Unlock(); });

  ASSERT_EQ(lock->LockWrite(), sOk);
  ExpectBlockedUntilRelease(lock.get(), [&] { return lock->LockRead(); }, [&] { return lock->Unlock(); });
  EXPECT_EQ(Probe(LockPath(), LOCK_EX), sOk);
}

// With the framework's own environment the lock file lands in the folder it resolves,
// which it creates when missing.
TEST_F(NamedRWLockTest, WorksWithTheDataFolderEnvironment) {
  const std::string data = folder.path + "/user/data";
  const std::u16string data16(data.begin(), data.end());
  using EnvironmentObject = Object<services::DataFolderEnvironment, LocatorObjectFactory>;
  EnvironmentObject* environment = nullptr;
  ASSERT_EQ(EnvironmentObject::Create(&locator, &environment, data16.c_str()), sOk);
  locator.environment = environment;
  {
    objptr_t<IRWLock> lock = Create();
    ASSERT_TRUE(lock);
    ASSERT_EQ(lock->LockWrite(), sOk);
    EXPECT_EQ(Probe(data + "/oxa_lock_vault", LOCK_SH), kHeldElsewhere);
    EXPECT_EQ(lock->Unlock(), sOk);
  }
  locator.environment = &locator.fixedEnvironment;
  environment->Release();
}

// A writer in another process keeps this process's reader out until it unlocks.
TEST_F(NamedRWLockTest, ExcludesAcrossProcesses) {
  int toChild[2];
  int toParent[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(toParent), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(toChild[1]);
    ::close(toParent[0]);
    int status = 1;
    {
      objptr_t<IRWLock> lock;
      char byte = 0;
      if (factory->CreateRWLock(kLockName16, lock.receive_typed()) == sOk && lock->LockWrite() == sOk &&
          ::write(toParent[1], "L", 1) == 1 && ::read(toChild[0], &byte, 1) == 1) {
        ::usleep(50 * 1000);
        // Marked before the unlock: the parent must find it once its LockRead returns.
        if (::write(toParent[1], "U", 1) == 1 && lock->Unlock() == sOk) status = 0;
      }
    }
    ::_exit(status);
  }
  ::close(toChild[0]);
  ::close(toParent[1]);

  char byte = 0;
  ASSERT_EQ(::read(toParent[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'L');
  EXPECT_EQ(Probe(LockPath(), LOCK_SH), kHeldElsewhere);

  objptr_t<IRWLock> lock = Create();
  ASSERT_EQ(::write(toChild[1], "G", 1), 1);
  ASSERT_EQ(lock->LockRead(), sOk);
  pollfd pfd{toParent[0], POLLIN, 0};
  EXPECT_EQ(::poll(&pfd, 1, 0), 1);
  ASSERT_EQ(::read(toParent[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'U');
  EXPECT_EQ(lock->Unlock(), sOk);

  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ::close(toChild[1]);
  ::close(toParent[0]);
}

}  // namespace
}  // namespace oxa
