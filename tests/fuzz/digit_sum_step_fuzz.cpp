// libFuzzer target for the digit-sum step rule. Each input is used twice:
// as raw bytes, which must give either exactly the companion worked out
// independently or, for a text that is not a decimal text, the empty
// string; and turned into a decimal text of any length and either sign,
// whose companion must be exactly the one worked out.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "digit_sum_oracle.h"
#include "range_report/digit_sum_step.h"

namespace {

void require_companion(std::string_view input, const std::string& result) {
  const std::string account = oracle::check_companion(input, result);
  if (account.empty()) return;
  std::fprintf(stderr, "violation: %s\n", account.c_str());
  std::abort();
}

// A decimal text from any bytes: the first byte's low bit is the sign,
// every later byte gives one digit, and leading zeros are dropped.
std::string decimal_text_from(std::string_view bytes) {
  const bool negative = !bytes.empty() && (bytes[0] & 1) != 0;
  std::string digits;
  for (char byte : bytes.substr(bytes.empty() ? 0 : 1)) {
    const char digit =
        static_cast<char>('0' + static_cast<unsigned char>(byte) % 10);
    if (digits.empty() && digit == '0') continue;
    digits.push_back(digit);
  }
  if (digits.empty()) return "0";
  return negative ? "-" + digits : digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string raw_result = range_report::digit_sum_step(bytes);
  if (oracle::is_decimal_text(bytes)) {
    require_companion(bytes, raw_result);
  } else if (!raw_result.empty()) {
    std::fprintf(stderr, "a text that is not a decimal text gave \"%s\"\n",
                 raw_result.c_str());
    std::abort();
  }

  const std::string text = decimal_text_from(bytes);
  require_companion(text, range_report::digit_sum_step(text));
  return 0;
}
