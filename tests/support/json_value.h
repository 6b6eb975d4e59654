/*
 * Parses JSON by recursive descent over a string view, with one position that moves forward and no
 * backtracking. The first character of a value picks the method that reads it, and objects and
 * arrays call back into the same choice for their members. Strings and numbers are copied into the
 * tree, so the tree does not depend on the text once parsing is done. Line-by-line input gets a
 * fresh reader for each line.
 */
#pragma once

// A strict reader of JSON text (RFC 8259) for the tests of programs that
// write it: a value tree, or std::runtime_error at the first character that
// is not JSON. Written apart from the writers it checks, so that a test
// parses what a script would.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pw::test {

// One node of the tree. Asking for the wrong kind through an accessor raises
// std::bad_variant_access.
struct JsonValue {
  using Object = std::map<std::string, JsonValue>;
  using Array = std::vector<JsonValue>;
  // Arrays and objects sit behind shared_ptr because JsonValue is still incomplete here; a copied
  // node therefore shares its children with the original.
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>>
      value;

  bool IsObject() const { return std::holds_alternative<std::shared_ptr<Object>>(value); }
  const Object& object() const { return *std::get<std::shared_ptr<Object>>(value); }
  const Array& array() const { return *std::get<std::shared_ptr<Array>>(value); }
  const std::string& string() const { return std::get<std::string>(value); }
  double number() const { return std::get<double>(value); }
  bool boolean() const { return std::get<bool>(value); }
  // False for a value that is not an object, where operator[] would raise.
  bool Has(const std::string& key) const { return IsObject() && object().count(key) > 0; }
  // A member of an object; raises std::out_of_range when it has none.
  const JsonValue& operator[](const std::string& key) const { return object().at(key); }
};

// Reads one document per instance. It keeps only a view, so the text must stay alive until
// Document returns.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // The one value the text holds, with nothing but white space after it.
  JsonValue Document() {
    JsonValue v = Value();
    Space();
    if (at_ != text_.size()) Fail("text after the value");
    return v;
  }

 private:
  // The position is a byte offset from 0 and shows how far reading got, which can be just past the
  // offending character.
  [[noreturn]] void Fail(const std::string& why) const {
    throw std::runtime_error("not JSON at " + std::to_string(at_) + ": " + why);
  }
  void Space() {
    while (at_ < text_.size() && std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos)
      ++at_;
  }
  // Skips white space even when it then returns false, so callers may try one character after
  // another.
  bool Take(char ch) {
    Space();
    if (at_ < text_.size() && text_[at_] == ch) {
      ++at_;
      return true;
    }
    return false;
  }
  void Expect(char ch) {
    if (!Take(ch)) Fail(std::string("'") + ch + "' expected");
  }
  // Does not check what follows the word: in "truex" the x is left for the caller, which finds no
  // comma, bracket or end there.
  void Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) Fail("unknown word");
    at_ += word.size();
  }

  JsonValue Value() {
    Space();
    if (at_ >= text_.size()) Fail("a value expected");
    const char ch = text_[at_];
    if (ch == '{') return Obj();
    if (ch == '[') return Arr();
    if (ch == '"') return {String()};
    if (ch == 't') return Word("true"), JsonValue{true};
    if (ch == 'f') return Word("false"), JsonValue{false};
    if (ch == 'n') return Word("null"), JsonValue{nullptr};
    // Whatever else the character is, Number either accepts it or fails with "a digit expected".
    return {Number()};
  }

  // After a comma a key must follow, so {"a":1,} fails at the closing brace, where String finds no
  // quote.
  JsonValue Obj() {
    Expect('{');
    auto object = std::make_shared<JsonValue::Object>();
    if (!Take('}')) {
      do {
        Space();
        const std::string key = String();
        Expect(':');
        // emplace leaves an existing key alone and reports false, which turns a repeated key into
        // an error instead of a silent loss.
        if (!object->emplace(key, Value()).second) Fail("a key twice");
      } while (Take(','));
      Expect('}');
    }
    return {object};
  }

  // A trailing comma is refused here too: in [1,] the bracket is passed to Value, which ends in
  // Number and fails.
  JsonValue Arr() {
    Expect('[');
    auto array = std::make_shared<JsonValue::Array>();
    if (!Take(']')) {
      do {
        array->push_back(Value());
      } while (Take(','));
      Expect(']');
    }
    return {array};
  }

  // Walks the grammar first and converts afterwards, because std::stod alone would also take forms
  // such as "+1", "0x10" or "inf". For -0.5e+3 the whole span is accepted and gives -500.
  double Number() {
    const size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const auto digits = [&] {
      const size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      if (at_ == from) Fail("a digit expected");
    };
    // A leading 0 stands alone: "01" is read as 0, and the 1 left over makes the caller fail.
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else {
      digits();
    }
    if (at_ < text_.size() && text_[at_] == '.') ++at_, digits();
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      digits();
    }
    return std::stod(std::string(text_.substr(start, at_ - start)));
  }

  // Must start right at the quote, since it skips no white space itself.
  std::string String() {
    if (at_ >= text_.size() || text_[at_] != '"') Fail("a string expected");
    ++at_;
    std::string out;
    while (true) {
      if (at_ >= text_.size()) Fail("an unterminated string");
      // Unsigned, so that bytes from 0x80 up are not taken for control characters where char is
      // signed.
      const auto ch = static_cast<unsigned char>(text_[at_++]);
      if (ch == '"') return out;
      if (ch < 0x20) Fail("a control character in a string");
      if (ch != '\\') {
        out += static_cast<char>(ch);
        continue;
      }
      if (at_ >= text_.size()) Fail("an unterminated escape");
      const char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': Utf8(Hex4(), out); break;
        default: Fail("an unknown escape");
      }
    }
  }

  // The length is checked once up front, so the loop can read without further checks. Each digit
  // shifts the code by four bits: 00e9 gives 14, then 14 * 16 + 9 = 233.
  uint32_t Hex4() {
    if (at_ + 4 > text_.size()) Fail("a short \\u escape");
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[at_++];
      // Fail never returns; the 0 after it only gives the expression an int type.
      code = code * 16 + static_cast<uint32_t>(h >= '0' && h <= '9'   ? h - '0'
                                               : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                               : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                                      : (Fail("a bad hex digit"), 0));
    }
    return code;
  }

  // Appends the code as one, two or three bytes; four hex digits reach at most 0xFFFF, so no
  // longer form is needed. 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
  static void Utf8(uint32_t code, std::string& out) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

// Every line of `text` as one JSON document.
inline std::vector<JsonValue> JsonLines(std::string_view text) {
  // Empty text gives no values, but a blank line is an error, as it holds no value. Positions in
  // messages count from the start of the line concerned.
  std::vector<JsonValue> values;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) throw std::runtime_error("a JSON line without its line end");
    values.push_back(JsonReader(text.substr(0, end)).Document());
    text.remove_prefix(end + 1);
  }
  return values;
}

}  // namespace pw::test
