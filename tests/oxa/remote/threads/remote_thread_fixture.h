// The thread services of the remoting tests: the thread-source fixture's locator with a
// real thread manager behind it (its IThreadPoolFactory makes the queues' pools), and
// shared pools made on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "oxa/ishutdown.h"
#include "oxa/ithread_pool2.h"
#include "oxa/thread_manager_settings.h"
#include "oxa/thread_pool_settings.h"
#include "thread_manager.h"
#include "threadpool_fixture.h"

namespace oxa::remoting::testing {

using threadpool::testing::BlockingTask;
using threadpool::testing::CountingTask;
using threadpool::testing::Gate;
using threadpool::testing::Task;
using threadpool::testing::WaitUntil;

class ThreadServices {
 public:
  ThreadServices() {
    Object<threadpool::ThreadManager, LocatorObjectFactory>* manager = nullptr;
    EXPECT_EQ(CreateObject(&locator, &manager), sOk);
    ThreadManagerSettings settings{64, 60000};
    EXPECT_EQ(manager->Init(&settings), sOk);
    m_manager = objptr_t<IThreadManager>::adopt(manager);
    locator.manager = m_manager.get();
  }
  ~ThreadServices() {
    locator.manager = nullptr;
    objptr_t<IShutdown> shutdown;
    if (m_manager->QueryInterface(iid_of<IShutdown>, shutdown.receive()) == sOk) shutdown->Shutdown();
  }

  // A pool as a server shares it among its connections.
  objptr_t<IThreadPool2> MakePool(std::uint32_t threads, std::uint32_t length = 0xffffffffu) {
    objptr_t<IThreadPoolFactory> factory;
    EXPECT_EQ(locator.GetInterface(iid_of<IThreadPoolFactory>, 0, factory.receive()), sOk);
    ThreadPoolSettings settings{0, threads, length, 60000, false};
    objptr_t<IThreadPool2> pool;
    EXPECT_EQ(factory->CreateThreadPool(&settings, nullptr, pool.receive_typed()), sOk);
    return pool;
  }

  threadpool::testing::FakeLocator locator;

 private:
  objptr_t<IThreadManager> m_manager;
};

}  // namespace oxa::remoting::testing
