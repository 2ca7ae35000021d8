// ROAD_UNDER_ASAN is defined where the address sanitizer is built in (gcc says so with
// __SANITIZE_ADDRESS__, clang with __has_feature). Memory limits set by a test then go through the
// sanitizer's own allocator limits: a limit of the address space would starve its shadow memory.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ROAD_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROAD_UNDER_ASAN 1
#endif
#endif
