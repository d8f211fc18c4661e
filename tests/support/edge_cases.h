// Worked cases of the digit-sum step rule, each with its companion worked
// out by hand and what it shows. Both the rule and the expectations in
// digit_sum_oracle.h must give every one of them.

#ifndef RANGE_REPORT_TESTS_EDGE_CASES_H_
#define RANGE_REPORT_TESTS_EDGE_CASES_H_

#include <string>

namespace oracle {

// Each row carries its own line, so that a failure names where its
// expectation is written.
struct EdgeCase {
  int line;
  const char* input;
  const char* expected;
  const char* shows;
};

inline constexpr EdgeCase kEdgeCases[] = {
    {__LINE__, "0", "-1", "no pivot, single digit"},
    {__LINE__, "5", "-6", "no pivot, single digit raised"},
    {__LINE__, "9", "-19", "no pivot, all nines"},
    {__LINE__, "10", "2",
     "leading 1 lowered to 0 and dropped; units raised twice"},
    {__LINE__, "18", "-19", "a headroom of 1 is not enough"},
    {__LINE__, "19", "-29", "no pivot, the tens digit raised"},
    {__LINE__, "20", "12", "pivot at the front"},
    {__LINE__, "73", "65", "one digit takes both raises"},
    {__LINE__, "99", "-199", "no pivot, all nines"},
    {__LINE__, "100", "20", "a zero is never the pivot, whatever its headroom"},
    {__LINE__, "110", "102", "pivot in the middle"},
    {__LINE__, "118", "38", "middle headroom of 1 passed over for the front"},
    {__LINE__, "120", "112", "last digit raised twice"},
    {__LINE__, "188", "99", "second raise moves on past a new 9"},
    {__LINE__, "189", "-199", "no nonzero digit with headroom 2"},
    {__LINE__, "205", "125", "not the largest qualifying number"},
    {__LINE__, "909", "829", "the pivot's neighbour takes both raises"},
    {__LINE__, "-1", "-2", "negative, units raised"},
    {__LINE__, "-10", "-11", "negative, units raised"},
    {__LINE__, "-109", "-119", "negative, the 9 skipped"},
    {__LINE__, "-120", "-121", "negative, units raised"},
    {__LINE__, "-99", "-199", "negative, all nines"},
    {__LINE__, "-909", "-919", "negative, rightmost 9 skipped"},
    {__LINE__, "2147483647", "2147483639", "INT_MAX"},
    {__LINE__, "-2147483648", "-2147483649", "INT_MIN"},
};

// Where a case's expectation is written, as "file:line" from the top of
// the project.
inline std::string where(const EdgeCase& c) {
  return "tests/support/edge_cases.h:" + std::to_string(c.line);
}

}  // namespace oracle

#endif  // RANGE_REPORT_TESTS_EDGE_CASES_H_
