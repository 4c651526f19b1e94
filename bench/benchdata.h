// Where the benchmarks find the pictures they read: the project's tests/data
// by default, or the folder given with --data DIR (for example the larger
// shared data folder).
#pragma once

#include <string>

namespace BenchData {

// Takes "--data DIR" out of the arguments; the rest are the benchmark
// library's. Call before benchmark::Initialize.
void TakeOption(int& argc, char** argv);
// DIR/relative.
std::string Path(const std::string& relative);

}  // namespace BenchData
