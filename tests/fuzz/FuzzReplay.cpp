// Runs a fuzz target without libFuzzer, so every target is built and exercised by the ordinary test
// run: seed files given on the command line, their truncations and byte mutations, and random buffers,
// all from a fixed seed so that a run is repeatable.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Run(const std::vector<std::uint8_t>& input)
{
    // An exact-size copy, so that a sanitizer build sees any read past the end.
    std::vector<std::uint8_t> copy(input);
    LLVMFuzzerTestOneInput(copy.data(), copy.size());
}

} // namespace

int main(int argc, char** argv)
{
    std::mt19937 rng(20261221);
    std::vector<std::vector<std::uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read seed file %s\n", argv[i]);
            return 2;
        }
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    Run({});
    for (const auto& seed : seeds) {
        Run(seed);
        for (std::size_t cut = 1; cut < seed.size(); cut += 1 + seed.size() / 64)
            Run(std::vector<std::uint8_t>(seed.begin(), seed.begin() + cut));
        for (int n = 0; n < 300 && !seed.empty(); ++n) {
            std::vector<std::uint8_t> mutant(seed);
            for (int k = 1 + static_cast<int>(rng() % 8); k > 0; --k)
                mutant[rng() % mutant.size()] = static_cast<std::uint8_t>(rng());
            Run(mutant);
        }
    }
    for (int n = 0; n < 2000; ++n) {
        std::vector<std::uint8_t> buffer(rng() % 512);
        for (auto& b : buffer)
            b = static_cast<std::uint8_t>(rng());
        Run(buffer);
    }
    return 0;
}
