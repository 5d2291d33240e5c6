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
class WebAccountImpl final : public BaseAccountImpl<IWebAccount> {
public:
    // An empty web account (URL, parts and apply type empty or 0); writes nothing.
    WebAccountImpl(const ConnectionList& connections, boost::shared_ptr<Subscription> subscription,
                   boost::shared_ptr<Journal> journal);
    // A web account holding copies of source's four rows, for another data-access object
    // (its connections, its web-account list and its journal); writes nothing.
    WebAccountImpl(const WebAccountImpl& source, const ConnectionList& connections,
                   boost::shared_ptr<Subscription> subscription, boost::shared_ptr<Journal> journal);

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
    const accounts::WebSite& GetWebSiteRow() const { return m_webSite; }
    const accounts::UrlParts& GetUrlPartsRow() const { return m_urlParts; }

protected:
    // The accounts row, then the web_sites row, then the url_parts row; false at the first
    // one missing.
    bool LoadRow(const boost::shared_ptr<Database>& connection, const Guid& guid) override;
    // accounts, web_sites, url_parts, each with the entries row's GUID text.
    void InsertRow(const boost::shared_ptr<Database>& connection) override;
    void UpdateRow(const boost::shared_ptr<Database>& connection) override;
    // Each deletion journalled under its table.
    void DeleteRow(const boost::shared_ptr<Database>& connection) override;

private:
    accounts::WebSite m_webSite{};
    accounts::UrlParts m_urlParts{};
};

}  // namespace vlt::dao
