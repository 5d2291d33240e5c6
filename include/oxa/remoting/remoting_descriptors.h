// Descriptors of the remoting layer's structures: the transport provider and ORPC server
// factory settings and the connection-information structures, and the vector helpers
// through which the marshalling code walks vectors of GUIDs, schedule descriptors and
// UTF-16 strings.
#pragma once

#include "oxa/remoting/connection_info.h"
#include "oxa/remoting/orpc_server_factory_settings.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"
#include "oxa/serialization/core_descriptors.h"
#include "oxa/transport/transport_provider_settings.h"

OXA_SER_DECLARE(oxa::transport::TransportProviderSettings, oxa::transport::TransportProviderSettings::kSerId);
OXA_SER_DECLARE(oxa::remoting::ThreadBasedORPCServerFactorySettings,
                oxa::remoting::ThreadBasedORPCServerFactorySettings::kSerId);
OXA_SER_DECLARE(oxa::remoting::TransportConnectionInfo, oxa::remoting::TransportConnectionInfo::kSerId);
OXA_SER_DECLARE(oxa::remoting::TcpTransportConnectionInfo, oxa::remoting::TcpTransportConnectionInfo::kSerId);
OXA_SER_DECLARE(oxa::remoting::UdsTransportConnectionInfo, oxa::remoting::UdsTransportConnectionInfo::kSerId);

namespace oxa::remoting {

// The five descriptors, in the order in which the remoting descriptors object registers
// them.
inline const SerObjDescriptor* const* RemotingDescriptors() noexcept {
  static const SerObjDescriptor* const descriptors[] = {
      GetSerDescriptor<transport::TransportProviderSettings>(),
      GetSerDescriptor<ThreadBasedORPCServerFactorySettings>(),
      GetSerDescriptor<TransportConnectionInfo>(),
      GetSerDescriptor<TcpTransportConnectionInfo>(),
      GetSerDescriptor<UdsTransportConnectionInfo>(),
      nullptr};
  return descriptors;
}

// Vector helpers of the remoting declarations: elements added by Resize are zero GUIDs,
// schedule descriptors with every member zero or empty, and empty strings without an
// allocator. Only the schedule descriptor has an element descriptor.
inline constexpr const SerVectorHelper& kGuidVectorHelper = SerVectorHelperImpl<types::vector_t<guid_t>>::instance;
inline constexpr const SerVectorHelper& kScheduleDescriptorVectorHelper =
    SerVectorHelperImpl<types::vector_t<scheduler::ScheduleDescriptor>>::instance;
inline constexpr const SerVectorHelper& kString16VectorHelper =
    SerVectorHelperImpl<types::vector_t<string16_t>>::instance;

}  // namespace oxa::remoting
