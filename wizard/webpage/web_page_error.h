// A page or the Ruffle files beside it could not be written.
#pragma once

#include <stdexcept>
#include <string>

namespace sw::wizard {

class TWebPageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace sw::wizard
