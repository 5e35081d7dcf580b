/*
 * Runs verify_signature against keys and signatures that TestKey makes at run time, so no fixed
 * key text is stored. A table varies one input at a time (the form, the line ends, the data, the
 * key, the trusted comment) and names the error expected for it. A second test pins the complete
 * key id message, which the table compares just by its beginning.
 */
#include "updater/signature.hpp"

#include <gtest/gtest.h>

#include "updater/test_fixtures.hpp"

namespace quillpane::updater {
namespace {

using testing::SignatureForm;
using testing::TestKey;

// Swaps the trusted comment of a signature text, keeping its global signature.
std::string with_trusted_comment(const std::string& signature, const std::string& comment) {
  // The 18 is the length of the searched text, its newline included, so `start` lands on the
  // comment's first character. The newline also keeps the search from matching inside "untrusted
  // comment: ".
  const auto start = signature.find("\ntrusted comment: ") + 18;
  const auto end = signature.find('\n', start);
  return signature.substr(0, start) + comment + signature.substr(end);
}

TEST(Signature, VerifiesOnlyTheSignedFileWithTheConfiguredKey) {
  const TestKey key = TestKey::generate();
  const TestKey other = TestKey::generate();
  const std::string archive = "the archive's bytes\n";
  const std::string good = key.sign(archive);

  struct Case {
    const char* name;
    std::string public_key;
    std::string signature;
    std::string data;
    std::string error;  // "" when it verifies
  };
  const Case cases[] = {
      {"prehashed", key.public_key_text(), good, archive, ""},
      {"legacy", key.public_key_text(), key.sign(archive, SignatureForm::Legacy), archive, ""},
      {"CRLF line ends", key.public_key_text(), [&] {
         std::string s;
         for (char c : good) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return s;
       }(), archive, ""},
      {"tampered archive", key.public_key_text(), good, "the archive's bytes!\n",
       "The update's signature does not match the downloaded file"},
      {"tampered legacy archive", key.public_key_text(), key.sign(archive, SignatureForm::Legacy), archive + " ",
       "The update's signature does not match the downloaded file"},
      {"wrong key id", key.public_key_text(), other.sign(archive), archive, "The update was signed with another key"},
      {"same id, other key", key.public_key_text(), [&] {
         // The impostor signs with the other secret key but carries the expected id. The id
         // comparison therefore passes, and the Ed25519 check itself has to refuse the signature.
         TestKey impostor = other;
         impostor.id = key.id;
         return impostor.sign(archive);
       }(), archive, "The update's signature does not match the downloaded file"},
      {"bad trusted comment", key.public_key_text(), with_trusted_comment(good, "timestamp:1\tfile:other.tar.gz"),
       archive, "The trusted comment of the update's signature does not verify"},
      {"not a signature", key.public_key_text(), "untrusted comment: x\nAAAA\n", archive,
       "The update's signature is not a minisign signature"},
      {"not a key", "untrusted comment: x\nnot base64!\n", good, archive,
       "The update's public key is not a minisign public key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto verified = verify_signature(c.public_key, c.signature, c.data);
    if (c.error.empty()) {
      EXPECT_TRUE(verified) << verified.error();
    } else {
      // Stops here when verification passed by mistake, since there would be no error to read
      // below.
      ASSERT_FALSE(verified);
      // Compared as a prefix because the key id message goes on with ids that are random in each
      // run.
      EXPECT_EQ(verified.error().substr(0, c.error.size()), c.error);
    }
  }
}

TEST(Signature, NamesBothKeyIdsWhenAnotherKeySigned) {
  TestKey key = TestKey::generate();
  TestKey other = TestKey::generate();
  key.id = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  // Ids print last byte first, as a little-endian number padded to 16 digits: A0 in byte 0 ends
  // the text and 0B in byte 7 begins it, with its leading zero kept.
  other.id = {0xA0, 0, 0, 0, 0, 0, 0, 0x0B};
  auto verified = verify_signature(key.public_key_text(), other.sign("x"), "x");
  ASSERT_FALSE(verified);
  EXPECT_EQ(verified.error(), "The update was signed with another key (key id 0B000000000000A0, expected 0807060504030201)");
}

}  // namespace
}  // namespace quillpane::updater
