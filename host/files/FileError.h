#pragma once
// A file that cannot be read or written as asked: a missing or unreadable input, a format it
// cannot take, a failed write or delivery. The message names the file and what is wrong.

#include <stdexcept>

namespace korvo_host {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace korvo_host
