#include "dao/web_account_impl.h"

#include <utility>

#include "dao/url_parts.h"

namespace vlt::dao {

WebAccountImpl::WebAccountImpl(const ConnectionList& connections, boost::shared_ptr<Subscription> subscription,
                               boost::shared_ptr<Journal> journal)
    : BaseAccountImpl(connections, std::move(subscription), std::move(journal)) {}

WebAccountImpl::WebAccountImpl(const WebAccountImpl& source, const ConnectionList& connections,
                               boost::shared_ptr<Subscription> subscription, boost::shared_ptr<Journal> journal)
    : BaseAccountImpl(source.GetEntryRow(), source.GetRow(), connections, std::move(subscription), std::move(journal)),
      m_webSite(source.m_webSite),
      m_urlParts(source.m_urlParts) {}

boost::shared_ptr<IWebAccount> WebAccountImpl::Create(const ConnectionList& connections,
                                                      boost::shared_ptr<Journal> journal, const std::string& name,
                                                      const Guid& parentGroup, const Guid& guid,
                                                      boost::shared_ptr<Subscription> subscription) {
    return CreateAccount<WebAccountImpl>(AccountType::Web, connections, std::move(journal), name, parentGroup, guid,
                                         std::move(subscription));
}

UrlApplyType::Type WebAccountImpl::GetUrlApplyType() const {
    return static_cast<UrlApplyType::Type>(m_webSite.apply_type);
}

void WebAccountImpl::SetUrlApplyType(UrlApplyType::Type type) {
    m_webSite.apply_type = type;
    Stamp();
}

std::string WebAccountImpl::GetUrl() const { return m_webSite.url; }

void WebAccountImpl::SetUrl(const std::string& url) {
    m_webSite.url = url;
    FillUrlParts(m_webSite.url, m_urlParts);
    Stamp();
}

bool WebAccountImpl::LoadRow(const boost::shared_ptr<Database>& connection, const Guid& guid) {
    return BaseAccountImpl::LoadRow(connection, guid) && LoadRowOf(*connection, m_webSite, guid) &&
           LoadRowOf(*connection, m_urlParts, guid);
}

void WebAccountImpl::InsertRow(const boost::shared_ptr<Database>& connection) {
    BaseAccountImpl::InsertRow(connection);
    InsertRowOf(*connection, m_webSite);
    InsertRowOf(*connection, m_urlParts);
}

void WebAccountImpl::UpdateRow(const boost::shared_ptr<Database>& connection) {
    BaseAccountImpl::UpdateRow(connection);
    UpdateRowOf(*connection, m_webSite);
    UpdateRowOf(*connection, m_urlParts);
}

void WebAccountImpl::DeleteRow(const boost::shared_ptr<Database>& connection) {
    BaseAccountImpl::DeleteRow(connection);
    DeleteRowOf(*connection, m_webSite);
    DeleteRowOf(*connection, m_urlParts);
}

}  // namespace vlt::dao
