/*
 * These tests cover two things: the memory check that refuses an oversized picture before any
 * render starts, and the failure texts that say which resource ran out. PictureOverMemoryLimit
 * returns no value when the picture passes, or the refusal text when it does not. DescribeFailure
 * takes an exception, and DescribeFailureText takes only the exception's text, and each adds what
 * was being done.
 */
#include "lintra-host/resource_limits.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

using lintrahost::PictureOverMemoryLimit;

// This is 2^30 bytes, so 4 * GiB is 4,294,967,296 bytes, which the refusal prints as 4.0 GiB.
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

TEST(ResourceLimits, APictureOverTheMemoryLimitIsRefusedBeforeTheRender) {
    // With no limit set, the check passes even for the largest picture tested here.
    EXPECT_FALSE(PictureOverMemoryLimit(16384, 16384, std::nullopt)) << "no limit, no refusal";
    EXPECT_FALSE(PictureOverMemoryLimit(1920, 1080, 4 * GiB));
    // A 16384 x 16384 picture has 268,435,456 pixels, which the refusal puts at about 8.2 GiB,
    // above the 4 GiB limit.
    const auto over = PictureOverMemoryLimit(16384, 16384, 4 * GiB);
    ASSERT_TRUE(over);
    EXPECT_NE(over->find("a 16384 x 16384 render needs about 8.2 GiB, more than the memory "
                         "limit of 4.0 GiB"),
              std::string::npos)
        << *over;
}

TEST(ResourceLimits, FailuresSayWhatRanOut) {
    struct Case {
        std::exception_ptr failure;
        const char* inText;
    };
    // Each case pairs a failure with text its description must contain: bad_alloc reads as memory,
    // resource_unavailable_try_again reads as a refused thread, and any other exception keeps its
    // own what() text.
    for (const Case& c : {
             Case{std::make_exception_ptr(std::bad_alloc()),
                  "out of memory: a 9 x 9 render needs more memory"},
             Case{std::make_exception_ptr(std::system_error(
                      std::make_error_code(std::errc::resource_unavailable_try_again))),
                  "the system refused a thread for a 9 x 9 render"},
             Case{std::make_exception_ptr(std::runtime_error("disk on fire")), "disk on fire"},
         }) {
        // The failure is rethrown so that it is caught as a plain std::exception, and both
        // describing functions must then find the same text.
        try {
            std::rethrow_exception(c.failure);
        } catch (const std::exception& e) {
            // Thrown here, or caught by a worker that passed on only its text.
            for (const std::string& text :
                 {lintrahost::DescribeFailure(e, "a 9 x 9 render"),
                  lintrahost::DescribeFailureText(e.what(), "a 9 x 9 render")})
                EXPECT_NE(text.find(c.inText), std::string::npos) << text;
        }
    }
}

}  // namespace
