#pragma once

// Helpers shared by the vault data-access tests: a private temporary folder, the process's
// crypto providers and whole-file reads.

#include <dirent.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/crypto_providers.h"
#include "dao/database.h"

namespace vault_test {

inline vlt::crypto::SafeString8_t Secret(const std::string& text) {
    return vlt::crypto::SafeString8_t(text.begin(), text.end());
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline void WriteAll(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// A folder of its own under the system's temporary folder, removed with its files.
class TempFolder {
public:
    TempFolder() {
        const char* base = ::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vault-dao-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        m_path = ::mkdtemp(buffer.data());
    }
    ~TempFolder() {
        for (const std::string& name : Names()) ::unlink((m_path + "/" + name).c_str());
        ::rmdir(m_path.c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        if (DIR* dir = ::opendir(m_path.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.insert(name);
            }
            ::closedir(dir);
        }
        return names;
    }

private:
    std::string m_path;
};

inline sqlite3_wrapper::SQLCrypto OpenVault(const std::string& path, const std::string& password) {
    return sqlite3_wrapper::SQLCrypto(path, Secret(password), vlt::crypto::GetCryptoProvider(),
                                      vlt::crypto::GetPasswordBasedCryptoProvider(), vlt::crypto::GetHMACProvider());
}

inline sqlite3_wrapper::SQLCrypto OpenVaultWithToken(const std::string& path, const vlt::crypto::Buffer& token) {
    return sqlite3_wrapper::SQLCrypto(path, token, vlt::crypto::GetCryptoProvider(),
                                      vlt::crypto::GetPasswordBasedCryptoProvider(), vlt::crypto::GetHMACProvider());
}

// The first column of every row of a query, NULL as "<null>".
inline std::vector<std::string> Column(sqlite3_wrapper::SQLite3& connection, const std::string& sql) {
    std::vector<std::string> values;
    sqlite3_wrapper::Statement statement = connection.Prepare(sql);
    while (statement.Step() == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement.GetHandle(), 0);
        values.push_back(text ? reinterpret_cast<const char*>(text) : "<null>");
    }
    return values;
}

// The number of rows a query gives.
inline int CountRows(sqlite3_wrapper::SQLite3& connection, const std::string& sql) {
    sqlite3_wrapper::Statement statement = connection.Prepare(sql);
    int rows = 0;
    while (statement.Step() == 100) ++rows;
    return rows;
}

}  // namespace vault_test
