// Running another program as a child, the way the maker's tools use the generator tester and the
// plotter: an argument list (never a shell, so no argument is ever read as a command), the child's
// standard input fed from a callback, its standard output and error collected.
//
// The program is looked up on PATH. Nothing here times out: the caller's child must end by
// itself once its input ends or it has read enough. Windows has no half yet: RunChild says so.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quintaro {

struct ChildRun {
  bool started = false;
  std::string error;   // why it could not be started, when not started
  int exit_code = -1;  // 128 + the signal when a signal ended it
  std::string out;
  std::string err;
};

// Fills up to buffer.size() bytes of the child's input and returns how many; 0 ends the input.
// Feeding also ends, quietly, when the child closes its input (it has read all it wants).
using ChildFeed = std::function<std::size_t(std::span<char> buffer)>;

// argv[0] is the program. With no feed the child's input is empty.
ChildRun RunChild(const std::vector<std::string>& argv, const ChildFeed& feed = {});

}  // namespace quintaro
