// A test fixture with a fake locator, a temporary folder and the path-based storage factory
// made through the key-value storage's class-id table.
#pragma once

#include <gtest/gtest.h>

#include "data_storage/ikey_value_storage_factory.h"
#include "data_storage/ikey_value_storage_manager.h"
#include "key_value_storage/key_value_storage_class_table.h"
#include "kv_fixture.h"

namespace kv_test {

class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path.empty());
    oxa::objptr_t<oxa::IObjectFactory> classFactory;
    ASSERT_EQ(oxa::sOk, data_storage::GetObjectFactory(&locator, data_storage::kClsidKeyValueStorageFactoryImpl,
                                                       classFactory.receive_typed()));
    ASSERT_EQ(oxa::sOk, classFactory->CreateInstance(&locator, oxa::iid_of<data_storage::IKeyValueStorageFactory>,
                                                     factory.receive()));
    ASSERT_EQ(oxa::sOk, factory->QueryInterface(oxa::iid_of<data_storage::IKeyValueStorageManager>,
                                                manager.receive()));
    path = folder.File("store.kvdb");
  }

  oxa::objptr_t<data_storage::IIndexedKeyValueStorage> Open(const std::string& file, oxa::result_t expect = oxa::sOk) {
    oxa::objptr_t<data_storage::IIndexedKeyValueStorage> storage;
    EXPECT_EQ(expect, factory->CreateStorage(U16(file), storage.receive_typed()));
    return storage;
  }
  oxa::objptr_t<data_storage::IIndexedKeyValueStorage> Open() { return Open(path); }

  FakeLocator locator;
  TempFolder folder;
  std::string path;
  oxa::objptr_t<data_storage::IKeyValueStorageFactory> factory;
  oxa::objptr_t<data_storage::IKeyValueStorageManager> manager;
};

}  // namespace kv_test
