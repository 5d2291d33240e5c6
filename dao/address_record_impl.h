#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/ikey.h"
#include "dao/entry_record_impl.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// An address record: rows in "entries" (entry_table "address_records") and
// "address_records". Its value is stored as given (the vault file's pages are encrypted as
// a whole), so re-encryption has nothing to do.
class AddressRecordImpl final : public EntryRecordImpl<addresses::AddressRecord> {
public:
    using EntryRecordImpl::EntryRecordImpl;

    std::string GetValue() const override { return m_row.value; }

    void SetValue(const std::string& value) override {
        m_row.value = value;
        Stamp();
    }

    // Changes and writes nothing.
    void ReEncrypt(const boost::shared_ptr<vlt::crypto::IKey>&, const boost::shared_ptr<vlt::crypto::IKey>&) override {}
};

}  // namespace vlt::dao
