#pragma once
#include "framework/settings/BaseSettings.h"

namespace Keltra::Settings {

// The pattern every settings record follows: Init makes the record reachable through `instance`.
class ExampleSettings : public BaseSettings {
public:
    static ExampleSettings* instance;

    void Init() override;
};

}  // namespace Keltra::Settings
