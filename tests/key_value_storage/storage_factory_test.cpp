// The storage factories and the data sources: file names under a storages root, creation
// of the root (owner-only), deletion with the journal companions, journal-mode traces, the
// protected root, the class-id table and the data-source kinds.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "data_storage/iindexed_key_value_storage_factory.h"
#include "data_storage/iindexed_key_value_storage_factory_constructor.h"
#include "data_storage/iindexed_key_value_storage_factory_settings.h"
#include "data_storage/indexed_key_value/idata_source.h"
#include "data_storage/indexed_key_value/idata_source_factory.h"
#include "key_value_storage/storage_files.h"
#include "store_fixture.h"

namespace kv_test {
namespace {

using data_storage::IIndexedKeyValueStorage;
using data_storage::IIndexedKeyValueStorageFactory;
using data_storage::IIndexedKeyValueStorageFactorySettings;
using data_storage::IndexedKeyValueStorageFactorySettings;
namespace ikv = data_storage::indexed_key_value;

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

TEST(StoragePathTest, NameUnderRoot) {
  struct Case {
    const char* root;
    const char* expected;
  } cases[] = {
      {"/data/stores", "/data/stores/settings.kvdb"},
      {"/data/stores/", "/data/stores/settings.kvdb"},
      {"", "settings.kvdb"},
  };
  for (const auto& c : cases) {
    const oxa::string16_t path = data_storage::StoragePath(U16(c.root), U16("settings"));
    EXPECT_EQ(U16(c.expected), path) << c.root;
  }
}

class NamedFactoryTest : public StoreFixture {
 protected:
  oxa::objptr_t<IIndexedKeyValueStorageFactory> Make(oxa::clsid_t clsid, const std::string& root) {
    oxa::objptr_t<oxa::IObjectFactory> classFactory;
    EXPECT_EQ(oxa::sOk, data_storage::GetObjectFactory(&locator, clsid, classFactory.receive_typed()));
    oxa::objptr_t<IIndexedKeyValueStorageFactory> named;
    EXPECT_EQ(oxa::sOk, classFactory->CreateInstance(&locator, oxa::iid_of<IIndexedKeyValueStorageFactory>,
                                                     named.receive()));
    oxa::objptr_t<data_storage::IIndexedKeyValueStorageFactoryConstructor> constructor;
    EXPECT_EQ(oxa::sOk, named->QueryInterface(oxa::iid_of<data_storage::IIndexedKeyValueStorageFactoryConstructor>,
                                              constructor.receive()));
    IndexedKeyValueStorageFactorySettings settings;
    settings.storagesRootPath = U16(root);
    EXPECT_EQ(oxa::sOk, constructor->Construct(settings));
    return named;
  }
};

TEST_F(NamedFactoryTest, MissingRootIsCreatedOwnerOnlyAndDeleteNeverCreatesIt) {
  const std::string root = folder.File("a/b/stores");
  auto named = Make(data_storage::kClsidKeyValueStorageFactoryWithSettings, root);
  EXPECT_EQ(oxa::eNotFound, named->DeleteStorage(U16("settings")));
  EXPECT_FALSE(Exists(folder.File("a")));

  const mode_t previous = ::umask(0);
  oxa::objptr_t<IIndexedKeyValueStorage> storage;
  ASSERT_EQ(oxa::sOk, named->CreateStorage(U16("settings"), storage.receive_typed()));
  ::umask(previous);
  for (const std::string made : {"a", "a/b", "a/b/stores"}) EXPECT_EQ(0700u, FileMode(folder.File(made))) << made;
  EXPECT_EQ(0600u, FileMode(root + "/settings.kvdb"));
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tCreating storage \"settings\"", 600));
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tCreate succeeded for \"" + root + "/settings.kvdb\"", 700));
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tConstruct: " + root, 800));
}

TEST_F(NamedFactoryTest, RootThatIsAFileFailsWhenOpening) {
  const std::string root = folder.File("plain");
  std::ofstream(root) << "x";
  auto named = Make(data_storage::kClsidKeyValueStorageFactoryWithSettings, root);
  oxa::objptr_t<IIndexedKeyValueStorage> storage;
  EXPECT_EQ(oxa::eFail, named->CreateStorage(U16("settings"), storage.receive_typed()));
  EXPECT_FALSE(storage);
}

TEST_F(NamedFactoryTest, DeleteRemovesTheCompanionsAndTracesTheFullPath) {
  auto named = Make(data_storage::kClsidKeyValueStorageFactoryWithSettings, folder.path);
  const std::string file = folder.File("s.kvdb");
  {
    oxa::objptr_t<IIndexedKeyValueStorage> storage;
    ASSERT_EQ(oxa::sOk, named->CreateStorage(U16("s"), storage.receive_typed()));
    data_storage::row_id_t id;
    ASSERT_EQ(oxa::sOk, storage->Insert(Bytes("k"), Bytes("v"), id));
    EXPECT_TRUE(Exists(file + "-wal"));
    ASSERT_EQ(oxa::sOk, named->DeleteStorage(U16("s")));  // also while it is open
  }
  for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_FALSE(Exists(file + suffix)) << suffix;
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tDeleting storage \"s\"", 600));
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tDelete succeeded for \"" + file + "\"", 700));

  // Absent: "not found" at level 700, no exception line.
  locator.tracer.Clear();
  std::ofstream(file + "-wal") << "left alone";
  EXPECT_EQ(oxa::eNotFound, named->DeleteStorage(U16("s")));
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tDelete failed for \"" + file + "\", not found", 700));
  EXPECT_EQ(0, CountAtLevel(locator.tracer, 300));
  EXPECT_TRUE(Exists(file + "-wal"));

  // A plain file without companions is removed too.
  ::unlink((file + "-wal").c_str());
  std::ofstream(file) << "";
  EXPECT_EQ(oxa::sOk, manager->DeleteStorage(U16(file)));
  EXPECT_FALSE(Exists(file));

  // A path that cannot be unlinked (a folder): the mapped errno, traced as an error.
  locator.tracer.Clear();
  ASSERT_EQ(0, ::mkdir(file.c_str(), 0700));
  EXPECT_EQ(oxa::ePlatformUnspecified, manager->DeleteStorage(U16(file)));
  EXPECT_EQ(1, Count(locator.tracer, "CheckResultFailedException", 300));
}

TEST_F(NamedFactoryTest, NamesThatLeadOutOfTheRootAreRefused) {
  const std::string root = folder.File("root");
  auto named = Make(data_storage::kClsidKeyValueStorageFactoryWithSettings, root);
  std::ofstream(folder.File("outside.kvdb")) << "";
  for (const char* name : {"../outside", "a/../../outside", ".."}) {
    oxa::objptr_t<IIndexedKeyValueStorage> storage;
    EXPECT_EQ(oxa::eInvalidArgument, named->CreateStorage(U16(name), storage.receive_typed())) << name;
    EXPECT_FALSE(storage);
    EXPECT_EQ(oxa::eInvalidArgument, named->DeleteStorage(U16(name))) << name;
  }
  EXPECT_TRUE(Exists(folder.File("outside.kvdb")));
  EXPECT_FALSE(Exists(root));
  // Dots inside a name are ordinary characters.
  oxa::objptr_t<IIndexedKeyValueStorage> storage;
  EXPECT_EQ(oxa::sOk, named->CreateStorage(U16("a..b"), storage.receive_typed()));
  EXPECT_TRUE(Exists(root + "/a..b.kvdb"));

  // An empty root is the working folder: an absolute name would lead anywhere. Under a
  // root, a leading "/" is only a doubled separator.
  auto workingFolder = Make(data_storage::kClsidKeyValueStorageFactoryWithSettings, "");
  const std::string absolute = folder.File("outside");
  oxa::objptr_t<IIndexedKeyValueStorage> none;
  EXPECT_EQ(oxa::eInvalidArgument, workingFolder->CreateStorage(U16(absolute), none.receive_typed()));
  EXPECT_FALSE(none);
  EXPECT_EQ(oxa::eInvalidArgument, workingFolder->DeleteStorage(U16(absolute)));
  EXPECT_TRUE(Exists(folder.File("outside.kvdb")));
  oxa::objptr_t<IIndexedKeyValueStorage> inside;
  EXPECT_EQ(oxa::sOk, named->CreateStorage(U16("/inside"), inside.receive_typed()));
  EXPECT_TRUE(Exists(root + "/inside.kvdb"));
}

TEST_F(NamedFactoryTest, SettingsAreReplacedAndRead) {
  auto named = Make(data_storage::kClsidKeyValueStorageFactoryWithSettings, folder.File("first"));
  oxa::objptr_t<IIndexedKeyValueStorageFactorySettings> settingsFace;
  ASSERT_EQ(oxa::sOk, named->QueryInterface(oxa::iid_of<IIndexedKeyValueStorageFactorySettings>,
                                            settingsFace.receive()));
  IndexedKeyValueStorageFactorySettings settings;
  settings.storagesRootPath = U16(folder.File("second"));
  ASSERT_EQ(oxa::sOk, settingsFace->SetSettings(settings));
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tSetSettings: " + folder.File("second"), 800));
  IndexedKeyValueStorageFactorySettings read;
  ASSERT_EQ(oxa::sOk, settingsFace->GetSettings(read));
  EXPECT_EQ(settings.storagesRootPath, read.storagesRootPath);
  oxa::objptr_t<IIndexedKeyValueStorage> storage;
  ASSERT_EQ(oxa::sOk, named->CreateStorage(U16("s"), storage.receive_typed()));
  EXPECT_TRUE(Exists(folder.File("second/s.kvdb")));
  EXPECT_FALSE(Exists(folder.File("first")));
}

TEST_F(NamedFactoryTest, ProtectedFactoryLimitsTheRootToItsOwner) {
  const std::string root = folder.File("open");
  ASSERT_EQ(0, ::mkdir(root.c_str(), 0755));
  ASSERT_EQ(0, ::chmod(root.c_str(), 0755));
  auto named = Make(data_storage::kClsidProtectedKeyValueStorageFactoryWithSettings, root);
  oxa::objptr_t<IIndexedKeyValueStorage> storage;
  ASSERT_EQ(oxa::sOk, named->CreateStorage(U16("s"), storage.receive_typed()));
  EXPECT_EQ(0700u, FileMode(root));

  // An empty root cannot be changed: chown of "" fails with ENOENT; nothing is opened.
  auto emptyRoot = Make(data_storage::kClsidProtectedKeyValueStorageFactoryWithSettings, "");
  oxa::objptr_t<IIndexedKeyValueStorage> none;
  EXPECT_EQ(oxa::eFileNotFound, emptyRoot->CreateStorage(U16("s"), none.receive_typed()));
  EXPECT_FALSE(none);
  EXPECT_EQ(1, Count(locator.tracer, "SystemErrorWithLastError", 300));
  EXPECT_EQ(1, Count(locator.tracer, "(sys error: 2)", 300));
}

TEST_F(NamedFactoryTest, ClassTableAndInterfaces) {
  struct Case {
    oxa::clsid_t clsid;
    std::vector<oxa::iid_t> answered;
  } cases[] = {
      {data_storage::kClsidKeyValueStorageFactoryImpl, {0x1c0e6b36u, 0x1d1c5076u}},
      {data_storage::kClsidKeyValueStorageFactoryWithSettings, {0x5b27b9c0u, 0xb548f4d8u, 0xecade765u}},
      {data_storage::kClsidProtectedKeyValueStorageFactoryWithSettings, {0x5b27b9c0u, 0xb548f4d8u, 0xecade765u}},
      {ikv::kClsidDataSourceFactoryImpl, {0xe1202c9eu}},
  };
  for (const auto& c : cases) {
    oxa::objptr_t<oxa::IObjectFactory> classFactory;
    ASSERT_EQ(oxa::sOk, data_storage::GetObjectFactory(&locator, c.clsid, classFactory.receive_typed()));
    oxa::objptr_t<oxa::IObject> object;
    ASSERT_EQ(oxa::sOk, classFactory->CreateInstance(&locator, 0, object.receive()));
    for (oxa::iid_t iid : c.answered) {
      oxa::objptr_t<oxa::IObject> face;
      EXPECT_EQ(oxa::sOk, object->QueryInterface(iid, face.receive())) << std::hex << c.clsid << " " << iid;
    }
    oxa::objptr_t<oxa::IObject> none;
    EXPECT_EQ(oxa::eNoInterface, object->QueryInterface(0x44722379u, none.receive()));
    EXPECT_FALSE(none);
  }
  oxa::IObjectFactory* none = reinterpret_cast<oxa::IObjectFactory*>(1);
  EXPECT_EQ(oxa::eNotImplemented, data_storage::GetObjectFactory(&locator, 0x12345678u, &none));
  EXPECT_EQ(nullptr, none);
}

class DataSourceTest : public StoreFixture {
 protected:
  oxa::objptr_t<ikv::IDataSource> Source(const std::string& name, std::uint32_t flags) {
    oxa::objptr_t<oxa::IObjectFactory> classFactory;
    EXPECT_EQ(oxa::sOk,
              data_storage::GetObjectFactory(&locator, ikv::kClsidDataSourceFactoryImpl, classFactory.receive_typed()));
    oxa::objptr_t<ikv::IDataSourceFactory> sources;
    EXPECT_EQ(oxa::sOk, classFactory->CreateInstance(&locator, oxa::iid_of<ikv::IDataSourceFactory>,
                                                     sources.receive()));
    oxa::objptr_t<ikv::IDataSource> source;
    EXPECT_EQ(oxa::sOk, sources->CreateDataSource(U16(name).c_str(), flags, source.receive_typed()));
    return source;
  }
};

TEST_F(DataSourceTest, KindsReachTheirFactories) {
  locator.servicesByClass[{oxa::iid_of<data_storage::IKeyValueStorageFactory>, 0}] = factory.get();

  // Plain: the name is a file path, opened (and created) through CreateStorage.
  auto plain = Source(path, 0);
  oxa::objptr_t<IIndexedKeyValueStorage> storage;
  ASSERT_EQ(oxa::sOk, plain->CreateStorage(storage.receive_typed()));
  data_storage::row_id_t id;
  ASSERT_EQ(oxa::sOk, storage->Insert(Bytes("k"), Bytes("v"), id));
  storage = nullptr;
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tCreating data source \"" + path + "\"", 600));
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tCreate data source succeeded for \"" + path + "\"", 700));
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tCreating storage for data source \"" + path + "\"", 600));
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tCreate storage succeeded for \"" + path + "\"", 700));
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\tCreate succeeded for \"" + path + "\"", 700));

  // Flags 3: the in-memory kind wins; a missing file fails and hands nothing out.
  auto memory = Source(path, 3);
  ASSERT_EQ(oxa::sOk, memory->CreateStorage(storage.receive_typed()));
  data_storage::byte_vector_t value;
  EXPECT_EQ(oxa::sOk, storage->Get(Bytes("k"), value, id));
  storage = nullptr;
  auto missing = Source(folder.File("missing.kvdb"), 1);
  EXPECT_EQ(oxa::eFail, missing->CreateStorage(storage.receive_typed()));
  EXPECT_FALSE(storage);

  // Protected: the name goes to the factory that the locator gives under the protected
  // factory's class id.
  oxa::objptr_t<oxa::IObjectFactory> classFactory;
  ASSERT_EQ(oxa::sOk, data_storage::GetObjectFactory(
                          &locator, data_storage::kClsidProtectedKeyValueStorageFactoryWithSettings,
                          classFactory.receive_typed()));
  oxa::objptr_t<IIndexedKeyValueStorageFactory> named;
  ASSERT_EQ(oxa::sOk, classFactory->CreateInstance(&locator, oxa::iid_of<IIndexedKeyValueStorageFactory>,
                                                   named.receive()));
  oxa::objptr_t<data_storage::IIndexedKeyValueStorageFactoryConstructor> constructor;
  ASSERT_EQ(oxa::sOk, named->QueryInterface(oxa::iid_of<data_storage::IIndexedKeyValueStorageFactoryConstructor>,
                                            constructor.receive()));
  IndexedKeyValueStorageFactorySettings settings;
  settings.storagesRootPath = U16(folder.File("protected"));
  ASSERT_EQ(oxa::sOk, constructor->Construct(settings));
  locator.servicesByClass[{oxa::iid_of<IIndexedKeyValueStorageFactory>,
                    data_storage::kClsidProtectedKeyValueStorageFactoryWithSettings}] = named.get();
  auto protectedSource = Source("named", 2);
  ASSERT_EQ(oxa::sOk, protectedSource->CreateStorage(storage.receive_typed()));
  EXPECT_TRUE(Exists(folder.File("protected/named.kvdb")));
  EXPECT_EQ(0700u, FileMode(folder.File("protected")));
  storage = nullptr;
  locator.servicesByClass.clear();
}

TEST_F(DataSourceTest, LocatorWithoutAFactoryFails) {
  auto source = Source(path, 0);
  oxa::objptr_t<IIndexedKeyValueStorage> storage;
  EXPECT_EQ(oxa::eNoInterface, source->CreateStorage(storage.receive_typed()));
  EXPECT_FALSE(storage);
  EXPECT_EQ(1, Count(locator.tracer, "kv_st\t", 300));
  auto empty = Source("", 0);  // an empty name is accepted
  EXPECT_TRUE(empty);
}

}  // namespace
}  // namespace kv_test
