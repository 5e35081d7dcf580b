/*
 * Checks the decoder in three steps: where a read may be cut, how invalid bytes are replaced, and
 * how held-back bytes pass from one push to the next or out through finish.
 */
#include "pty/output_decoder.hpp"

#include <gtest/gtest.h>

namespace quillpane::pty {
namespace {

struct CarryCase {
  const char* name;
  std::string data;
  std::size_t head;
};

TEST(Utf8HeadLength, HoldsBackOnlyAnUnfinishedTrailingSequence) {
  // Only the last four bytes are searched for a lead. In E2 80 80 80 80 those four are all
  // continuation bytes, so the E2 goes unseen and all 5 bytes count as sendable.
  const CarryCase cases[] = {
      {"ascii", "abc", 3},
      {"euro cut after two bytes", "a\xE2\x82", 1},
      {"euro whole", "a\xE2\x82\xAC", 4},
      {"two-byte lead alone", "ab\xC3", 2},
      {"four-byte cut after three", "\xF0\x9F\x98", 0},
      {"four-byte whole", "\xF0\x9F\x98\x80", 4},
      {"only continuation bytes", "\x80\x80\x80\x80", 4},
      {"continuation run longer than four", "\xE2\x80\x80\x80\x80", 5},
      {"lead that cannot start a sequence", "a\xFF", 2},
      {"lead announces less than it has", "\xC3\xA9\x80", 3},
      {"single byte lead", "\xE2", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_head_length(c.data), c.head) << c.name;
}

TEST(DecodeLossy, OneReplacementPerMaximalInvalidSubpart) {
  // B is a hex digit, so it needs a literal of its own or the \xFF escape would swallow it. F4 90
  // would lie above U+10FFFF, so each of its four bytes is replaced separately.
  const std::pair<std::string, std::string> cases[] = {
      {"plain ascii text", "plain ascii text"},
      {"A\xFF" "B", "A\uFFFDB"},
      {"\xE0\x80" "C", "\uFFFD\uFFFDC"},        // E0 needs A0..BF next
      {"\xE2\x82", "\uFFFD"},                  // truncated sequence: one
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"0123456789\xC3\xA9xyz\x80", "0123456789\xC3\xA9xyz\uFFFD"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(decode_lossy(in), out);
}

TEST(OutputDecoder, CharacterSplitAcrossReadsArrivesWhole) {
  OutputDecoder decoder;
  EXPECT_EQ(decoder.push("\xE2\x82"), std::nullopt);  // only carry: nothing to send
  EXPECT_EQ(decoder.carried(), 2u);
  EXPECT_EQ(decoder.push("\xAC!"), "\u20AC!");
  EXPECT_EQ(decoder.carried(), 0u);

  // One four-byte character over three reads: the carry grows from two bytes to three before the
  // last byte completes it.
  EXPECT_EQ(decoder.push("ok\xF0\x9F"), "ok");
  EXPECT_EQ(decoder.push("\x98"), std::nullopt);
  EXPECT_EQ(decoder.push("\x80."), "\U0001F600.");
}

TEST(OutputDecoder, FinishFlushesTheCarry) {
  OutputDecoder decoder;
  EXPECT_EQ(decoder.finish(), std::nullopt);
  EXPECT_EQ(decoder.push("x\xE2\x82"), "x");
  // The two carried bytes are one cut sequence, hence one U+FFFD. The call also empties the carry,
  // so the next one gives none.
  EXPECT_EQ(decoder.finish(), "\uFFFD");
  EXPECT_EQ(decoder.finish(), std::nullopt);
}

}  // namespace
}  // namespace quillpane::pty
