#pragma once

// A fresh vault per test for the validator tests, and short forms of key paths.

#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "../dao/dao_test_support.h"
#include "../dao/vault_test_support.h"
#include "dao/idao.h"
#include "validator/key_path.h"
#include "validator/validation_model.h"

namespace validator_test {

class VaultFixture : public ::testing::Test {
protected:
    VaultFixture() : m_dao(dao_test::OpenDao(m_folder.File("vault.db"), "pw")) {}

    vault_test::TempFolder m_folder;
    boost::shared_ptr<vlt::dao::IDao> m_dao;
};

// A path of one component without attributes.
inline vlt::validator::KeyPath Path(const std::string& name) {
    return vlt::validator::KeyPath{{vlt::validator::KeyPathComponent{name, {}}}};
}

// Each result as its component names joined by "/" (attributes left out) and its code.
using FlatResults = std::vector<std::pair<std::string, vlt::validator::validation_result::Type>>;
inline FlatResults Flat(const std::vector<vlt::validator::FieldValidationResult>& results) {
    FlatResults flat;
    for (const vlt::validator::FieldValidationResult& r : results) {
        std::string path;
        for (const vlt::validator::KeyPathComponent& c : r.keyPath.components) path += (path.empty() ? "" : "/") + c.name;
        flat.emplace_back(path, r.validationResult);
    }
    return flat;
}

}  // namespace validator_test
