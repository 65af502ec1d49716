/*
 * Loads translation tables from JSON files and checks what a lookup gives when a term, a file or a
 * language is missing. The table is shared by the whole process: a load replaces it, and lookups
 * read whatever was loaded last. Test files are written to a temporary folder, while SetLanguage
 * reads from the content folder. A lookup that finds nothing gives back the term itself, so a
 * failed load still leaves text to show.
 */
#include "engine/text/Localization.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

class LocalizationTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir.str() + "/" + name;
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path) << text;
        return path;
    }
    // The loaded table outlives the test, so the default language is put back for the next one.
    void TearDown() override { Localization::SetLanguage(Localization::kDefaultLanguage); }
    TestSupport::TempDir dir;
};

TEST_F(LocalizationTest, TranslatesKnownTermsAndFallsBackToTheTerm) {
    ASSERT_TRUE(Localization::LoadFile(Write("de.json", R"({"language": "de", "terms": {
        "Mission/GoToCar": "Steig ins Auto",
        "Mission/Empty": "",
        "Mission/Number": 5
    }})")));
    EXPECT_EQ(Localization::currentLanguage(), "de");
    std::string text;
    EXPECT_TRUE(Localization::TryGetTranslation("Mission/GoToCar", text));
    EXPECT_EQ(text, "Steig ins Auto");
    EXPECT_EQ(Localization::GetTranslation("Mission/GoToCar"), "Steig ins Auto");

    // An empty text and a number count as missing, just like an unknown term. The output string
    // must stay as it was on failure.
    for (const char* missing : {"Mission/Unknown", "Mission/Empty", "Mission/Number", ""}) {
        SCOPED_TRACE(missing);
        text = "unchanged";
        EXPECT_FALSE(Localization::TryGetTranslation(missing, text));
        EXPECT_EQ(text, "unchanged");
        EXPECT_EQ(Localization::GetTranslation(missing), missing);
    }
    // Of the three terms in the file only the usable text is kept.
    EXPECT_EQ(Localization::termCount(), 1);
}

TEST_F(LocalizationTest, BrokenFilesLeaveOnlyTheFallback) {
    const std::vector<std::pair<const char*, const char*>> broken = {
        {"not json", "{\"terms\": "},
        {"no terms", R"({"language": "xx"})"},
        {"terms not an object", R"({"terms": ["a", "b"]})"},
    };
    for (const auto& [why, text] : broken) {
        SCOPED_TRACE(why);
        // A good table is loaded first, so that finding "A" untranslated afterwards proves the
        // failed load dropped it. This file names no language and is still accepted.
        ASSERT_TRUE(Localization::LoadFile(Write("good.json", R"({"terms": {"A": "Alpha"}})")));
        // Starts after the good load, so the message about bad.json can only come from the load
        // under test.
        ScopedLogCapture capture;
        EXPECT_FALSE(Localization::LoadFile(Write("bad.json", text)));
        EXPECT_TRUE(capture.Contains("bad.json"));
        EXPECT_EQ(Localization::GetTranslation("A"), "A");
    }
    ScopedLogCapture capture;
    EXPECT_FALSE(Localization::LoadFile(dir.str() + "/missing.json"));
    EXPECT_TRUE(capture.Contains("missing.json"));
}

TEST_F(LocalizationTest, LanguagesComeFromTheContentFolder) {
    EXPECT_TRUE(Localization::SetLanguage("en"));
    EXPECT_EQ(Localization::currentLanguage(), "en");
    ScopedLogCapture capture;
    // "zz" is a well-formed name with no file behind it. The attempt gets as far as the path, logs
    // it and leaves no translations.
    EXPECT_FALSE(Localization::SetLanguage("zz"));
    EXPECT_TRUE(capture.Contains("localization/zz.json"));
    EXPECT_EQ(Localization::GetTranslation("Anything"), "Anything");
}

TEST_F(LocalizationTest, LanguageNamesCannotReachOutsideTheFolder) {
    ASSERT_TRUE(Localization::LoadFile(Write("good.json", R"({"language": "de", "terms": {"A": "Alpha"}})")));
    ScopedLogCapture capture;
    // These are refused by their form before a file is opened, so unlike "zz" they keep the
    // current table. "en/../en" is refused although it would lead back to a valid language.
    for (const char* name : {"../../etc/passwd", "en/../en", "", "de.json"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Localization::SetLanguage(name));
    }
    // One message for each of the four names.
    EXPECT_EQ(capture.sink().Count("Not a language name"), 4);
    EXPECT_EQ(Localization::GetTranslation("A"), "Alpha") << "the current table stays";
}

}  // namespace
