#pragma once

#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "bl/context_base.h"
#include "bl/dao_keeper.h"
#include "bl/entity/selection.h"
#include "bl/identity_base_operations_impl.h"
#include "bl/isearch_context.h"
#include "dao/guid.h"
#include "dao/iidentity.h"
#include "dao/iidentity_section.h"
#include "dao/search_types.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace vlt::bl {

// The search context: runs the data-access search over every record category of the data-
// access object that the keeper holds at the moment of the call (the open transaction's
// working copy, else the vault's), waits for it on the calling thread, and turns the found
// entries into the entity values that the entity contexts give for them. Entries marked
// deleted are not searched, nor are the sections and records of an identity or section
// marked deleted. Hits on bookmarks, addresses and bank cards have no place in a selection:
// they are traced and dropped.
//
// Identities are assembled: a hit on an identity, on one of its sections or on one of a
// section's records all lead to the one element of that identity (found by GUID, appended
// when new, so elements keep the order of their first hit), which carries the identity's
// summary and only the sections and fields that were hit; a section carries every field of
// it that was hit.
//
// Made by the database context with CreateContext, then given the keeper with SetDaoKeeper
// before it is handed out. No lock of its own: concurrent Select calls each run their own
// search.
class SearchEngine : public ContextBase<ISearchContext, SearchEngine> {
public:
    explicit SearchEngine(oxa::IServiceLocator* serviceLocator);

    // Keeps keeper (the database context's). Not synchronized: called once, before the
    // engine is handed out.
    void SetDaoKeeper(const boost::shared_ptr<helpers::DaoKeeper>& keeper);

    // 0x8000006a, with selection untouched, while the keeper holds no data-access object
    // (the vault is locked). See ISearchContext for the other answers.
    oxa::result_t Select(const oxa::string16_t& text, entity::Selection& selection) override;

    // The selection of the found items, in their order (bl/search_result_conversion.h).
    // Failures leave as exceptions and no selection is made.
    entity::Selection Convert(const std::vector<vlt::dao::SearchResult>& items);

    // One conversion of found items: the engine, through whose distributor the entries are
    // read, and the records hit so far per identity section. Its converters, one per kind
    // that a selection holds, add what the item's entry stands for to selection, or nothing
    // when the entry is empty or lacks the interface of its kind.
    class Conversion {
    public:
        explicit Conversion(SearchEngine& engine) : m_engine(engine) {}

        static void ConvertWebAccount(Conversion& conversion, const vlt::dao::SearchResult& item,
                                      entity::Selection& selection);
        static void ConvertAppAccount(Conversion& conversion, const vlt::dao::SearchResult& item,
                                      entity::Selection& selection);
        static void ConvertWebAccountGroup(Conversion& conversion, const vlt::dao::SearchResult& item,
                                           entity::Selection& selection);
        static void ConvertAppAccountGroup(Conversion& conversion, const vlt::dao::SearchResult& item,
                                           entity::Selection& selection);
        static void ConvertLogin(Conversion& conversion, const vlt::dao::SearchResult& item,
                                 entity::Selection& selection);
        static void ConvertSecureMemo(Conversion& conversion, const vlt::dao::SearchResult& item,
                                      entity::Selection& selection);
        static void ConvertSecureMemoGroup(Conversion& conversion, const vlt::dao::SearchResult& item,
                                           entity::Selection& selection);
        // Identity assembly: the identity's summary (a filled GUID other than the element's
        // is oxa::CheckFailedException); a section, with its identity when that can be read
        // (a kind other than the three is oxa::CheckFailedException); a record, with its
        // section (a record whose section cannot be read is skipped).
        static void ConvertIdentity(Conversion& conversion, const vlt::dao::SearchResult& item,
                                    entity::Selection& selection);
        static void ConvertIdentitySection(Conversion& conversion, const vlt::dao::SearchResult& item,
                                           entity::Selection& selection);
        static void ConvertIdentityRecord(Conversion& conversion, const vlt::dao::SearchResult& item,
                                          entity::Selection& selection);

    private:
        // The element of the identity in selection.identities, after its summary was
        // filled; -1 when the identity is marked deleted.
        std::ptrdiff_t AddIdentity(const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                                   entity::Selection& selection);
        // The element of the section's identity, after the section was added to it; -1 when
        // the section or its identity is marked deleted.
        std::ptrdiff_t AddSection(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                  entity::Selection& selection);

        SearchEngine& m_engine;
        std::map<vlt::dao::Guid, helpers::RecordsByType> m_hitRecords;
    };

private:
    boost::shared_ptr<helpers::DaoKeeper> m_daoKeeper;
};

}  // namespace vlt::bl
