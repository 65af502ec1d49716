#pragma once
#include <exception>
#include <string>
#include <string_view>

#include "engine/math/Color.h"

namespace Keltra::Logs {

// A per-class logger: every line starts with "[ClassName]", then the message, then the method it came from.
//
//     static const Keltra::Logs::Log log("GlobalConfig");
//     log.Warning("no saved values, using defaults", "Load");   // [GlobalConfig] no saved values, using
//     defaults (Load)
//
// Lines go to the engine log at their level, so a terminal shows warnings and errors in colour and a
// capturing sink keeps plain text. Release builds write nothing.
class Log {
public:
    static const Engine::Color errorColor;
    static const Engine::Color warningColor;

    explicit Log(std::string_view className);

    const std::string& classString() const { return classString_; }

    void Info(std::string_view message, std::string_view method = {}) const;
    void Warning(std::string_view message, std::string_view method = {}) const;
    void Error(std::string_view message, std::string_view method = {}) const;
    void Exception(const std::exception& exception, std::string_view method = {}) const;

    // For code without a Log of its own.
    static void Info(std::string_view className, std::string_view message, std::string_view method);
    static void Warning(std::string_view className, std::string_view message, std::string_view method);
    static void Error(std::string_view className, std::string_view message, std::string_view method);
    static void Exception(std::string_view className, const std::exception& exception,
                          std::string_view method);

    // `text` tinted with `colour` when standard output is a colour terminal; plain text otherwise.
    static std::string StringColorFormat(const Engine::Color& colour, std::string_view text);

private:
    std::string classString_;
};

}  // namespace Keltra::Logs
