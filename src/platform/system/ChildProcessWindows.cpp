/*
 * Reports every run as not started, with an error naming the program when one was given.
 */
#include "platform/system/ChildProcess.h"

namespace quintaro {

ChildRun RunChild(const std::vector<std::string>& argv, const ChildFeed&) {
  ChildRun run;
  run.error = (argv.empty() ? std::string("a program") : argv[0]) + " cannot be run from this build on Windows";
  return run;
}

}  // namespace quintaro
