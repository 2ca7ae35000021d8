/*
 * Checks chainage texts and joins them into a file path; rangeFile checks nothing itself, so
 * rangeNameRefusal must accept both texts first.
 */
#include "roaddesign/quantities/reportname.h"

namespace road {

std::string rangeNameRefusal(const std::string& from, const std::string& to) {
  // When both texts hold a "/", the message names only `from`.
  for (const std::string* t : {&from, &to})
    if (t->find('/') != std::string::npos)
      return "The chainage \"" + *t + "\" cannot be part of a file name, for it holds \"/\".";
  return {};
}

std::filesystem::path rangeFile(const std::filesystem::path& folder, const std::string& prefix,
                                const std::string& from, const std::string& joint, const std::string& to,
                                const std::string& extension) {
  return folder / (prefix + from + joint + to + extension);
}

}  // namespace road
