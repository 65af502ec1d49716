#pragma once
#include <string>

namespace Engine {

// Term-to-text lookup for the current language, from content/localization/<language>.json:
// {"language": "en", "terms": {"Term": "Text", ...}}. A term without a (non-empty) text falls back to the
// term itself. English is loaded on first use.
class Localization {
public:
    static constexpr const char* kDefaultLanguage = "en";

    // True, with the text, when the current language has one for `term`.
    static bool TryGetTranslation(const std::string& term, std::string& translation);
    // The text, or `term` itself when there is none.
    static std::string GetTranslation(const std::string& term);

    // Loads the table of `language` ("en", "pt-BR") from the content folder. A missing or malformed file
    // leaves an empty table (every term falls back) and a log line; a name that is not a language code
    // changes nothing. Returns whether it loaded.
    static bool SetLanguage(const std::string& language);
    // Loads a table from any file (tests, mods); the file's "language" names it.
    static bool LoadFile(const std::string& path);
    static std::string currentLanguage();
    static int termCount();
};

}  // namespace Engine
