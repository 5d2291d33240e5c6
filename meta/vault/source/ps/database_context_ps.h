// Proxies and stubs of the database context, its transaction and the search: the four
// transaction methods (the result code alone), the per-kind context getters (out objects,
// each under its own interface id), the counts of active entries and the search result
// (in-out structures through their descriptors).
#pragma once

#include "bl/idatabase_context.h"
#include "bl/isearch_context.h"
#include "entity_context_ps.h"
#include "oxa/remoting/marshalling.h"
#include "oxa/remoting/proxy_base.h"
#include "oxa/remoting/stub_base.h"

namespace vlt::bl::IContextTransaction_PSDeclarations {
using namespace oxa::remoting;

// The transaction methods of an interface I that begins with them: numbers 0 to 3. The
// database context's proxy sends them under its own interface id.
template <class I>
class TransactionProxy : public ProxyFor<I> {
public:
    oxa::result_t BeginTransaction() override { return this->template CallMethod<0>(); }
    oxa::result_t Commit() override { return this->template CallMethod<1>(); }
    oxa::result_t Rollback() override { return this->template CallMethod<2>(); }
    oxa::result_t HasChanges() override { return this->template CallMethod<3>(); }
};

template <class I>
using TransactionMethods = MethodList<Method<&I::BeginTransaction>, Method<&I::Commit>, Method<&I::Rollback>,
                                      Method<&I::HasChanges>>;

class IContextTransaction_Proxy : public TransactionProxy<IContextTransaction> {};

class IContextTransaction_Stub : public StubBase<IContextTransaction, NoController<IContextTransaction>> {
public:
    using methods = TransactionMethods<IContextTransaction>;
};

}  // namespace vlt::bl::IContextTransaction_PSDeclarations

namespace vlt::bl::ISearchContext_PSDeclarations {
using namespace oxa::remoting;

class ISearchContext_Proxy : public ProxyFor<ISearchContext> {
public:
    oxa::result_t Select(const oxa::string16_t& text, entity::Selection& selection) override {
        return CallMethod<0, InScalar<oxa::string16_t>, InOutStruct<entity::Selection>>(text, selection);
    }
};

class ISearchContext_Stub : public StubBase<ISearchContext, NoController<ISearchContext>> {
public:
    using methods =
        MethodList<Method<&ISearchContext::Select, InScalar<oxa::string16_t>, InOutStruct<entity::Selection>>>;
};

}  // namespace vlt::bl::ISearchContext_PSDeclarations

namespace vlt::bl::IDatabaseContext_PSDeclarations {
using namespace oxa::remoting;

class IDatabaseContext_Proxy : public IContextTransaction_PSDeclarations::TransactionProxy<IDatabaseContext> {
public:
    oxa::result_t GetSecureMemoContext(ISecureMemoContext** context) override {
        return CallMethod<4, OutObject<ISecureMemoContext>>(context);
    }
    oxa::result_t GetSecureMemoGroupContext(ISecureMemoGroupContext** context) override {
        return CallMethod<5, OutObject<ISecureMemoGroupContext>>(context);
    }
    oxa::result_t GetIdentityContext(IIdentityContext** context) override {
        return CallMethod<6, OutObject<IIdentityContext>>(context);
    }
    oxa::result_t GetWebAccountContext(IWebAccountContext** context) override {
        return CallMethod<7, OutObject<IWebAccountContext>>(context);
    }
    oxa::result_t GetWebAccountIconContext(IWebAccountIconContext** context) override {
        return CallMethod<8, OutObject<IWebAccountIconContext>>(context);
    }
    oxa::result_t GetWebAccountGroupContext(IWebAccountGroupContext** context) override {
        return CallMethod<9, OutObject<IWebAccountGroupContext>>(context);
    }
    oxa::result_t GetAppAccountContext(IAppAccountContext** context) override {
        return CallMethod<10, OutObject<IAppAccountContext>>(context);
    }
    oxa::result_t GetAppAccountGroupContext(IAppAccountGroupContext** context) override {
        return CallMethod<11, OutObject<IAppAccountGroupContext>>(context);
    }
    oxa::result_t GetActiveEntitiesNumber(ActiveEntitiesNumber* number) override {
        return CallMethod<12, InOutStruct<ActiveEntitiesNumber>>(number);
    }
    oxa::result_t GetSearchContext(ISearchContext** context) override {
        return CallMethod<13, OutObject<ISearchContext>>(context);
    }
};

class IDatabaseContext_Stub : public StubBase<IDatabaseContext, NoController<IDatabaseContext>> {
public:
    // Numbers 0-3 are the inherited transaction methods, 4-13 the context's own.
    using methods = ps::JoinMethods<
        IContextTransaction_PSDeclarations::TransactionMethods<IDatabaseContext>,
        MethodList<Method<&IDatabaseContext::GetSecureMemoContext, OutObject<ISecureMemoContext>>,
                   Method<&IDatabaseContext::GetSecureMemoGroupContext, OutObject<ISecureMemoGroupContext>>,
                   Method<&IDatabaseContext::GetIdentityContext, OutObject<IIdentityContext>>,
                   Method<&IDatabaseContext::GetWebAccountContext, OutObject<IWebAccountContext>>,
                   Method<&IDatabaseContext::GetWebAccountIconContext, OutObject<IWebAccountIconContext>>,
                   Method<&IDatabaseContext::GetWebAccountGroupContext, OutObject<IWebAccountGroupContext>>,
                   Method<&IDatabaseContext::GetAppAccountContext, OutObject<IAppAccountContext>>,
                   Method<&IDatabaseContext::GetAppAccountGroupContext, OutObject<IAppAccountGroupContext>>,
                   Method<&IDatabaseContext::GetActiveEntitiesNumber, InOutStruct<ActiveEntitiesNumber>>,
                   Method<&IDatabaseContext::GetSearchContext, OutObject<ISearchContext>>>>::type;
};

}  // namespace vlt::bl::IDatabaseContext_PSDeclarations
