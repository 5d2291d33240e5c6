// Descriptors of the network address types: each a single self record handled by its
// field serializer.
#pragma once

#include "oxa/rtl/ser_descriptor_macros.h"
#include "oxa/util/ip_address.h"

OXA_SER_DECLARE(oxa::ipv4_t, oxa::ipv4_t::kSerId);
OXA_SER_DECLARE(oxa::ipv6_t, oxa::ipv6_t::kSerId);
OXA_SER_DECLARE(oxa::ip_t, oxa::ip_t::kSerId);
OXA_SER_DECLARE(oxa::ipv4_endpoint_t, oxa::ipv4_endpoint_t::kSerId);
OXA_SER_DECLARE(oxa::ipv6_endpoint_t, oxa::ipv6_endpoint_t::kSerId);
OXA_SER_DECLARE(oxa::ip_endpoint_t, oxa::ip_endpoint_t::kSerId);
