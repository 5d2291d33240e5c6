#include "json_reader.h"

namespace oxa::services {

namespace {

constexpr char kWhitespace[] = " \r\n\t";
constexpr std::uint32_t kWhitespaceLength = 4;
// What ends a bare literal.
constexpr char kLiteralDelimiters[] = " \r\n\t{}[],\"";
constexpr std::uint32_t kLiteralDelimitersLength = 10;

result_t ReadString(IJsonInput* in, string8_t* text) {
  const result_t r = in->ReadUntil(text, true, "\"", 1);
  if (r < 0) return r;
  if (r == sFalse) return eUnexpected;  // the input ended inside the string
  return UnescapeJsonString(text);
}

class Reader {
 public:
  Reader(IJsonInput* in, IAllocator* allocator) noexcept : in_(in), allocator_(allocator) {}

  result_t Value(IJsonValue** slot, std::uint32_t depth) {
    if (const result_t s = in_->Skip(kWhitespace, kWhitespaceLength); s < 0) return s;
    char c = 0;
    result_t r = in_->Get(&c);
    if (r < 0) return r;
    switch (c) {
      case '"': {
        auto* scalar = MakeJsonValue<JsonScalar>(allocator_);
        *slot = scalar;
        r = ReadString(in_, &scalar->text);
        break;
      }
      case '[':
        if (depth >= kJsonMaxDepth) return eJsonTooDeep;
        r = List(slot, depth + 1);
        break;
      case '{':
        if (depth >= kJsonMaxDepth) return eJsonTooDeep;
        r = Hash(slot, depth + 1);
        break;
      case ',':
      case ']':
      case '}':
      case ':':
      case '=':
      case '>':
        return eUnexpected;
      default:
        r = Literal(slot, c);
        break;
    }
    if (r < 0) return r;
    const result_t s = in_->Skip(kWhitespace, kWhitespaceLength);
    return s < 0 ? s : sOk;
  }

 private:
  result_t Literal(IJsonValue** slot, char first) {
    auto* scalar = MakeJsonValue<JsonScalar>(allocator_);
    *slot = scalar;
    scalar->isString = false;
    scalar->text.push_back(first);
    const result_t r = in_->ReadUntil(&scalar->text, false, kLiteralDelimiters, kLiteralDelimitersLength);
    if (r < 0) return r;
    if (scalar->text == "null") {
      *slot = nullptr;
      DestroyJsonValue(scalar);
    }
    return sOk;
  }

  result_t List(IJsonValue** slot, std::uint32_t depth) {
    auto* list = MakeJsonValue<JsonList>(allocator_);
    *slot = list;
    for (;;) {
      if (const result_t s = in_->Skip(kWhitespace, kWhitespaceLength); s < 0) return s;
      char c = 0;
      result_t r = in_->Peek(&c);
      if (r < 0) return r;
      if (c != ']') {
        r = Value(list->Append(), depth);
        if (r < 0) return r;
      }
      r = in_->Get(&c);
      if (r < 0) return r;
      if (c == ']') return sOk;
      if (c != ',') return eUnexpected;
    }
  }

  result_t Hash(IJsonValue** slot, std::uint32_t depth) {
    auto* hash = MakeJsonValue<JsonHash>(allocator_);
    *slot = hash;
    string8_t key(allocator_);
    for (;;) {
      if (const result_t s = in_->Skip(kWhitespace, kWhitespaceLength); s < 0) return s;
      char c = 0;
      result_t r = in_->Get(&c);
      if (r < 0) return r;
      if (c == '}') return sOk;
      if (c != '"') return eUnexpected;
      key.clear();
      r = ReadString(in_, &key);
      if (r < 0) return r;
      if (const result_t s = in_->Skip(kWhitespace, kWhitespaceLength); s < 0) return s;
      r = in_->Match(":", 1);
      if (r < 0) return r;
      if (const result_t s = in_->Skip(kWhitespace, kWhitespaceLength); s < 0) return s;
      IJsonValue** entry = nullptr;
      r = hash->Add({key.data(), key.data() + key.size()}, &entry);
      if (r < 0) return r;
      r = Value(entry, depth);
      if (r < 0) return r;
      r = in_->Get(&c);
      if (r < 0) return r;
      if (c == '}') return sOk;
      if (c != ',') return eUnexpected;
    }
  }

  IJsonInput* in_;
  IAllocator* allocator_;
};

}  // namespace

result_t UnescapeJsonString(string8_t* text) {
  char* out = text->data();
  const char* p = text->data();
  const char* end = p + text->size();
  while (p != end) {
    const char c = *p++;
    if (c == '"') break;  // the closing quote
    if (c != '\\') {
      *out++ = c;
      continue;
    }
    if (p == end) return eUnexpected;
    switch (*p++) {
      case '"': *out++ = '"'; break;
      case '/': *out++ = '/'; break;
      case '\\': *out++ = '\\'; break;
      case 'b': *out++ = '\b'; break;
      case 'f': *out++ = '\f'; break;
      case 'n': *out++ = '\n'; break;
      case 'r': *out++ = '\r'; break;
      case 't': *out++ = '\t'; break;
      default: return eUnexpected;
    }
  }
  text->resize(static_cast<std::uint32_t>(out - text->data()));
  return sOk;
}

result_t ReadJsonValue(IJsonInput* in, IAllocator* allocator, IJsonValue** slot) {
  Reader reader(in, allocator);
  return reader.Value(slot, 0);
}

}  // namespace oxa::services
