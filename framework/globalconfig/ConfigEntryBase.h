#pragma once
#include <string>

namespace Keltra::GlobalConfigs {

// What the store needs of an entry without knowing its type: its type name and its value as text.
class ConfigEntryBase {
public:
    virtual ~ConfigEntryBase() = default;
    // "System.Int32", "System.Single" or "System.String".
    virtual const char* TypeName() const = 0;
    virtual std::string ToText() const = 0;
    // False, with the value unchanged, when the text does not convert to the entry's type.
    virtual bool FromText(const std::string& text) = 0;
};

}  // namespace Keltra::GlobalConfigs
