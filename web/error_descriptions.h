// What glibc calls strerrordesc_np, for a C library that has only strerror:
// the description of an error number, or null for none.
#pragma once

#include <cstring>

inline const char* strerrordesc_np(int errorNumber) { return std::strerror(errorNumber); }
