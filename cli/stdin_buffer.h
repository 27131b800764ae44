// Standard input for the value-file commands, read so that an interrupt ends a read that
// waits on a terminal or a pipe (the standard streams retry an interrupted read forever).
#pragma once

#include <unistd.h>

#include <cerrno>
#include <streambuf>

#include <symdyn/budget.h>

namespace symdyn::cli {

/// A read buffer over file descriptor 0; once cancellation is requested, a read that the
/// signal interrupted reads as the end of the input.
class StdinBuffer : public std::streambuf {
 protected:
  int_type underflow() override {
    while (!ended_) {
      const ssize_t got = ::read(0, data_, sizeof data_);
      if (got > 0) {
        setg(data_, data_, data_ + got);
        return traits_type::to_int_type(data_[0]);
      }
      // The end stays the end: a reader that looks again must not wait again.
      if (got == 0 || errno != EINTR || cancel_requested()) ended_ = true;
    }
    return traits_type::eof();
  }

 private:
  bool ended_ = false;
  char data_[1 << 16];
};

}  // namespace symdyn::cli
