#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

// Where engine and game log lines go. Standard output by default; tests swap in a capturing sink.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, const std::string& line) = 0;
};

class ConsoleLogSink : public LogSink {
public:
    void Write(LogLevel level, const std::string& line) override;
};

class CapturingLogSink : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string line;
    };
    void Write(LogLevel level, const std::string& line) override;
    std::vector<Entry> Entries() const;
    bool Contains(const std::string& text) const;
    int Count(const std::string& text) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

class EngineLog {
public:
    static void Info(const std::string& line) { Write(LogLevel::Info, line); }
    static void Warning(const std::string& line) { Write(LogLevel::Warning, line); }
    static void Error(const std::string& line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, const std::string& line);
    // Returns the previous sink; nullptr restores the console sink.
    static LogSink* SetSink(LogSink* sink);
    static bool UseColour();
};

// Installs a capturing sink for the lifetime of the object.
class ScopedLogCapture {
public:
    ScopedLogCapture() { previous_ = EngineLog::SetSink(&sink_); }
    ~ScopedLogCapture() { EngineLog::SetSink(previous_); }
    CapturingLogSink& sink() { return sink_; }
    bool Contains(const std::string& text) const { return sink_.Contains(text); }

private:
    CapturingLogSink sink_;
    LogSink* previous_;
};

}  // namespace Engine
