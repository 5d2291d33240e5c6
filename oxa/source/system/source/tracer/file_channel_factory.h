// The factories of the file channels: each keeps the service locator it was made with and
// builds every channel through it (memory from the locator's allocator).
#pragma once

#include <cstdint>

#include "file_channel.h"
#include "file_channel_ex.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/tracer/ifile_channel_factory.h"

namespace oxa::tracer {

// The factory of one channel class, which offers
// Initialize(fileName, headerText, key) as its creation step.
template <class Channel>
class BasicFileChannelFactory : public IFileChannelFactory,
                                public ObjectRootEx<ServiceStrategyAdapter<ServiceLocatorProvider>> {
 public:
  using interfaces = interface_list<IFileChannelFactory>;

  explicit BasicFileChannelFactory(IServiceLocator* locator) : ObjectRootEx(locator) {}

  result_t CreateChannel(const char16_t* fileName, IChannel** channel) override {
    return CreateChannel(fileName, nullptr, types::range_t<const std::uint8_t*>(), channel);
  }
  result_t CreateChannel(const char16_t* fileName, const char* headerText, IChannel** channel) override {
    return CreateChannel(fileName, headerText, types::range_t<const std::uint8_t*>(), channel);
  }
  result_t CreateChannel(const char16_t* fileName, const char* headerText, types::range_t<const std::uint8_t*> key,
                         IChannel** channel) override {
    if (!channel) return eInvalidArgument;
    *channel = nullptr;
    using ChannelObject = Object<Channel, LocatorObjectFactory>;
    ChannelObject* object = nullptr;
    result_t r = CreateObject(GetServiceLocator(), &object);
    if (Failed(r)) return r;
    try {
      r = object->Initialize(fileName, headerText, key);
    } catch (...) {
      r = ResultFromCurrentException();
    }
    if (Failed(r)) {
      object->Release();
      return r;
    }
    *channel = static_cast<IChannel*>(object);
    return r;
  }
};

class FileChannelFactory : public BasicFileChannelFactory<FileChannel> {
 public:
  using BasicFileChannelFactory::BasicFileChannelFactory;
};

class FileChannelExFactory : public BasicFileChannelFactory<FileChannelEx> {
 public:
  using BasicFileChannelFactory::BasicFileChannelFactory;
};

}  // namespace oxa::tracer
