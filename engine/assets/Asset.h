#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <utility>

namespace Engine {

// A loaded asset of any type (a template, a clip, ...): the object and the catalogue type it was loaded as.
// Empty when a load failed. Copies share the object.
class Asset {
public:
    Asset() = default;
    template <class T>
    Asset(std::shared_ptr<T> object, std::string typeName)
        : object_(std::move(object)), type_(typeid(T)), typeName_(std::move(typeName)) {
        if (!object_) {
            type_ = typeid(void);
            typeName_.clear();
        }
    }

    // The object when it is a T; null otherwise (or when empty).
    template <class T>
    std::shared_ptr<T> As() const {
        if (type_ != typeid(T)) return nullptr;
        return std::static_pointer_cast<T>(object_);
    }
    template <class T>
    bool Is() const {
        return object_ && type_ == typeid(T);
    }

    explicit operator bool() const { return object_ != nullptr; }
    const std::string& typeName() const { return typeName_; }
    const void* get() const { return object_.get(); }
    // Same object (two empty assets are equal).
    bool operator==(const Asset& other) const { return object_ == other.object_; }

private:
    std::shared_ptr<void> object_;
    std::type_index type_ = typeid(void);
    std::string typeName_;
};

}  // namespace Engine
