/*
 * Checks that the key names and codes in the web page's script agree with those in the C++ header,
 * and that no two keys share a code. The script is read as text and its tables are pulled out with
 * regular expressions, then both sides become maps from name to number. Comparing whole maps
 * catches a key that is missing or different on either side.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace pw {
namespace {

using KeyTable = std::map<std::string, int>;

std::string PageScript() {
  std::ifstream in(PUSHWRIGHT_PAGE_JS);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The `Name: number` pairs of the object literal `const name = { ... };`.
KeyTable ObjectTable(const std::string& script, const std::string& name) {
  std::smatch object;
  // The body runs to the first closing brace, so a table must stay a flat literal ending in "};"
  // to be found.
  if (!std::regex_search(script, object, std::regex("const " + name + " = \\{([^}]*)\\};"))) {
    ADD_FAILURE() << "page.js has no table " << name;
    return {};
  }
  KeyTable table;
  const std::string body = object[1];
  const std::regex pair("(\\w+): (\\d+)");
  for (std::sregex_iterator it(body.begin(), body.end(), pair), end; it != end; ++it) {
    table[(*it)[1]] = std::stoi((*it)[2]);
  }
  return table;
}

template <size_t N>
KeyTable HeaderTable(const std::array<NamedKey, N>& keys) {
  KeyTable table;
  for (const NamedKey& key : keys) table[std::string(key.name)] = key.code;
  return table;
}

TEST(KeyVocabulary, PageMirrorsTheHeader) {
  const std::string script = PageScript();
  ASSERT_FALSE(script.empty()) << "cannot read " << PUSHWRIGHT_PAGE_JS;
  EXPECT_EQ(ObjectTable(script, "kCodes"), HeaderTable(kCodeKeys));
  EXPECT_EQ(ObjectTable(script, "kScanCodes"), HeaderTable(kExtendedKeys));
  std::smatch mode;
  ASSERT_TRUE(std::regex_search(script, mode, std::regex("const kModeCode = (\\d+);")));
  EXPECT_EQ(std::stoi(mode[1]), kModeCode);
}

// Plain codes and scan codes are checked in separate sets, so a scan code may equal a plain one.
// The mode code is put in first, which makes any plain key that reuses it fail.
TEST(KeyVocabulary, EveryKeyHasACodeOfItsOwn) {
  std::set<int> codes = {kModeCode};
  for (const NamedKey& key : kCodeKeys) EXPECT_TRUE(codes.insert(key.code).second) << key.name;
  std::set<int> scans;
  for (const NamedKey& key : kExtendedKeys) EXPECT_TRUE(scans.insert(key.code).second) << key.name;
  // The explicit length is needed because the text starts with a zero byte, where a C string would
  // end.
  EXPECT_EQ(kUpArrow, KeyText("\0H", 2));
  EXPECT_EQ(ExtendedKey(FunctionKeyScan(kFunctionKeys)), KeyText("\0D", 2));
}

}  // namespace
}  // namespace pw
