/*
 * Turns C++ fields into JSON and back without a hand-written loader per type. A type lists its
 * fields once in Reflect; Reflector wraps each one in a pair of type-erased functions, and these
 * call the JsonCodec chosen by the field's type. Codecs for reflected structs and vectors recurse
 * into their parts. Handles cannot be filled while objects are still being built, so their reads
 * queue work in LoadContext, and Resolve must run after the roots are added. Saving goes the other
 * way, with SaveContext turning objects into paths.
 */
#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"

namespace Engine {

using Json = nlohmann::json;

// Resolves in-file references ("Car/Wheels/FL") once every object of a file exists.
class LoadContext {
public:
    // Queues the assignment; Resolve later calls it with the object found, or with null. Whatever
    // the callback captures by reference must still be at the same address then.
    void Defer(std::string path, std::function<void(GameObject*)> assign) {
        deferred_.push_back({std::move(path), std::move(assign)});
    }
    // Roots are searched in the order they were added, so the first one that matches a path wins.
    void AddRoot(GameObject* root) { roots_.push_back(root); }
    GameObject* FindByPath(const std::string& path) const;
    void Resolve();

private:
    struct Item {
        std::string path;
        std::function<void(GameObject*)> assign;
    };
    std::vector<Item> deferred_;
    std::vector<GameObject*> roots_;
};

// Writes in-file references as paths relative to the roots being saved.
class SaveContext {
public:
    void AddRoot(GameObject* root) { roots_.push_back(root); }
    // Empty when the object is outside the saved trees.
    std::string PathOf(const GameObject* go) const;

private:
    std::vector<GameObject*> roots_;
};

// A reference to another template (or asset) by key.
struct AssetRef {
    std::string key;
    bool empty() const { return key.empty(); }
    bool operator==(const AssetRef&) const = default;
};

// Declared ahead of its definition because the lambdas in Reflector name it.
template <class T>
struct JsonCodec;

template <class T, class = void>
struct HasReflect : std::false_type {};

template <class Owner>
class Reflector;

// Chosen when T::Reflect can be called with a Reflector<T>&; otherwise the void_t argument fails
// to form and the false version above applies.
template <class T>
struct HasReflect<T, std::void_t<decltype(T::Reflect(std::declval<Reflector<T>&>()))>> : std::true_type {};

// One field with its owner's type erased. Nothing checks the void pointer, so a field list must be
// used with an object of the type it was collected from.
struct FieldInfo {
    std::string name;
    std::function<void(void*, const Json&, LoadContext&)> read;
    std::function<Json(const void*, SaveContext&)> write;
};

// Collects the fields of a component or plain struct: one Reflect(Reflector<T>&) per type.
template <class Owner>
class Reflector {
public:
    template <class F>
    Reflector& Field(const char* name, F Owner::*member) {
        FieldInfo f;
        f.name = name;
        // The lambda holds the member pointer, not an object, so one FieldInfo serves all
        // instances of Owner.
        f.read = [member](void* o, const Json& j, LoadContext& ctx) {
            JsonCodec<F>::Read(j, static_cast<Owner*>(o)->*member, ctx);
        };
        f.write = [member](const void* o, SaveContext& ctx) {
            return JsonCodec<F>::Write(static_cast<const Owner*>(o)->*member, ctx);
        };
        fields.push_back(std::move(f));
        return *this;
    }
    // A field read and written through accessors (for values with side effects on set).
    template <class F>
    Reflector& Property(const char* name, std::function<F(const Owner&)> get,
                        std::function<void(Owner&, F)> set) {
        FieldInfo f;
        f.name = name;
        f.read = [set](void* o, const Json& j, LoadContext& ctx) {
            F v{};
            JsonCodec<F>::Read(j, v, ctx);
            set(*static_cast<Owner*>(o), v);
        };
        f.write = [get](const void* o, SaveContext& ctx) {
            return JsonCodec<F>::Write(get(*static_cast<const Owner*>(o)), ctx);
        };
        fields.push_back(std::move(f));
        return *this;
    }
    // Kept in declaration order, which is also the order in which ReadFields applies them. A
    // property setter can therefore rely on fields declared before it, if the JSON holds them.
    std::vector<FieldInfo> fields;
};

void ReadFields(const std::vector<FieldInfo>& fields, void* object, const Json& j, LoadContext& ctx);
Json WriteFields(const std::vector<FieldInfo>& fields, const void* object, SaveContext& ctx);

// Collects the fields on the first call for T and keeps them for the rest of the program, which is
// why ComponentType can store a plain pointer to the list.
template <class T>
const std::vector<FieldInfo>& FieldsOf() {
    static const std::vector<FieldInfo> fields = [] {
        Reflector<T> r;
        T::Reflect(r);
        return r.fields;
    }();
    return fields;
}

// ---- codecs ----

template <class T>
struct JsonCodec {
    // A value of the wrong JSON kind leaves v as it was, so defaults set by the constructor
    // survive. Bool is tested before the arithmetic branch, since it is an arithmetic type too:
    // there 0.5 becomes true, while for an int field 2.7 becomes 2 and true becomes 1.
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        if constexpr (std::is_enum_v<T>) {
            if (j.is_number()) v = static_cast<T>(j.get<int>());
        } else if constexpr (std::is_same_v<T, bool>) {
            if (j.is_boolean())
                v = j.get<bool>();
            else if (j.is_number())
                v = j.get<double>() != 0;
        } else if constexpr (std::is_arithmetic_v<T>) {
            if (j.is_number())
                v = j.get<T>();
            else if (j.is_boolean())
                v = j.get<bool>() ? 1 : 0;
        } else if constexpr (HasReflect<T>::value) {
            if (j.is_object()) ReadFields(FieldsOf<T>(), &v, j, ctx);
        } else {
            // The condition depends on T, so it fails only when this branch is instantiated for an
            // unsupported type, not when the template is parsed.
            static_assert(sizeof(T) == 0, "no JSON codec for this field type");
        }
    }
    static Json Write(const T& v, SaveContext& ctx) {
        // Enums are stored as their integer value, so renumbering enumerators changes the meaning
        // of saved data. Bool takes the arithmetic branch and comes out as true or false.
        if constexpr (std::is_enum_v<T>)
            return static_cast<int>(v);
        else if constexpr (std::is_arithmetic_v<T>)
            return v;
        else if constexpr (HasReflect<T>::value)
            return WriteFields(FieldsOf<T>(), &v, ctx);
        else
            static_assert(sizeof(T) == 0, "no JSON codec for this field type");
    }
};

template <>
struct JsonCodec<std::string> {
    static void Read(const Json& j, std::string& v, LoadContext&) {
        if (j.is_string()) v = j.get<std::string>();
    }
    static Json Write(const std::string& v, SaveContext&) { return v; }
};

template <>
struct JsonCodec<AssetRef> {
    // Null clears the reference on purpose, while other non-string kinds leave the key alone.
    static void Read(const Json& j, AssetRef& v, LoadContext&) {
        if (j.is_string())
            v.key = j.get<std::string>();
        else if (j.is_null())
            v.key.clear();
    }
    static Json Write(const AssetRef& v, SaveContext&) { return v.key; }
};

template <>
struct JsonCodec<Vector2> {
    static void Read(const Json& j, Vector2& v, LoadContext&) {
        // Extra elements are ignored and a shorter list changes nothing. A non-numeric element
        // makes get throw before v is assigned; for a reflected field, ReadFields catches that.
        if (j.is_array() && j.size() >= 2) v = {j[0].get<float>(), j[1].get<float>()};
    }
    static Json Write(const Vector2& v, SaveContext&) { return Json::array({v.x, v.y}); }
};

template <>
struct JsonCodec<Vector2Int> {
    static void Read(const Json& j, Vector2Int& v, LoadContext&) {
        if (j.is_array() && j.size() >= 2) v = {j[0].get<int>(), j[1].get<int>()};
    }
    static Json Write(const Vector2Int& v, SaveContext&) { return Json::array({v.x, v.y}); }
};

template <>
struct JsonCodec<Vector3> {
    static void Read(const Json& j, Vector3& v, LoadContext&) {
        if (j.is_array() && j.size() >= 3) v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    }
    static Json Write(const Vector3& v, SaveContext&) { return Json::array({v.x, v.y, v.z}); }
};

// Rotations are authored as Euler angles in degrees.
template <>
struct JsonCodec<Quaternion> {
    // The length picks the meaning, so it must match exactly: three numbers are Euler angles, four
    // are the raw quaternion components that Serialize and Instantiate write.
    static void Read(const Json& j, Quaternion& v, LoadContext&) {
        if (j.is_array() && j.size() == 3)
            v = Quaternion::Euler(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
        else if (j.is_array() && j.size() == 4)
            v = Quaternion{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    }
    static Json Write(const Quaternion& v, SaveContext&) {
        Vector3 e = v.eulerAngles();
        return Json::array({e.x, e.y, e.z});
    }
};

template <>
struct JsonCodec<Color> {
    static void Read(const Json& j, Color& v, LoadContext&) {
        // Alpha is optional: [1, 0, 0] gives an opaque red with alpha 1.
        if (j.is_array() && j.size() >= 3)
            v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                 j.size() > 3 ? j[3].get<float>() : 1.0f};
    }
    static Json Write(const Color& v, SaveContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <class E>
struct JsonCodec<std::vector<E>> {
    static void Read(const Json& j, std::vector<E>& v, LoadContext& ctx) {
        if (!j.is_array()) return;
        // Clearing first makes each element start from its default instead of keeping an old
        // value. The full size is set before any element is read because handle elements leave
        // references to themselves in ctx, and later growth would invalidate them.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if constexpr (std::is_same_v<E, bool>) {
                // std::vector<bool> hands out proxies, not bool references, so the codec needs a
                // real bool to write to.
                bool b = false;
                JsonCodec<bool>::Read(j[i], b, ctx);
                v[i] = b;
            } else {
                JsonCodec<E>::Read(j[i], v[i], ctx);
            }
        }
    }
    static Json Write(const std::vector<E>& v, SaveContext& ctx) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(JsonCodec<E>::Write(e, ctx));
        return a;
    }
};

// In-file references: a path from a root of the same file; the component is found on that object.
template <class T>
struct JsonCodec<Handle<T>> {
    // Null or any other non-string empties the handle at once. A string leaves it untouched until
    // Resolve, so code running in between must not rely on it.
    static void Read(const Json& j, Handle<T>& v, LoadContext& ctx) {
        if (!j.is_string()) {
            v.Reset();
            return;
        }
        // Captures the handle itself by reference, so the object that owns it must not move or die
        // before Resolve. If the path is not found, the handle keeps its earlier value.
        ctx.Defer(j.get<std::string>(), [&v](GameObject* go) {
            if (!go) return;
            if constexpr (std::is_same_v<T, GameObject>)
                v.Reset(go);
            else if constexpr (std::is_same_v<T, Transform>)
                v.Reset(go->transform());
            else
                v.Reset(go->GetComponent<T>());
        });
    }
    static Json Write(const Handle<T>& v, SaveContext& ctx) {
        T* t = v.Get();
        if (!t) return nullptr;
        const GameObject* go = nullptr;
        // GameObject is handled apart because it is the target itself; anything else is reached
        // through the Component it belongs to. If neither applies, go stays null and PathOf
        // returns an empty string.
        if constexpr (std::is_same_v<T, GameObject>)
            go = t;
        else if (auto* c = dynamic_cast<const Component*>(t))
            go = c->gameObject();
        std::string p = ctx.PathOf(go);
        // A target outside the saved trees has no path, so it is written as null and reads back as
        // an empty handle.
        return p.empty() ? Json(nullptr) : Json(p);
    }
};

}  // namespace Engine
