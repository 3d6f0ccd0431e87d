#pragma once
// What the system may refuse a run: memory for a large picture, threads. A refusal is said
// in the run's terms (the picture's size, the threads it starts), not as the C++ library's
// bare exception text.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace lintrahost {

// Address space a render takes per pixel, whatever the samples per pixel: the output and
// the frame's planes, the line effect's buffers. Renders of the demo with lines took 35-55
// bytes a pixel; the check counts fewer, so that it never refuses a render that would fit.
constexpr std::uint64_t RenderBytesPerPixel = 32;
// What a render takes at any size: the threads' stacks, the engine's first pool of pages.
// A 100 x 100 render took 400 MiB of address space; again the check counts less.
constexpr std::uint64_t RenderBaseBytes = std::uint64_t{256} << 20;

// The address space the process may still take under its limits (ulimit -v, ulimit -d),
// or none when no limit is set.
std::optional<std::uint64_t> MemoryLimitBytes();

// Why a width x height render cannot fit under `limitBytes`, or none when it may.
std::optional<std::string> PictureOverMemoryLimit(int width, int height,
                                                  std::optional<std::uint64_t> limitBytes);

// The text for a failure that ended a run by an exception; `what` names the work that
// failed ("a 16384 x 16384 render").
std::string DescribeFailure(const std::exception& failure, const std::string& what);
// The same for the text of such a failure that a worker caught and passed on ("std::bad_alloc").
std::string DescribeFailureText(const std::string& text, const std::string& what);

}  // namespace lintrahost
