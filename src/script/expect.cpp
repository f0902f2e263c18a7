/*
 * Evaluates one check of a script against a JSON state. checkExpect first lets resolvePath walk
 * the dotted path to a value, then settles exists and absent by presence alone, and otherwise has
 * compare weigh the value against the wanted text. The wanted side is text throughout, and the
 * type of the JSON value decides how it is read. A failed check leaves its explanation in *why.
 */
#include "script/expect.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tl::script {

namespace {

// Accepts the text only when strtod uses all of it: "12" passes, "12px" does not. *out is written
// on success alone.
bool toNumber(const std::string& s, double* out) {
  if (s.empty()) return false;
  // strtod reports an out-of-range number through errno but does not reset it, so an old error
  // would otherwise fail a good number.
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || *end != '\0') return false;
  *out = v;
  return true;
}

// Strips one outer pair of quotes and handles no escapes. A quoted number ends up the same as a
// bare one. The size test keeps a lone quote character from counting as both ends.
std::string unquote(const std::string& s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// The type found in the node decides how the wanted text is read, so tag=58 matches the number 58
// as well as the string "58". A node without the key does not match.
bool matchesSelector(const Json& node, const std::string& key, const std::string& want) {
  auto it = node.find(key);
  if (it == node.end()) return false;
  if (it->is_string()) return it->get<std::string>() == want;
  if (it->is_number()) {
    double v = 0;
    return toNumber(want, &v) && std::fabs(it->get<double>() - v) < 1e-9;
  }
  if (it->is_boolean())
    return (want == "true") == it->get<bool>() && (want == "true" || want == "false");
  return it->is_null() && want == "null";
}

// Depth first: a node is tested before its children, and its whole subtree before its next
// sibling. The result points into the given tree and lasts only as long as that does.
const Json* findNode(const Json& nodes, const std::string& key, const std::string& want) {
  if (!nodes.is_array()) return nullptr;
  for (const Json& node : nodes) {
    if (matchesSelector(node, key, want)) return &node;
    if (auto it = node.find("children"); it != node.end())
      if (const Json* found = findNode(*it, key, want)) return found;
  }
  return nullptr;
}

std::string shown(const Json& v) {
  std::string text = v.dump();
  if (text.size() > 200) text = text.substr(0, 200) + "...";
  return text;
}

struct Comparison {
  bool equal = false;
  bool ordered = false;  // numbers and flags have an order
  int order = 0;         // -1, 0, 1: actual against wanted
  std::string problem;   // the two cannot be compared at all
};

// The value against the wanted text: numbers within a relative 1e-6, flags against true/false
// (or 1/0), strings and null as they are, anything else as its JSON text.
Comparison compare(const Json& v, const std::string& want, const std::string& path) {
  Comparison c;
  double wantNumber = 0;
  const bool wantIsNumber = toNumber(want, &wantNumber);
  if (v.is_number() && wantIsNumber) {
    double a = v.get<double>();
    // The tolerance grows with the wanted number but has a floor of 1e-6: wanting 0.25 allows
    // 1e-6, wanting 2000000 allows 2.
    double tolerance = 1e-6 * std::max(1.0, std::fabs(wantNumber));
    c.equal = std::fabs(a - wantNumber) <= tolerance;
    // Values within the tolerance count as level, so <= and >= hold for them while < and > do not.
    c.order = c.equal ? 0 : (a < wantNumber ? -1 : 1);
    c.ordered = true;
  } else if (v.is_boolean()) {
    bool wantTrue = want == "true" || want == "1";
    bool wantFalse = want == "false" || want == "0";
    if (!wantTrue && !wantFalse) {
      c.problem = path + " is a flag (" + shown(v) + "); compare it with true or false";
      return c;
    }
    c.equal = v.get<bool>() == wantTrue;
    c.order = int(v.get<bool>()) - int(wantTrue);
    c.ordered = true;
  } else if (v.is_string()) {
    c.equal = v.get<std::string>() == want;
  } else if (v.is_null()) {
    c.equal = want == "null";
  } else {
    // Takes arrays and objects, and also a number whose wanted text is not numeric; none of these
    // gets an order.
    c.equal = v.dump() == want;
  }
  return c;
}

}  // namespace

// Two kinds of failure: a malformed path sets *error, while a well-formed path that leads nowhere
// returns nullptr and leaves *error alone. An empty path gives the state itself. The result points
// into state.
const Json* resolvePath(const Json& state, const std::string& path, std::string* error) {
  const Json* at = &state;
  size_t i = 0;
  while (i < path.size()) {
    if (path.compare(i, 5, "node[") == 0) {
      size_t close = path.find(']', i);
      if (close == std::string::npos) {
        *error = "no ] after node[";
        return nullptr;
      }
      std::string selector = path.substr(i + 5, close - i - 5);
      // The first = splits key from value, so the value may contain further = signs, but it cannot
      // contain a ], which ends the selector.
      size_t eq = selector.find('=');
      if (eq == std::string::npos) {
        *error = "node[...] needs KEY=VALUE";
        return nullptr;
      }
      auto nodes = at->is_object() ? at->find("nodes") : at->end();
      if (!at->is_object() || nodes == at->end()) return nullptr;
      at = findNode(*nodes, selector.substr(0, eq), selector.substr(eq + 1));
      if (!at) return nullptr;
      i = close + 1;
    } else {
      size_t end = path.find('.', i);
      if (end == std::string::npos) end = path.size();
      std::string part = path.substr(i, end - i);
      if (part.empty()) {
        *error = "empty part in the path";
        return nullptr;
      }
      if (at->is_object()) {
        auto it = at->find(part);
        if (it == at->end()) return nullptr;
        at = &*it;
      } else if (at->is_array()) {
        char* stop = nullptr;
        long index = std::strtol(part.c_str(), &stop, 10);
        // An array index must be wholly numeric and within the array; "2x", -1 or an index equal
        // to the size count as no such value.
        if (*stop != '\0' || index < 0 || size_t(index) >= at->size()) return nullptr;
        at = &(*at)[size_t(index)];
      } else {
        return nullptr;
      }
      i = end;
    }
    if (i < path.size()) {
      if (path[i] != '.') {
        *error = "expected . after node[...]";
        return nullptr;
      }
      ++i;
    }
  }
  return at;
}

bool checkExpect(const Json& state, const std::string& path, const std::string& op,
                 const std::string& value, std::string* why) {
  std::string error;
  const Json* found = resolvePath(state, path, &error);
  if (!error.empty()) {
    *why = "bad path: " + error;
    return false;
  }
  // A JSON null counts as absent for these two operators, yet it can still be compared: == null
  // holds for it.
  bool present = found && !found->is_null();
  if (op == "exists" || op == "absent") {
    bool ok = (op == "exists") == present;
    if (!ok) *why = present ? path + " is " + shown(*found) : path + " is absent";
    return ok;
  }
  // An absent value fails every comparison, != included.
  if (!found) {
    *why = path + " is absent";
    return false;
  }
  const Json& v = *found;
  const Comparison c = compare(v, unquote(value), path);
  if (!c.problem.empty()) {
    *why = c.problem;
    return false;
  }
  const bool equal = c.equal, ordered = c.ordered;
  const int order = c.order;
  bool ok = false;
  if (op == "==") {
    ok = equal;
  } else if (op == "!=") {
    ok = !equal;
  } else {
    // Only numbers and flags can be ordered; for others the check fails with a message naming the
    // operator.
    if (!ordered) {
      *why = path + " is " + shown(v) + ", which " + op + " cannot compare with " + value;
      return false;
    }
    ok = (op == "<" && order < 0) || (op == "<=" && order <= 0) || (op == ">" && order > 0) ||
         (op == ">=" && order >= 0);
  }
  if (!ok) *why = path + " is " + shown(v);
  return ok;
}

}  // namespace tl::script
