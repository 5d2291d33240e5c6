// The descriptors of the remoting layer's settings and connection-information structures.
// The field names, order and type codes are part of the protocol between processes.
#include "oxa/remoting/remoting_descriptors.h"

using oxa::sertype::kBool;
using oxa::sertype::kInt16;
using oxa::sertype::kInt32;

OXA_SER_DEFINE(oxa::transport::TransportProviderSettings, "TransportProviderSettings");

OXA_SER_DEFINE(oxa::remoting::ThreadBasedORPCServerFactorySettings, "ThreadBasedORPCServerFactorySettings",
               OXA_SER_FIELD_CODE(maxProcessorThreads, kInt32), OXA_SER_FIELD_CODE(maxRequestQueueLength, kInt32),
               OXA_SER_FIELD_CODE(limitPerServer, kBool));

OXA_SER_DEFINE(oxa::remoting::TransportConnectionInfo, "TransportConnectionInfo");

OXA_SER_DEFINE(oxa::remoting::TcpTransportConnectionInfo, "TcpTransportConnectionInfo",
               OXA_SER_BASE(oxa::remoting::TransportConnectionInfo), OXA_SER_FIELD(localAddress),
               OXA_SER_FIELD_CODE(localPort, kInt16), OXA_SER_FIELD(remoteAddress),
               OXA_SER_FIELD_CODE(remotePort, kInt16));

OXA_SER_DEFINE(oxa::remoting::UdsTransportConnectionInfo, "UdsTransportConnectionInfo",
               OXA_SER_BASE(oxa::remoting::TransportConnectionInfo), OXA_SER_FIELD(path));
