#include "bl/validation_key_paths.h"

#include <string>

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <boost/uuid/string_generator.hpp>
#include <gtest/gtest.h>

namespace {

namespace helpers = vlt::bl::entity::validation::helpers;
using vlt::validator::KeyPath;

// The one-field providers give one component of the field's name and no attributes, a new
// path at every call.
TEST(ValidationKeyPaths, FieldPaths) {
    const struct {
        KeyPath (*provider)();
        const char* name;
    } cases[] = {
        {&helpers::NameKeyPath, "name"},          {&helpers::ContentKeyPath, "content"},
        {&helpers::CommentKeyPath, "comment"},    {&helpers::IconKeyPath, "icon"},
        {&helpers::UrlKeyPath, "url"},            {&helpers::PathKeyPath, "path"},
        {&helpers::WindowsIdKeyPath, "windows_id"}, {&helpers::HardwareIdKeyPath, "hardware_id"},
        {&helpers::DeviceNameKeyPath, "device_name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::function<KeyPath()> provider = c.provider;
        KeyPath path = provider();
        ASSERT_EQ(path.components.size(), 1u);
        EXPECT_EQ(path.components[0].name, c.name);
        EXPECT_TRUE(path.components[0].attributes.empty());
        path.components.clear();
        EXPECT_EQ(provider().components.size(), 1u) << "nothing is cached";
    }
}

// The login providers, with the login's GUID bound: "login" carrying only that GUID, then
// the field; two GUIDs give paths that differ only in the attribute.
TEST(ValidationKeyPaths, LoginPaths) {
    boost::uuids::string_generator parse;
    const boost::uuids::uuid first = parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    const boost::uuids::uuid second = parse("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    const struct {
        KeyPath (*provider)(const boost::uuids::uuid&);
        const char* field;
    } cases[] = {
        {&helpers::LoginUserNameKeyPath, "user_name"},
        {&helpers::LoginPasswordKeyPath, "password"},
        {&helpers::LoginCommentKeyPath, "comment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        for (const boost::uuids::uuid& guid : {first, second}) {
            const boost::function<KeyPath()> provider = boost::bind(c.provider, guid);
            const KeyPath path = provider();
            ASSERT_EQ(path.components.size(), 2u);
            EXPECT_EQ(path.components[0].name, "login");
            ASSERT_EQ(path.components[0].attributes.size(), 1u);
            const auto attribute = path.components[0].attributes.find("guid");
            ASSERT_NE(attribute, path.components[0].attributes.end());
            EXPECT_EQ(boost::any_cast<boost::uuids::uuid>(attribute->second), guid);
            EXPECT_EQ(path.components[1].name, c.field);
            EXPECT_TRUE(path.components[1].attributes.empty());
        }
    }
}

}  // namespace
