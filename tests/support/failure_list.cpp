/*
 * Counts failures while keeping only the first few accounts, and renders text so that an account
 * stays on one line.
 */
#include "failure_list.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace oracle {

void FailureList::add(std::string account) {
  if (account.empty()) return;
  ++count_;
  // The count runs on past kShown, as summary() relies on: 5 failures show 3 accounts and "and 2
  // more".
  if (shown_.size() < kShown) shown_.push_back(std::move(account));
}

std::string FailureList::summary() const {
  if (count_ == 0) return std::string();
  std::string text = std::to_string(count_) + " failed:\n";
  for (const std::string& account : shown_) text += "  " + account + "\n";
  if (count_ > shown_.size()) {
    text += "  and " + std::to_string(count_ - shown_.size()) + " more\n";
  }
  return text;
}

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\\' || c == '"') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c >= ' ' && c <= '~') {
      out.push_back(c);
    } else {
      // Holds \x, two digits and the terminating null; without the cast, a negative char would
      // print as eight digits and be cut short.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  return out;
}

}  // namespace oracle
