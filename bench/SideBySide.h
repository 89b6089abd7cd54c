// Times the project's side of some work and a reference doing the same work in the same run,
// alternately, so that the load of the machine falls on both alike. The benchmark's own time is
// the project's side (manual time); the counters give the medians of both sides and their ratio,
// which is the figure to read: absolute times vary with the machine and its load.
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace kovi::bench {

class SideBySide {
public:
    // Runs and times the project's side; the benchmark's iteration time.
    template <class Work> void Ours(benchmark::State& state, Work&& work) {
        const double seconds = Time(work);
        ours_.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    template <class Work> void Reference(Work&& work) { reference_.push_back(Time(work)); }

    // Sets ours_ms, reference_ms, ratio and goal (the ratio to stay within).
    void Report(benchmark::State& state, double goal) const {
        const double ours = Median(ours_);
        const double reference = Median(reference_);
        state.counters["ours_ms"] = ours * 1e3;
        state.counters["reference_ms"] = reference * 1e3;
        state.counters["ratio"] = reference > 0 ? ours / reference : 0;
        state.counters["goal"] = goal;
    }

    double OursMedian() const { return Median(ours_); }

    static double Median(std::vector<double> times) {
        if (times.empty())
            return 0;
        const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
        std::nth_element(times.begin(), middle, times.end());
        return *middle;
    }

    template <class Work> static double Time(Work&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    std::vector<double> ours_;
    std::vector<double> reference_;
};

} // namespace kovi::bench
