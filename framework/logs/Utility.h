#pragma once
#include <string_view>

namespace Keltra::Core::Utilities {

// The older logging helper. Every overload does nothing; write through Keltra::Logs::Log instead.
class [[deprecated("use Keltra::Logs::Log")]] Utility{
    public : static void DevDebugLog(std::string_view message){} static void
        DevDebugLog(std::string_view className, std::string_view message){} static void DevDebugLog(
            std::string_view className, std::string_view message,
            std::string_view method){} static void DevDebugLog(std::string_view className,
                                                               std::string_view message, bool isError){}
};

}  // namespace Keltra::Core::Utilities
