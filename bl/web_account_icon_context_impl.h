#pragma once

#include "bl/context_base.h"
#include "bl/iweb_account_icon_context.h"

namespace vlt::bl {

// The web account icon context (see IWebAccountIconContext): the icon is a value of the web
// account, read and written back with the whole account in the open transaction. Every
// failure is answered as a traced result code.
class WebAccountIconContextImpl : public ContextBase<IWebAccountIconContext, WebAccountIconContextImpl> {
public:
    explicit WebAccountIconContextImpl(oxa::IServiceLocator* serviceLocator);

    // 0x8000004c, untraced and without writing, when no web account has the GUID; 0x8000004b
    // when the account cannot be written back.
    oxa::result_t SetWebAccountIcon(const oxa::guid_t& accountGuid, const oxa::types::byte_vector_t& icon) override;

    // What the guarded frame (bl/guarded_context_frame.h) traces through.
    using ContextBase::GetServiceLocator;
    using ContextBase::GetTracer;
};

}  // namespace vlt::bl
