#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "dao/apply_type.h"
#include "dao/base_account_impl.h"
#include "dao/database.h"
#include "dao/guid.h"
#include "dao/iweb_account.h"
#include "dao/journal.h"
#include "dao/schema_rows.h"
#include "dao/subscription.h"

namespace vlt::dao {

// The entry of one stored web account: four rows under one GUID text, its entries row
// (entry_table "accounts"), its accounts row (account_type 1), its web_sites row (the URL as
// set and the apply type) and its url_parts row (the URL's parts by FillUrlParts). Made only
// with boost::make_shared: new by Create, stored by Load over the connection list.
class WebAccountImpl final : public BaseAccountImpl<IWebAccount, accounts::WebSite, accounts::UrlParts> {
public:
    // An empty web account (URL, parts and apply type empty or 0), or one holding copies of
    // another web account's four rows; writes nothing.
    using BaseAccountImpl::BaseAccountImpl;

    // Makes and stores a new web account on the working connection of connections, with the
    // name and parent group, under guid (a new random version-4 GUID for the nil one), and
    // posts OnAdded on subscription (the web-account list). Its URL, parts and apply type
    // are empty until set and flushed. SQLite3Exception code 19 when guid is taken.
    static boost::shared_ptr<IWebAccount> Create(const ConnectionList& connections, boost::shared_ptr<Journal> journal,
                                                 const std::string& name, const Guid& parentGroup, const Guid& guid,
                                                 boost::shared_ptr<Subscription> subscription);
    // Create (guid) of the entry: stores this object as it stands.
    using Entry::Create;

    UrlApplyType::Type GetUrlApplyType() const override;
    void SetUrlApplyType(UrlApplyType::Type type) override;
    std::string GetUrl() const override;
    // A URL that does not parse is kept all the same, with eight empty parts.
    void SetUrl(const std::string& url) override;

    // The two rows of the web kind as they stand in memory.
    const accounts::WebSite& GetWebSiteRow() const { return KindRow<accounts::WebSite>(); }
    const accounts::UrlParts& GetUrlPartsRow() const { return KindRow<accounts::UrlParts>(); }
};

}  // namespace vlt::dao
