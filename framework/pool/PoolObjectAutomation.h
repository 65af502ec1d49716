#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

// On every pooled copy: when its object is switched off, it asks for the copy to go back to its pool by
// raising "ReturnObjectToPool".
class PoolObjectAutomation : public Engine::Behaviour {
public:
    std::string objectName;

    const char* TypeName() const override { return "PoolObjectAutomation"; }
    void OnDisable() override;

    static void Reflect(Engine::Reflector<PoolObjectAutomation>& r) {
        r.Field("objectName", &PoolObjectAutomation::objectName);
    }
};
