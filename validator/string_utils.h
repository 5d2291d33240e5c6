// The text checks behind the field formats (IsIntegerPair, IsEmail, HasAllowedCharacters,
// IsUrl) and the word capitalisation of the account name generator, through one small
// interface whose process-wide implementation can be replaced.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

namespace vlt::validator {

// Held through boost::shared_ptr, never deleted through this interface.
class IStringUtils {
public:
    // Every word character (ASCII letter, digit or "_") at the start of text or right after a
    // white-space character, upper-cased: "my shop" becomes "My Shop".
    virtual std::string CapitalizeWords(const std::string& text) = 0;
    // An optional "-" and 1 to 10 decimal digits, "|", again an optional "-" and 1 to 10
    // digits, and nothing else ("12|2015", "-1|-1").
    virtual bool IsIntegerPair(const std::string& text) = 0;
    // 1 to 255 bytes containing "@".
    virtual bool IsEmail(const std::string& text) = 0;
    // One or more characters, each a word character, the blank or one of
    // + , - . / : ; < = % > * ( ) [ ] { } ^ " ' ~ @ # $ & |
    virtual bool HasAllowedCharacters(const std::string& text) = 0;
    // An optional scheme (word characters or "-", ":" and one or two "/"), then word
    // characters or "-", at least one "." followed by a word character, then anything but a
    // line end ("www.example.com", "https://example.com/x").
    virtual bool IsUrl(const std::string& text) = 0;

protected:
    ~IStringUtils() = default;
};

// The checks of IStringUtils, each a single pass over the text: the texts come from users,
// so no check may backtrack or recurse with their length. Word and white-space characters
// are ASCII ones; a byte above 127 is neither. No state; one instance serves every thread.
class DefaultStringUtilsImpl : public IStringUtils {
public:
    std::string CapitalizeWords(const std::string& text) override;
    bool IsIntegerPair(const std::string& text) override;
    bool IsEmail(const std::string& text) override;
    bool HasAllowedCharacters(const std::string& text) override;
    bool IsUrl(const std::string& text) override;
};

// The utilities in use: those installed with SetStringUtils, else the default ones (one
// DefaultStringUtilsImpl, made on first use and kept until the process ends).
boost::shared_ptr<IStringUtils> GetStringUtils();
// Installs utilities; an empty pointer returns to the default ones. Takes effect at the next
// GetStringUtils.
void SetStringUtils(const boost::shared_ptr<IStringUtils>& utils);
// The installed utilities; empty when none are installed.
boost::shared_ptr<IStringUtils> GetCustomStringUtils();

}  // namespace vlt::validator
