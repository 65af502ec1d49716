/*
 * Sends log lines to one process-wide sink, which is the console unless another is installed.
 * EngineLog::Write loads an atomic pointer that SetSink swaps; it is never null, because SetSink
 * puts the console sink in place of a null argument. Both sinks here hold a mutex while writing,
 * so lines from several threads stay whole.
 */
#include "engine/core/Log.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace Engine {

namespace {
ConsoleLogSink consoleSink;
std::atomic<LogSink*> currentSink{&consoleSink};
std::mutex consoleMutex;
}  // namespace

void ConsoleLogSink::Write(LogLevel level, const std::string& line) {
    std::lock_guard lock(consoleMutex);
    if (EngineLog::UseColour() && level != LogLevel::Info) {
        const char* colour = level == LogLevel::Warning ? "\x1b[33m" : "\x1b[31m";
        std::fprintf(stdout, "%s%s\x1b[0m\n", colour, line.c_str());
    } else {
        std::fprintf(stdout, "%s\n", line.c_str());
    }
    std::fflush(stdout);
}

void CapturingLogSink::Write(LogLevel level, const std::string& line) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, line});
}

std::vector<CapturingLogSink::Entry> CapturingLogSink::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

// Takes no lock itself: Count locks mutex_, and one thread can't lock a std::mutex twice.
bool CapturingLogSink::Contains(const std::string& text) const {
    return Count(text) > 0;
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
int CapturingLogSink::Count(const std::string& text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& e : entries_)
        if (e.line.find(text) != std::string::npos) ++n;
    return n;
}

void CapturingLogSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void EngineLog::Write(LogLevel level, const std::string& line) {
    currentSink.load()->Write(level, line);
}

LogSink* EngineLog::SetSink(LogSink* sink) {
    LogSink* previous = currentSink.exchange(sink ? sink : &consoleSink);
    // The console sink is reported as nullptr, so handing the result back to SetSink restores the
    // earlier state in either case.
    return previous == &consoleSink ? nullptr : previous;
}

bool EngineLog::UseColour() {
    static const bool tty = isatty(fileno(stdout)) != 0;
    return tty;
}

}  // namespace Engine
