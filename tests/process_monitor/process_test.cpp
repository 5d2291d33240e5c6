// Process objects and the enumerator over a captured list of applications.
#include "process_monitor/src/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/text_conversion.h"
#include "process_monitor/src/process_enumerator.h"
#include "support/service_locator.h"

namespace vlt {
namespace {

using procwatch::RunningApplication;
using procwatch::RunningApplicationPtr;

RunningApplicationPtr App(pid_t pid, std::string path) {
  auto app = std::make_shared<RunningApplication>();
  app->pid = pid;
  app->executablePath = std::move(path);
  return app;
}

oxa::objptr_t<app_ctrl::IProcess> MakeProcess(RunningApplicationPtr app) {
  oxa::objptr_t<app_ctrl::IProcess> process;
  EXPECT_EQ(Process::Create(std::move(app), process.receive_typed()), oxa::sOk);
  return process;
}

TEST(Process, AnswersItsApplication) {
  const auto process = MakeProcess(App(4321, "/usr/bin/ed"));
  std::int32_t pid = 0;
  EXPECT_EQ(process->GetProcessId(&pid), oxa::sOk);
  EXPECT_EQ(pid, 4321);

  oxa::objptr_t<app_ctrl::IApplication> application;
  ASSERT_EQ(process->GetApplication(application.receive_typed()), oxa::sOk);
  oxa::objptr_t<app_ctrl::IModuleInfo> info;
  ASSERT_EQ(application->GetModuleInfo(info.receive_typed()), oxa::sOk);
  oxa::string16_t path = oxa::text::Cast<oxa::string16_t>(std::string("old"));
  EXPECT_EQ(info->GetPath(path), oxa::sOk);
  EXPECT_EQ(oxa::text::Cast<std::string>(path), "/usr/bin/ed");

  // Every facet leads back to the same object.
  oxa::objptr_t<app_ctrl::IProcess> back;
  ASSERT_EQ(info->QueryInterface(oxa::iid_of<app_ctrl::IProcess>, back.receive()), oxa::sOk);
  EXPECT_EQ(back.get(), process.get());
  ASSERT_EQ(info->QueryInterface(0, back.receive()), oxa::sOk);
  EXPECT_EQ(back.get(), process.get());
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(process->QueryInterface(oxa::iid_of<app_ctrl::IEnumProcesses>, &none), oxa::eNoInterface);
  EXPECT_EQ(none, nullptr);
}

TEST(Process, PathLeftUnchangedWhenThereIsNone) {
  struct Case {
    const char* what;
    std::string executablePath;
    std::string expected;
  };
  const Case cases[] = {
      {"no path", "", "kept"},
      {"not UTF-8", std::string("/tmp/\xff\xfe"), ""},
      {"non-ASCII UTF-8", "/opt/caf\xc3\xa9/run", "/opt/caf\xc3\xa9/run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    oxa::objptr_t<app_ctrl::IModuleInfo> info;
    ASSERT_EQ(MakeProcess(App(1, c.executablePath))
                  ->QueryInterface(oxa::iid_of<app_ctrl::IModuleInfo>, info.receive()),
              oxa::sOk);
    oxa::string16_t path = oxa::text::Cast<oxa::string16_t>(std::string("kept"));
    EXPECT_EQ(info->GetPath(path), oxa::sOk);
    std::string utf8;
    ASSERT_GE((oxa::text::ConvertEx<oxa::text::Utf16CharConverter, oxa::text::Utf8CharConverter>(path, utf8)), 0);
    EXPECT_EQ(utf8, c.expected);
  }
}

TEST(Process, UserIdIsExactlyFourBytesOfTheCallersUid) {
  const uid_t uid = ::getuid();
  for (std::uint32_t initial : {0u, 2u, 4u, 6u}) {
    SCOPED_TRACE(initial);
    oxa::types::vector_t<std::uint8_t> bytes(initial, std::uint8_t{0xAB});
    EXPECT_EQ(MakeProcess(App(1, ""))->GetUserId(bytes), oxa::sOk);
    ASSERT_EQ(bytes.size(), 4u);
    uid_t written = 0;
    std::memcpy(&written, bytes.data(), 4);
    EXPECT_EQ(written, uid);
  }
}

TEST(Process, UnimplementedOperations) {
  const auto process = MakeProcess(App(1, ""));
  oxa::objptr_t<app_ctrl::IApplication> application;
  ASSERT_EQ(process->GetApplication(application.receive_typed()), oxa::sOk);
  oxa::objptr_t<app_ctrl::IModuleInfo> info;
  ASSERT_EQ(application->GetModuleInfo(info.receive_typed()), oxa::sOk);
  EXPECT_EQ(process->ProcessReserved4(), oxa::sFalse);
  const oxa::result_t answers[] = {
      process->Refresh(),           application->Refresh(),         info->Refresh(),
      process->ProcessReserved5(),  process->ProcessReserved9(),    process->ProcessReserved11(),
      process->ProcessReserved14(), application->ApplicationReserved3(), info->ModuleInfoReserved3(),
      info->ModuleInfoReserved7(),
  };
  for (const auto answer : answers) EXPECT_EQ(answer, oxa::eNotImplemented);
}

TEST(ProcessEnumerator, WalksTheCapturedListAndRestartsOnReset) {
  oxa::test::ServiceLocator locator;
  const auto liveBefore = oxa::detail::ModuleObjectCount();
  {
    oxa::objptr_t<app_ctrl::IEnumProcesses> enumerator;
    ASSERT_EQ(ProcessEnumeraror::Create(&locator, {App(10, "/a"), App(20, "/b")}, enumerator.receive_typed()),
              oxa::sOk);
    EXPECT_EQ(enumerator->Next(nullptr), oxa::eInvalidArgument);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      std::vector<std::int32_t> pids;
      oxa::objptr_t<app_ctrl::IProcess> process;
      while (enumerator->Next(process.receive_typed()) == oxa::sOk) {
        std::int32_t pid = 0;
        process->GetProcessId(&pid);
        pids.push_back(pid);
      }
      EXPECT_EQ(pids, (std::vector<std::int32_t>{10, 20}));
      // At the end it stays at the end and leaves the out pointer alone.
      app_ctrl::IProcess* untouched = reinterpret_cast<app_ctrl::IProcess*>(0x10);
      EXPECT_EQ(enumerator->Next(&untouched), oxa::sFalse);
      EXPECT_EQ(untouched, reinterpret_cast<app_ctrl::IProcess*>(0x10));
      EXPECT_EQ(enumerator->Reset(), oxa::sOk);
    }
    oxa::objptr_t<app_ctrl::IEnumProcesses> same;
    EXPECT_EQ(enumerator->QueryInterface(0, same.receive()), oxa::sOk);
    EXPECT_EQ(same.get(), enumerator.get());
    EXPECT_GT(locator.refs.load(), 0);  // the enumerator keeps the locator
  }
  EXPECT_EQ(locator.refs.load(), 0);
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), liveBefore);
}

TEST(ProcessEnumerator, EmptyListEndsAtOnce) {
  oxa::test::ServiceLocator locator;
  oxa::objptr_t<app_ctrl::IEnumProcesses> enumerator;
  ASSERT_EQ(ProcessEnumeraror::Create(&locator, {}, enumerator.receive_typed()), oxa::sOk);
  app_ctrl::IProcess* process = nullptr;
  EXPECT_EQ(enumerator->Next(&process), oxa::sFalse);
  EXPECT_EQ(process, nullptr);
}

}  // namespace
}  // namespace vlt
