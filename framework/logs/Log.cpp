/*
 * Builds lines of the form "[Class] message (method)" and hands them to Engine::EngineLog at a
 * level. Instance methods reuse the prefix made in the constructor, while the static ones build it
 * on each call; both end in the same Write helper. With TOLVARAN_RELEASE defined the logging
 * methods are empty, but StringColorFormat works in either build.
 */
#include "framework/logs/Log.h"

#include <cmath>

#include "engine/core/Log.h"

namespace Keltra::Logs {

const Engine::Color Log::errorColor{1.0f, 0.33f, 0.33f, 1.0f};
const Engine::Color Log::warningColor{1.0f, 0.8f, 0.2f, 1.0f};

namespace {

std::string Bracketed(std::string_view className) {
    std::string text;
    text.reserve(className.size() + 2);
    text.append("[").append(className).append("]");
    return text;
}

#ifndef TOLVARAN_RELEASE
std::string Line(std::string_view classString, std::string_view message, std::string_view method) {
    std::string line;
    // The 4 covers the space, " (" and ")". "[Console]", "hi" and "Load" need 9 + 2 + 4 + 4 = 19
    // characters, exactly the length of "[Console] hi (Load)". Without a method three of them stay
    // unused.
    line.reserve(classString.size() + message.size() + method.size() + 4);
    line.append(classString).append(" ").append(message);
    if (!method.empty()) line.append(" (").append(method).append(")");
    return line;
}

void Write(Engine::LogLevel level, std::string_view classString, std::string_view message,
           std::string_view method) {
    Engine::EngineLog::Write(level, Line(classString, message, method));
}
#endif

}  // namespace

// The bracketed name is an own copy, so the view passed in need not outlive the constructor.
Log::Log(std::string_view className) : classString_(Bracketed(className)) {}

#ifndef TOLVARAN_RELEASE

void Log::Info(std::string_view message, std::string_view method) const {
    Write(Engine::LogLevel::Info, classString_, message, method);
}
void Log::Warning(std::string_view message, std::string_view method) const {
    Write(Engine::LogLevel::Warning, classString_, message, method);
}
void Log::Error(std::string_view message, std::string_view method) const {
    Write(Engine::LogLevel::Error, classString_, message, method);
}
void Log::Exception(const std::exception& exception, std::string_view method) const {
    // The joined string is a temporary that lives until the call returns, long enough for the view
    // Write receives.
    Write(Engine::LogLevel::Error, classString_, std::string("exception: ") + exception.what(), method);
}
// `method` has no default in the static forms: three arguments select these, one or two the
// instance methods.
void Log::Info(std::string_view className, std::string_view message, std::string_view method) {
    Write(Engine::LogLevel::Info, Bracketed(className), message, method);
}
void Log::Warning(std::string_view className, std::string_view message, std::string_view method) {
    Write(Engine::LogLevel::Warning, Bracketed(className), message, method);
}
void Log::Error(std::string_view className, std::string_view message, std::string_view method) {
    Write(Engine::LogLevel::Error, Bracketed(className), message, method);
}
void Log::Exception(std::string_view className, const std::exception& exception, std::string_view method) {
    Write(Engine::LogLevel::Error, Bracketed(className), std::string("exception: ") + exception.what(),
          method);
}

#else

// Callers compile unchanged, but the arguments they build are still evaluated.
void Log::Info(std::string_view, std::string_view) const {}
void Log::Warning(std::string_view, std::string_view) const {}
void Log::Error(std::string_view, std::string_view) const {}
void Log::Exception(const std::exception&, std::string_view) const {}
void Log::Info(std::string_view, std::string_view, std::string_view) {}
void Log::Warning(std::string_view, std::string_view, std::string_view) {}
void Log::Error(std::string_view, std::string_view, std::string_view) {}
void Log::Exception(std::string_view, const std::exception&, std::string_view) {}

#endif

std::string Log::StringColorFormat(const Engine::Color& colour, std::string_view text) {
    if (!Engine::EngineLog::UseColour()) return std::string(text);
    // Clamping comes first, so 1.5 gives 255 and not a number outside the byte range. 0.33 becomes
    // 84.15 and is rounded to 84.
    auto channel = [](float c) {
        return std::to_string(static_cast<int>(std::lround(Engine::Mathf::Clamp01(c) * 255)));
    };
    // Sets a 24-bit foreground colour and resets at the end; errorColor gives "38;2;255;84;84".
    // Alpha is not used. The reset also ends a colour that surrounding text had set.
    return "\x1b[38;2;" + channel(colour.r) + ";" + channel(colour.g) + ";" + channel(colour.b) + "m" +
           std::string(text) + "\x1b[0m";
}

}  // namespace Keltra::Logs
