// The words of a script line: blank space, comments and numbers as the parser reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tl::script {

/// Without blank space at either end.
std::string trimBlank(const std::string& s);
/// The line before its comment: a '#' at the start or after blank space opens one; inside a
/// word (label=#1) it is text.
std::string stripComment(const std::string& line);
/// The blank-separated words.
std::vector<std::string> splitWords(const std::string& s);
/// Text after the first `count` words, as written (label texts and values keep their spaces).
std::string restAfterWords(const std::string& s, int count);
/// A whole decimal number that fits 64 bits; false for anything else.
bool parseLong(const std::string& s, int64_t* out);
/// A finite decimal number; false for anything else, nan and inf included.
bool parseFinite(const std::string& s, double* out);
/// True for a word that reads wholly as a number that is not finite ("nan", "inf", "1e999").
bool isNonFiniteNumber(const std::string& s);

}  // namespace tl::script
