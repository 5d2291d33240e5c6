#include "dao/new_guid.h"

#include <set>

#include <gtest/gtest.h>

#include "dao/column_text.h"

namespace {

using vlt::dao::Guid;

TEST(NewGuid, IsVersionFourVariantOneAndFresh) {
    std::set<Guid> seen;
    for (int i = 0; i < 1000; ++i) {
        const Guid guid = vlt::dao::NewGuid();
        ASSERT_EQ(guid.data[6] & 0xF0, 0x40) << vlt::dao::GuidToString(guid);
        ASSERT_EQ(guid.data[8] & 0xC0, 0x80) << vlt::dao::GuidToString(guid);
        ASSERT_TRUE(seen.insert(guid).second) << "repeated " << vlt::dao::GuidToString(guid);
    }
    // The other bits vary: across 1000 draws no byte stays fixed (6 and 8 keep 4 and 6 bits free).
    for (std::size_t byte = 0; byte < 16; ++byte) {
        std::set<int> values;
        for (const Guid& guid : seen) values.insert(guid.data[byte]);
        EXPECT_GT(values.size(), 8u) << "byte " << byte;
    }
}

TEST(NewGuid, IfNilKeepsAGivenGuidAndReplacesTheNilOne) {
    const Guid given = vlt::dao::StringToGuid("ffffffff-ffff-ffff-ffff-ffffffffffff");
    EXPECT_EQ(vlt::dao::NewGuidIfNil(given), given);
    const Guid nonVersion4 = vlt::dao::StringToGuid("00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(vlt::dao::NewGuidIfNil(nonVersion4), nonVersion4);
    const Guid made = vlt::dao::NewGuidIfNil(Guid{});
    EXPECT_FALSE(made.is_nil());
    EXPECT_EQ(made.version(), Guid::version_random_number_based);
    EXPECT_EQ(made.variant(), Guid::variant_rfc_4122);
}

}  // namespace
