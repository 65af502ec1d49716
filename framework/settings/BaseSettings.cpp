/*
 * Fills a record from JSON, `order` here and the class's own fields through its registered type;
 * without a type, `order` alone is read.
 */
#include "framework/settings/BaseSettings.h"

#include "framework/settings/SettingsTypes.h"

namespace Keltra::Settings {

void BaseSettings::OverwriteFromJson(const Engine::Json& json) {
    if (!json.is_object()) return;
    if (auto it = json.find("order"); it != json.end() && it->is_number_integer()) order = it->get<int32_t>();
    if (type_) type_->readFields(*this, json);
}

const char* BaseSettings::TypeName() const {
    return type_ ? type_->name.c_str() : "";
}

}  // namespace Keltra::Settings
