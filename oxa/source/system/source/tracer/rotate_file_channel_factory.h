// The factory of rotating file channels: keeps the service locator it was made with and
// builds every channel through it (memory from the locator's allocator).
#pragma once

#include <cstdint>

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/tracer/irotate_file_channel_factory.h"
#include "rotate_file_channel.h"

namespace oxa::tracer {

class RotateFileChannelFactory : public IRotateFileChannelFactory,
                                 public ObjectRootEx<ServiceStrategyAdapter<ServiceLocatorProvider>> {
 public:
  using interfaces = interface_list<IRotateFileChannelFactory>;

  explicit RotateFileChannelFactory(IServiceLocator* locator) : ObjectRootEx(locator) {}

  result_t CreateChannel(const RotateFileChannelSettings* settings, IChannel** channel) override {
    return CreateChannel(settings, nullptr, types::range_t<const std::uint8_t*>(), channel);
  }
  result_t CreateChannel(const RotateFileChannelSettings* settings, const char* headerText,
                         IChannel** channel) override {
    return CreateChannel(settings, headerText, types::range_t<const std::uint8_t*>(), channel);
  }
  result_t CreateChannel(const RotateFileChannelSettings* settings, const char* headerText,
                         types::range_t<const std::uint8_t*> key, IChannel** channel) override {
    if (!channel) return eInvalidArgument;
    *channel = nullptr;
    using ChannelObject = Object<RotateFileChannel, LocatorObjectFactory>;
    ChannelObject* object = nullptr;
    result_t r = CreateObject(GetServiceLocator(), &object);
    if (Failed(r)) return r;
    r = object->Initialize(settings, headerText, key);
    if (Failed(r)) {
      object->Release();
      return r;
    }
    *channel = static_cast<IChannel*>(object);
    return r;
  }
};

}  // namespace oxa::tracer
