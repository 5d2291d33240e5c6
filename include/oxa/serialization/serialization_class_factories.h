// Class factories of the serialization classes, for the module's class-id tables. Each
// function serves its class ids and answers any other id with a null factory and
// 0x80000043.
#pragma once

#include "oxa/iobject_factory.h"

namespace oxa::services {

// services::BinarySerializer (0x7bbedf0d) and services::BinarySerializerFactory (0xa5fd79b7).
result_t GetBinarySerializerClassFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out);

// oxa::services::MetaInfoRegistryImpl (0xd7f83506) and the descriptor providers
// OxaServicesMetaInfoDescriptors (0xca52fe06) and ThreadManagerMetaInfoDescriptors
// (0xe8a0f48b).
result_t GetDescriptorRegistryClassFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out);

// services::JsonStorageFactory (0x0d08a85c).
result_t GetJsonStorageClassFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out);

// services::StorageSerializer (0x79131e29), services::StorageSerializerFactory
// (0x66053a85), services::XmlStorageFactory (0x624d978f), services::XmlStorageFactory2
// (0x6332d8fd) and oxa::ValuesFreeStorageAdapterFactoryImpl (0x51efb850).
result_t GetStorageClassFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out);

// oxa::SerializableDataStorageFactory (0x3138f78d).
result_t GetSerializableDataStorageClassFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out);

}  // namespace oxa::services
