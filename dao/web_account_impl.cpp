#include "dao/web_account_impl.h"

#include <utility>

#include "dao/url_parts.h"

namespace vlt::dao {

boost::shared_ptr<IWebAccount> WebAccountImpl::Create(const ConnectionList& connections,
                                                      boost::shared_ptr<Journal> journal, const std::string& name,
                                                      const Guid& parentGroup, const Guid& guid,
                                                      boost::shared_ptr<Subscription> subscription) {
    return CreateAccount<WebAccountImpl>(AccountType::Web, connections, std::move(journal), name, parentGroup, guid,
                                         std::move(subscription));
}

UrlApplyType::Type WebAccountImpl::GetUrlApplyType() const {
    return static_cast<UrlApplyType::Type>(GetWebSiteRow().apply_type);
}

void WebAccountImpl::SetUrlApplyType(UrlApplyType::Type type) {
    KindRow<accounts::WebSite>().apply_type = type;
    Stamp();
}

std::string WebAccountImpl::GetUrl() const { return GetWebSiteRow().url; }

void WebAccountImpl::SetUrl(const std::string& url) {
    accounts::WebSite& webSite = KindRow<accounts::WebSite>();
    webSite.url = url;
    FillUrlParts(webSite.url, KindRow<accounts::UrlParts>());
    Stamp();
}

}  // namespace vlt::dao
