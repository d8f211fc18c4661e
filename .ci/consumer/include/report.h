// The consumer's own report: a header whose name range_report's own
// headers must not take from it.

#ifndef CONSUMER_REPORT_H_
#define CONSUMER_REPORT_H_

#include <string>

// Prints "text -> companion" and returns whether the companion is
// `expected`.
bool consumer_report(const std::string& text, const std::string& companion,
                     const std::string& expected);

#endif  // CONSUMER_REPORT_H_
