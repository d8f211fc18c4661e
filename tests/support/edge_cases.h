// Worked cases of the digit-sum step rule, each with its companion worked
// out by hand and what it shows. Both the rule and the expectations in
// digit_sum_oracle.h must give every one of them.

#ifndef RANGE_REPORT_TESTS_EDGE_CASES_H_
#define RANGE_REPORT_TESTS_EDGE_CASES_H_

namespace oracle {

struct EdgeCase {
  const char* input;
  const char* expected;
  const char* shows;
};

inline constexpr EdgeCase kEdgeCases[] = {
    {"0", "-1", "no pivot, single digit"},
    {"5", "-6", "no pivot, single digit raised"},
    {"9", "-19", "no pivot, all nines"},
    {"10", "2", "leading 1 lowered to 0 and dropped; units raised twice"},
    {"18", "-19", "a headroom of 1 is not enough"},
    {"19", "-29", "no pivot, the tens digit raised"},
    {"20", "12", "pivot at the front"},
    {"73", "65", "one digit takes both raises"},
    {"99", "-199", "no pivot, all nines"},
    {"100", "20", "a zero is never the pivot, whatever its headroom"},
    {"110", "102", "pivot in the middle"},
    {"118", "38", "middle headroom of 1 passed over for the front"},
    {"120", "112", "last digit raised twice"},
    {"188", "99", "second raise moves on past a new 9"},
    {"189", "-199", "no nonzero digit with headroom 2"},
    {"205", "125", "not the largest qualifying number"},
    {"909", "829", "the pivot's neighbour takes both raises"},
    {"-1", "-2", "negative, units raised"},
    {"-10", "-11", "negative, units raised"},
    {"-109", "-119", "negative, the 9 skipped"},
    {"-120", "-121", "negative, units raised"},
    {"-99", "-199", "negative, all nines"},
    {"-909", "-919", "negative, rightmost 9 skipped"},
    {"2147483647", "2147483639", "INT_MAX"},
    {"-2147483648", "-2147483649", "INT_MIN"},
};

}  // namespace oracle

#endif  // RANGE_REPORT_TESTS_EDGE_CASES_H_
