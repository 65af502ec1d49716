/*
 * Keeps one process-wide table of translated terms and answers lookups from it. The public calls
 * take the table's lock, GetTranslation by way of TryGetTranslation, and then use helpers that
 * expect it to be held, so a helper must not lock again. Lookups and queries load English first if
 * no load has been tried yet; switching language or loading a file directly replaces the whole
 * content in place. Text is copied out under the lock, so a caller holds nothing that a later load
 * could invalidate.
 */
#include "engine/text/Localization.h"

#include <cctype>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/data/Template.h"

namespace Engine {

namespace {

struct Table {
    std::mutex mutex;
    // Means that a load was tried, not that it worked.
    bool loaded = false;
    std::string language;
    std::unordered_map<std::string, std::string> terms;
};

Table& Current() {
    static Table t;
    return t;
}

// Replaces the table with the file's terms; on any fault the table is left empty under `language`.
bool Load(Table& t, const std::string& path, const std::string& language) {
    // Set before the file is read, so a missing or broken file is not opened again on each lookup;
    // the table stays empty until the next explicit load.
    t.loaded = true;
    t.language = language;
    t.terms.clear();
    std::ifstream in(path);
    if (!in) {
        EngineLog::Error("Localization file not found: " + path);
        return false;
    }
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        EngineLog::Error("Localization file '" + path + "' is not valid JSON: " + e.what());
        return false;
    }
    // The end iterator stands for a root that is no object as well as for a missing key, so one
    // test covers both.
    auto terms = j.is_object() ? j.find("terms") : j.end();
    if (terms == j.end() || !terms->is_object()) {
        EngineLog::Error("Localization file '" + path + "' has no \"terms\" object");
        return false;
    }
    // The file's own name wins over the requested one. LoadFile passes an empty name, which stays
    // unless the file has a "language" string.
    if (auto lang = j.find("language"); lang != j.end() && lang->is_string())
        t.language = lang->get<std::string>();
    for (auto& [term, text] : terms->items()) {
        if (!text.is_string()) {
            EngineLog::Warning("Localization file '" + path + "': term '" + term + "' has no text");
            continue;
        }
        std::string s = text.get<std::string>();
        if (!s.empty()) t.terms.emplace(term, std::move(s));
    }
    return true;
}

std::string PathOf(const std::string& language) {
    return ContentPath("localization/" + language + ".json");
}

void EnsureLoaded(Table& t) {
    if (!t.loaded) Load(t, PathOf(Localization::kDefaultLanguage), Localization::kDefaultLanguage);
}

bool SafeLanguageName(const std::string& language) {
    if (language.empty()) return false;
    // The cast is needed because isalnum is undefined for negative values, which a non-ASCII char
    // can have. "pt-BR" passes; "../en" is refused at its first dot.
    for (char c : language)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

}  // namespace

bool Localization::TryGetTranslation(const std::string& term, std::string& translation) {
    Table& t = Current();
    std::lock_guard lock(t.mutex);
    EnsureLoaded(t);
    auto it = t.terms.find(term);
    if (it == t.terms.end()) return false;
    translation = it->second;
    return true;
}

std::string Localization::GetTranslation(const std::string& term) {
    std::string text;
    return TryGetTranslation(term, text) ? text : term;
}

bool Localization::SetLanguage(const std::string& language) {
    Table& t = Current();
    std::lock_guard lock(t.mutex);
    // The name becomes part of a path: only plain language codes ("en", "pt-BR"); anything else changes
    // nothing.
    if (!SafeLanguageName(language)) {
        EngineLog::Error("Not a language name: '" + language + "'");
        return false;
    }
    return Load(t, PathOf(language), language);
}

bool Localization::LoadFile(const std::string& path) {
    Table& t = Current();
    std::lock_guard lock(t.mutex);
    return Load(t, path, "");
}

std::string Localization::currentLanguage() {
    Table& t = Current();
    std::lock_guard lock(t.mutex);
    EnsureLoaded(t);
    return t.language;
}

int Localization::termCount() {
    Table& t = Current();
    std::lock_guard lock(t.mutex);
    EnsureLoaded(t);
    return static_cast<int>(t.terms.size());
}

}  // namespace Engine
