// Typed access to the schedule in a described holder.
#pragma once

#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/text_conversion.h"

namespace oxa::scheduler {

// The holder's object as Kind when the holder's descriptor carries Kind's serialization
// id; otherwise throws InvalidArgumentException (0x80000046). Callers select the kind by
// the id first, so the exception marks a broken holder.
template <class Kind>
const Kind& ScheduleCast(const anydescrptr_t& holder) {
  if (!holder.object() || !holder.descriptor() || holder.descriptor()->serId != Kind::kSerId) {
    static const text::Utf16Literal kText(L"Containted serializable doesn`t match the requested one");
    throw InvalidArgumentException("include/oxa/util/rtl_impl/anyptr_helpers", __LINE__, eInvalidArgument,
                                   kText.c_str());
  }
  return *static_cast<const Kind*>(holder.object());
}

template <class Kind>
Kind& ScheduleCast(anydescrptr_t& holder) {
  return const_cast<Kind&>(ScheduleCast<Kind>(static_cast<const anydescrptr_t&>(holder)));
}

}  // namespace oxa::scheduler
