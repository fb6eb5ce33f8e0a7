// Look-ups and inserts of the ini tables next to a plain hash map baseline,
// for a small (1,000) and a large (100,000) section.
//
//   ini_bench --benchmark_min_time=0.2
//
// Keys look like the names in game configuration files ("WEAPON_17_DAMAGE").
// The look-up benchmarks report the time per look-up; the insert benchmarks
// the time per key of filling an empty section, so flat figures across
// sizes mean linear filling.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "base/text.h"
#include "ini/hashed_string_list.h"
#include "ini/mem_ini_file.h"

namespace brindle {
namespace {

std::vector<std::u16string> make_keys(int count) {
    std::vector<std::u16string> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) keys.push_back(u16("WEAPON_" + std::to_string(i) + "_DAMAGE"));
    return keys;
}

// Visits the keys in a scattered order so the look-ups do not walk memory
// in sequence.
size_t scatter(size_t i, size_t count) { return (i * 7919) % count; }

void BM_HashedStringList_IndexOfName(benchmark::State& state) {
    const auto keys = make_keys(static_cast<int>(state.range(0)));
    TRVHashedStringList list;
    for (const auto& key : keys) {
        std::u16string line = key;
        line.append(u"=1");
        list.Add(std::move(line));
    }
    (void)list.IndexOfName(keys[0]);  // builds the hash outside the timing
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.IndexOfName(keys[scatter(i++, keys.size())]));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MemIniFile_ReadString(benchmark::State& state) {
    const auto keys = make_keys(static_cast<int>(state.range(0)));
    TRVMemIniFile ini(nullptr);
    for (const auto& key : keys) (void)ini.WriteString(u"Weapons", key, u"1");
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ini.ReadString(u"weapons", keys[scatter(i++, keys.size())], u""));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_UnorderedMap_Find(benchmark::State& state) {
    const auto keys = make_keys(static_cast<int>(state.range(0)));
    std::unordered_map<std::u16string, std::u16string> map;
    for (const auto& key : keys) map.emplace(key, u"1");
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(keys[scatter(i++, keys.size())]));
    }
    state.SetItemsProcessed(state.iterations());
}

// The baseline with the ini tables' case-insensitive keys: upper-cased on
// the way in and on every look-up.
void BM_UnorderedMap_FindUpperCase(benchmark::State& state) {
    const auto keys = make_keys(static_cast<int>(state.range(0)));
    std::unordered_map<std::u16string, std::u16string> map;
    for (const auto& key : keys) map.emplace(to_upper(key), u"1");
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(to_upper(keys[scatter(i++, keys.size())])));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MemIniFile_WriteStringNewKeys(benchmark::State& state) {
    const auto keys = make_keys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TRVMemIniFile ini(nullptr);
        for (const auto& key : keys) (void)ini.WriteString(u"Weapons", key, u"1");
        benchmark::DoNotOptimize(ini.Sections().Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UnorderedMap_InsertNewKeys(benchmark::State& state) {
    const auto keys = make_keys(static_cast<int>(state.range(0)));
    const std::u16string value = u"1";
    for (auto _ : state) {
        std::unordered_map<std::u16string, std::u16string> map;
        for (const auto& key : keys) map.insert_or_assign(key, value);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_HashedStringList_IndexOfName)->Arg(1000)->Arg(100000);
BENCHMARK(BM_MemIniFile_ReadString)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnorderedMap_Find)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnorderedMap_FindUpperCase)->Arg(1000)->Arg(100000);
BENCHMARK(BM_MemIniFile_WriteStringNewKeys)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedMap_InsertNewKeys)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brindle

BENCHMARK_MAIN();
