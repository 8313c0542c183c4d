/*
 * Steps a 64-bit linear congruential state and scrambles its value from before each step into 32
 * output bits; seeding restarts the sequence from zero state.
 */
#include "maze/random.hpp"

#include <utility>

namespace maze {

namespace {
constexpr std::uint64_t multiplier = 6364136223846793005ULL;
constexpr std::uint64_t increment = 1442695040888963407ULL;  // any odd constant
}  // namespace

SeededRandom::SeededRandom(Clock clock) : clock_(std::move(clock)) {}

void SeededRandom::reseed() {
    seed(static_cast<std::uint32_t>(clock_()));
}

void SeededRandom::seed(std::uint32_t value) {
    seed_ = value;
    state_ = 0;
    next();
    state_ += value;
    next();
}

std::uint32_t SeededRandom::next() {
    const std::uint64_t old = state_;
    state_ = old * multiplier + increment;
    // XSH RR output function.
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rot = static_cast<std::uint32_t>(old >> 59U);
    // Rotates right by rot, 0 to 31; at rot 0 the mask turns an undefined shift by 32 into 0.
    return (xorshifted >> rot) | (xorshifted << ((32U - rot) & 31U));
}

}  // namespace maze
