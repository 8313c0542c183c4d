#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

namespace maze {

// Source of the maze's randomness. Carving reseeds it from the clock before
// every attempt, so one calendar second fixes a whole carving.
class Random {
public:
    virtual ~Random() = default;
    virtual void reseed() = 0;
    virtual std::uint32_t next() = 0;
    // The seed the last reseed took: the one that gives the same carving again.
    virtual std::uint32_t last_seed() const = 0;

    // The remainder of one draw divided by n (n > 0).
    int draw(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

// PCG32 generator seeded with the low 32 bits of a seconds clock.
class SeededRandom final : public Random {
public:
    using Clock = std::function<std::int64_t()>;

    // The default clock is the calendar time in whole seconds; tests pass a
    // fixed one.
    explicit SeededRandom(Clock clock = [] { return static_cast<std::int64_t>(std::time(nullptr)); });

    void reseed() override;
    void seed(std::uint32_t value);
    std::uint32_t next() override;
    std::uint32_t last_seed() const override { return seed_; }

private:
    Clock clock_;
    std::uint64_t state_ = 0;
    std::uint32_t seed_ = 0;
};

}  // namespace maze
