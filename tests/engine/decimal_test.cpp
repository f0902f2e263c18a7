// The one digit reader behind the save's integers, the settings' volumes and the host record.
#include "engine/core/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace tl::engine {
namespace {

// value is compared only where reads is true; the zeros in the refused rows are fillers.
struct DigitsCase {
  std::string text;
  size_t maxDigits;
  bool reads;
  int64_t value;
};

// Leading zeros count towards the limit: 007 fills a limit of 3. 2147483648 is one above the
// largest signed 32-bit value, so it needs the 64-bit result.
TEST(ParseDigits, ReadsOnlyPlainDigitsUpToTheLimit) {
  const DigitsCase cases[] = {
      {"0", 3, true, 0},
      {"007", 3, true, 7},
      {"100", 3, true, 100},
      {"1000", 3, false, 0},
      {"2147483648", 10, true, 2147483648LL},
      {"99999999999", 10, false, 0},
      {"", 3, false, 0},
      {"-1", 3, false, 0},
      {"+1", 3, false, 0},
      {" 1", 3, false, 0},
      {"1 ", 3, false, 0},
      {"1a", 3, false, 0},
  };
  for (const DigitsCase& c : cases) {
    // No run of digits reads as -42, so finding it again shows that a refusal wrote nothing.
    int64_t value = -42;
    EXPECT_EQ(parseDigits(c.text.data(), c.text.size(), c.maxDigits, &value), c.reads)
        << '"' << c.text << "\" with at most " << c.maxDigits << " digits";
    EXPECT_EQ(value, c.reads ? c.value : -42) << '"' << c.text << "\": a refused text leaves *out";
  }
}

}  // namespace
}  // namespace tl::engine
