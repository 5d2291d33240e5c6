// The message of the exception of type E that f throws, or "<no exception>".
#pragma once

#include <string>

namespace oxa::test {

template <class E, class F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "<no exception>";
}

}  // namespace oxa::test
