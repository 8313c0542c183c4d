// libFuzzer target: the fuzzer's bytes, taken as the choices the property
// test otherwise draws from a seed, make a pair of windows; a libvterm window
// showing the first must show the second after render. A mismatch aborts
// with the pair made smaller, what render sent and where the windows differ.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "support/screen_pairs.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace maze::testing;
    ByteChoices choices(std::span<const std::uint8_t>(data, size));
    const Recipe recipe = make_recipe(choices);
    if (!run(recipe).failure.empty()) {
        std::fprintf(stderr, "render does not show what is wanted:\n%s", report(shrink(recipe, 500)).c_str());
        std::abort();
    }
    return 0;
}
