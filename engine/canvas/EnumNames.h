#pragma once
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"

// Lets templates name enum values ("Filled", "Radial360") as well as give their numbers; values are written
// as names. Use inside namespace Engine, right after the enum, before any Reflect that mentions it.
#define TOLVARAN_ENUM_NAMES(Type, ...)                                     \
    template <>                                                            \
    struct JsonCodec<Type> {                                               \
        static constexpr const char* kNames[] = {__VA_ARGS__};             \
        static constexpr int kCount = static_cast<int>(std::size(kNames)); \
        static void Read(const Json& j, Type& v, LoadContext&) {           \
            if (j.is_number_integer()) {                                   \
                int i = j.get<int>();                                      \
                if (i >= 0 && i < kCount) v = static_cast<Type>(i);        \
                return;                                                    \
            }                                                              \
            if (!j.is_string()) return;                                    \
            const std::string name = j.get<std::string>();                 \
            for (int i = 0; i < kCount; ++i)                               \
                if (name == kNames[i]) {                                   \
                    v = static_cast<Type>(i);                              \
                    return;                                                \
                }                                                          \
            EngineLog::Warning("Unknown value '" + name + "' for " #Type); \
        }                                                                  \
        static Json Write(const Type& v, SaveContext&) {                   \
            const int i = static_cast<int>(v);                             \
            return i >= 0 && i < kCount ? Json(kNames[i]) : Json(i);       \
        }                                                                  \
    }
