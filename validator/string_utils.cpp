#include "validator/string_utils.h"

#include <algorithm>
#include <cstddef>
#include <mutex>

#include <boost/make_shared.hpp>

namespace vlt::validator {

namespace {

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsWordCharOrHyphen(char c) { return IsWordChar(c) || c == '-'; }

// The characters that "." of a pattern does not match.
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// The end of the run of characters from pos on that satisfy pred.
template <class Pred>
std::size_t RunEnd(const std::string& text, std::size_t pos, Pred pred) {
    while (pos < text.size() && pred(text[pos])) ++pos;
    return pos;
}

// Whether text from pos on begins with an optional "-" and 1 to 10 digits; end receives the
// position after the digits.
bool IsSignedNumber(const std::string& text, std::size_t pos, std::size_t& end) {
    if (pos < text.size() && text[pos] == '-') ++pos;
    end = RunEnd(text, pos, IsDigit);
    const std::size_t digits = end - pos;
    return digits >= 1 && digits <= 10;
}

// Whether text from pos on is word characters or "-", then "." and a word character, then
// anything but a line end.
bool IsHostAndRest(const std::string& text, std::size_t pos) {
    const std::size_t label = RunEnd(text, pos, IsWordCharOrHyphen);
    if (label == pos || label + 1 >= text.size() || text[label] != '.' || !IsWordChar(text[label + 1])) return false;
    return std::none_of(text.begin() + static_cast<std::ptrdiff_t>(label), text.end(), IsLineEnd);
}

bool IsAllowedCharacter(char c) {
    // "+" to "=" is a range: + , - . / 0-9 : ; < =
    if (IsWordChar(c) || (c >= '+' && c <= '=')) return true;
    switch (c) {
    case '%': case '>': case '*': case '(': case ')': case '[': case ']': case '{': case '}': case '^':
    case '"': case '\'': case ' ': case '~': case '@': case '#': case '$': case '&': case '|':
        return true;
    default:
        return false;
    }
}

struct Holders {
    std::mutex mutex;
    boost::shared_ptr<IStringUtils> installed;
    boost::shared_ptr<IStringUtils> byDefault;
};

Holders& TheHolders() {
    static Holders holders;
    return holders;
}

}  // namespace

std::string DefaultStringUtilsImpl::CapitalizeWords(const std::string& text) {
    std::string result = text;
    for (std::size_t i = 0; i < result.size(); ++i) {
        const char c = result[i];
        if ((i == 0 || IsSpace(result[i - 1])) && c >= 'a' && c <= 'z') result[i] = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

bool DefaultStringUtilsImpl::IsIntegerPair(const std::string& text) {
    std::size_t end = 0;
    if (!IsSignedNumber(text, 0, end) || end >= text.size() || text[end] != '|') return false;
    return IsSignedNumber(text, end + 1, end) && end == text.size();
}

bool DefaultStringUtilsImpl::IsEmail(const std::string& text) {
    return !text.empty() && text.size() <= 255 && text.find('@') != std::string::npos;
}

bool DefaultStringUtilsImpl::HasAllowedCharacters(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsAllowedCharacter);
}

bool DefaultStringUtilsImpl::IsUrl(const std::string& text) {
    if (IsHostAndRest(text, 0)) return true;
    // A scheme: word characters or "-", ":", "/" and an optional second "/". The host part
    // begins with a word character or "-", so a second "/" always belongs to the scheme.
    const std::size_t colon = RunEnd(text, 0, IsWordCharOrHyphen);
    if (colon == 0 || colon + 1 >= text.size() || text[colon] != ':' || text[colon + 1] != '/') return false;
    std::size_t host = colon + 2;
    if (host < text.size() && text[host] == '/') ++host;
    return IsHostAndRest(text, host);
}

boost::shared_ptr<IStringUtils> GetStringUtils() {
    Holders& holders = TheHolders();
    const std::lock_guard<std::mutex> lock(holders.mutex);
    if (holders.installed) return holders.installed;
    if (!holders.byDefault) holders.byDefault = boost::make_shared<DefaultStringUtilsImpl>();
    return holders.byDefault;
}

void SetStringUtils(const boost::shared_ptr<IStringUtils>& utils) {
    Holders& holders = TheHolders();
    const std::lock_guard<std::mutex> lock(holders.mutex);
    holders.installed = utils;
}

boost::shared_ptr<IStringUtils> GetCustomStringUtils() {
    Holders& holders = TheHolders();
    const std::lock_guard<std::mutex> lock(holders.mutex);
    return holders.installed;
}

}  // namespace vlt::validator
