// Restoring and saving the state: the costliest classes of block at the size cap,
// each loaded, saved and the save loaded again, as a session reopened and saved does;
// and the check of the XML text alone on the same blocks.
#include <benchmark/benchmark.h>
#include "StateCostBlocks.h"
#include "TamselProcessor.h"

namespace
{
void loadSaveReload (benchmark::State& state, tamsel::test::CostClass costClass)
{
    const auto block = tamsel::test::makeCostBlock (costClass, 64 * 1024);
    TamselProcessor processor, reloaded;

    for (auto _ : state)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        benchmark::DoNotOptimize (saved.getData());
    }

    state.counters["blockBytes"] = (double) block.getSize();
}

void checkText (benchmark::State& state, tamsel::test::CostClass costClass)
{
    const auto block = tamsel::test::makeCostBlock (costClass, 64 * 1024);
    const auto* text = static_cast<const char*> (block.getData()) + 8;

    for (auto _ : state)
        benchmark::DoNotOptimize (tamsel::state::checkStateXml (text, block.getSize() - 8));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
}

const bool registered = [] {
    for (const auto& [name, costClass] : tamsel::test::allCostClasses())
    {
        benchmark::RegisterBenchmark ((std::string ("StateLoadSaveReload/") + name).c_str(),
                                      [costClass = costClass] (benchmark::State& state) { loadSaveReload (state, costClass); })
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark ((std::string ("StateCheck/") + name).c_str(),
                                      [costClass = costClass] (benchmark::State& state) { checkText (state, costClass); })
            ->Unit (benchmark::kMicrosecond);
    }
    return true;
}();
} // namespace
