// The checks of the fuzz targets: a failed one names its line before the
// abort that libFuzzer reports.
#pragma once

#include <cstdio>
#include <cstdlib>

#define require(condition)                                                       \
  do {                                                                           \
    if (!(condition)) {                                                          \
      std::fprintf(stderr, "check failed, line %d: %s\n", __LINE__, #condition); \
      std::abort();                                                              \
    }                                                                            \
  } while (false)
